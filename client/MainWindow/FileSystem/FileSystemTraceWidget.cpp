/*
 * Shows the path of the current folder as a row of buttons, one per level after a root button,
 * with a count label at the right end. setPath rebuilds the row and records the level names; a
 * click turns the button's label back into a path and emits pathChanged. The click itself leaves
 * the trail alone, which changes only when setPath is called with the new path.
 */
#include "FileSystemTraceWidget.h"

#include "Base/LocaleText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace LS {
FileSystemTraceWidget::FileSystemTraceWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemTraceWidget"));
    setFixedHeight(27);
    m_trail = new QHBoxLayout;
    m_trail->setContentsMargins(0, 0, 0, 0);
    m_trail->setSpacing(0);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("FileSystemTrace_count"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(m_trail);
    layout->addStretch();
    layout->addWidget(m_count);
    layout->addSpacing(20);
}

void FileSystemTraceWidget::setNoneSelected(int count)
{
    m_count->setText(text("IDS_FILE_COUNT_TIP").arg(count));
}

// A count of zero leaves the old text in place; setNoneSelected has to be called for that case.
void FileSystemTraceWidget::onSelectedCountChanged(int count)
{
    if (count > 0)
        m_count->setText(text("IDS_SELECT_FILE_COUNT_TIP").arg(count));
}

QList<QPushButton *> FileSystemTraceWidget::traceButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < m_trail->count(); ++i) {
        // The trail also holds spacers, whose widget() is null, and arrow labels. The cast drops
        // both, leaving the buttons in order with the root first.
        if (auto *button = qobject_cast<QPushButton *>(m_trail->itemAt(i)->widget()))
            buttons << button;
    }
    return buttons;
}

void FileSystemTraceWidget::setPath(const QString &newpath)
{
    if (newpath == m_path)
        return;
    // Stored before the rebuild, because createRootBtn reads m_path to decide whether the root can
    // be clicked.
    m_path = newpath;
    relayout(newpath);
}

void FileSystemTraceWidget::relayout(const QString &path)
{
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widget goes through deleteLater because a rebuild may start from the click of one of these
    // very buttons, which must outlive its own signal.
    while (QLayoutItem *item = m_trail->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_parts.clear();

    createRootBtn();
    if (path.startsWith(QLatin1Char('/'))) {
        // "/Maths/Term/" gives the levels Maths and Term, with Term disabled as the last one; "/"
        // gives none, leaving the root button alone.
        const QStringList names = path.mid(1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int i = 0; i < names.size(); ++i)
            addTrace(names.at(i), i == names.size() - 1);
    }
    m_trail->addStretch();
}

QPushButton *FileSystemTraceWidget::makeTraceBtn(const QString &label)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("FileSystemTrace_trace"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    connect(button, &QPushButton::clicked, this, [this, button] { slotTraceBtnClicked(button); });
    return button;
}

void FileSystemTraceWidget::createRootBtn()
{
    QPushButton *root = makeTraceBtn(text("IDS_MY_CLOUD_DISK"));
    root->setMaximumWidth(48);
    root->setEnabled(m_path != QLatin1String("/"));
    m_trail->addSpacing(20);
    m_trail->addWidget(root);
}

void FileSystemTraceWidget::addTrace(const QString &name, bool isLast)
{
    auto *arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("FileSystemTrace_arrow"));
    arrow->setFixedSize(12, 12);
    arrow->setFocusPolicy(Qt::NoFocus);
    m_trail->addSpacing(5);
    m_trail->addWidget(arrow);
    m_trail->addSpacing(5);
    QPushButton *button = makeTraceBtn(name);
    // The last level is the folder shown.
    button->setEnabled(!isLast);
    m_trail->addWidget(button);
    m_parts << name;
}

// With levels A, B and C, asking for B gives "/A/B/", with a slash at the end. A name not in the
// list would give the whole path, so the caller checks for it first.
QString FileSystemTraceWidget::mkPath(const QString &part) const
{
    QString path = QStringLiteral("/");
    for (const QString &name : m_parts) {
        path += name + QLatin1Char('/');
        if (name == part)
            break;
    }
    return path;
}

// A level is known by its name: of two levels with the same name, the upper one wins.
void FileSystemTraceWidget::slotTraceBtnClicked(QPushButton *button)
{
    const QString name = button->text();
    if (name == text("IDS_MY_CLOUD_DISK"))
        emit pathChanged(QStringLiteral("/"));
    if (m_parts.contains(name))
        emit pathChanged(mkPath(name));
}

} // namespace LS
