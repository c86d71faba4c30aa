/*
 * Lays out the toolbar of the file list and controls when its buttons can be used and how they
 * look. State setters and hover events both write into the same button icons, one icon mode at a
 * time, so the mode chosen must be the one being drawn. An event filter on the create, delete and
 * refresh buttons supplies the hover pictures and the tooltip. The layout can be replaced by a
 * titled one that reuses the same widgets.
 */
#include "FileSystemOptionWidget.h"

#include "Common/CustomEditBox.h"

#include "Base/LocaleText.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

namespace LS {
namespace {

QString picture(const char *name)
{
    return QStringLiteral(":/Image/Content/Filesystem/") + QLatin1String(name);
}

// The icon of a button for one mode; the other modes keep what they had.
void setIconFor(QPushButton *button, const char *name, QIcon::Mode mode)
{
    QIcon icon = button->icon();
    icon.addPixmap(QPixmap(picture(name)), mode);
    button->setIcon(icon);
}

} // namespace

FileSystemOptionWidget::FileSystemOptionWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemOptionWidget"));
    setFixedHeight(42);

    m_uploadBtn = makeButton("icon_cloud_upload.png", "IDS_UPLOAD", "CommonBtn1");
    m_createBtn = makeButton("icon_cloud_newdir.png", "IDS_NEW", "CommonBtn2");
    // The filter sees the hover and enabled changes of this button; without it the hover picture
    // would not appear.
    m_createBtn->installEventFilter(this);
    m_deleteBtn = makeButton("icon_cloud_delete_disable.png", "IDS_DELETE", "CommonBtn2");
    m_deleteBtn->installEventFilter(this);
    // Deleting starts out both disabled and hidden until setDeleteBtnEnabledHidden(true) is
    // called.
    m_deleteBtn->setEnabled(false);
    m_deleteBtn->hide();

    m_searchBox = new CustomEditBox(this);
    m_searchBox->setFixedSize(180, 28);
    m_searchBox->setPlaceholderText(text("IDS_SEARCH_FILE_NAME"));
    m_searchBox->setDelayTimerInterval(300);

    m_refreshBtn = new QPushButton(this);
    m_refreshBtn->setObjectName(QStringLiteral("RefreshBtn"));
    m_refreshBtn->setFixedSize(22, 22);
    m_refreshBtn->setMaximumSize(16, 16);
    m_refreshBtn->setCursor(Qt::PointingHandCursor);
    m_refreshBtn->installEventFilter(this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(20);
    layout->addWidget(m_uploadBtn);
    layout->addSpacing(20);
    layout->addWidget(m_createBtn);
    layout->addSpacing(20);
    layout->addWidget(m_deleteBtn);
    layout->addStretch();
    layout->addWidget(m_searchBox);
    layout->addSpacing(20);
    layout->addWidget(m_refreshBtn);
    layout->addSpacing(20);
}

QPushButton *
FileSystemOptionWidget::makeButton(const char *icon, const char *textId, const char *objectName)
{
    // The two leading spaces widen the gap between icon and text.
    auto *button = new QPushButton(QIcon(picture(icon)), QStringLiteral("  ") + text(textId), this);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(84, 28);
    button->setIconSize(QSize(16, 16));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Blocks uploading and creating only; the search box, refresh and delete buttons keep their state.
// setOperable() is the counterpart.
void FileSystemOptionWidget::setInoperable()
{
    m_uploadBtn->setEnabled(false);
    setCreateBtnEnabled(false);
}

void FileSystemOptionWidget::setOperable()
{
    m_uploadBtn->setEnabled(true);
    setCreateBtnEnabled(true);
}

void FileSystemOptionWidget::setCreateBtnEnabled(bool enabled)
{
    // A real change of state sends EnabledChange through eventFilter() at once, before the picture
    // below is swapped.
    m_createBtn->setEnabled(enabled);
    // Only the picture for the mode now in use is replaced: Normal when enabled, Disabled
    // otherwise. This also overwrites a hover picture left in that mode.
    if (enabled)
        setIconFor(m_createBtn, "icon_cloud_newdir.png", QIcon::Normal);
    else
        setIconFor(m_createBtn, "icon_cloud_newdir_disable.png", QIcon::Disabled);
}

void FileSystemOptionWidget::setDeleteBtnEnabledHidden(bool enabled)
{
    m_deleteBtn->setVisible(enabled);
    m_deleteBtn->setEnabled(enabled);
    if (enabled)
        setIconFor(m_deleteBtn, "icon_cloud_delete.png", QIcon::Normal);
    else
        setIconFor(m_deleteBtn, "icon_cloud_delete_disable.png", QIcon::Disabled);
}

void FileSystemOptionWidget::clearFilterEdit()
{
    m_searchBox->SetCurrText(QString());
}

// Rearranges the existing widgets, with delete first and the actions moved to the right of a
// title. It may be called again, since the old layout is taken apart each time and the title is
// made once.
void FileSystemOptionWidget::setTitle()
{
    auto *old = layout();
    // Deleting a layout item frees only the item. The buttons and the search box are children of
    // this frame and survive to be added again.
    while (QLayoutItem *item = old->takeAt(0))
        delete item;
    // A widget accepts just one layout, so the old one has to be gone before the next is
    // constructed on this frame.
    delete old;

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch();
    layout->addWidget(m_deleteBtn);
    layout->addSpacing(15);
    layout->addWidget(m_uploadBtn);
    layout->addSpacing(15);
    layout->addWidget(m_createBtn);
    layout->addSpacing(30);
    layout->addWidget(m_searchBox);
    layout->addSpacing(20);
    layout->addWidget(m_refreshBtn, 0, Qt::AlignVCenter);
    layout->addSpacing(20);

    // The title stays outside the layout, over its leading stretch. At y 7 its 28 pixels are
    // centred in the 42-pixel bar, as (42 - 28) / 2 = 7.
    if (!m_title) {
        m_title = new QLabel(this);
        m_title->setObjectName(QStringLiteral("FileSystemTitle"));
        m_title->setFixedSize(80, 28);
        m_title->move(20, 7);
    }
}

bool FileSystemOptionWidget::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (watched == m_refreshBtn) {
        // Shows the tooltip as soon as the pointer enters, without the usual delay.
        if (type == QEvent::Enter)
            QToolTip::showText(QCursor::pos(), text("IDS_REFRESH_TOOLTIP"), m_refreshBtn);
        else if (type == QEvent::Leave)
            QToolTip::hideText();
        return false;
    }
    if (watched != m_createBtn && watched != m_deleteBtn)
        return false;
    // The check above leaves only the two push buttons, which makes the static cast valid.
    auto *button = static_cast<QPushButton *>(watched);
    const bool create = button == m_createBtn;
    switch (type) {
    case QEvent::Enter:
        // The hover picture goes into the mode the button is drawn in at this moment, or it would
        // not be seen.
        setIconFor(button, create ? "icon_cloud_newdir_hover.png" : "icon_cloud_delete_hover.png",
                   button->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        break;
    case QEvent::Leave:
        setIconFor(button, create ? "icon_cloud_newdir.png" : "icon_cloud_delete.png",
                   QIcon::Normal);
        break;
    // Returning true keeps the event from the button itself when it has just been disabled; when
    // it has been enabled, the event passes on as usual.
    case QEvent::EnabledChange:
        // A disabled button keeps the look its state setter gave it.
        return !button->isEnabled();
    default:
        break;
    }
    return false;
}

} // namespace LS
