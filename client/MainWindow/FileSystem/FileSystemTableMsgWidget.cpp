/*
 * Stacks a picture over a line of text, both centred, and switches the pair between two messages.
 * The show methods fill in the content through setMsg, while visibility is left to the owner.
 */
#include "FileSystemTableMsgWidget.h"

#include "Base/Locale.h"

#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace LS {

FileSystemTableMsgWidget::FileSystemTableMsgWidget(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FileSystemTableMsgWidget"));
    m_icon = new QLabel(this);
    m_icon->setFixedSize(210, 162);
    m_msg = new QLabel(this);
    m_msg->setObjectName(QStringLiteral("FileSystemTableMsgWidget_msg"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addWidget(m_msg, 0, Qt::AlignHCenter);
}

void FileSystemTableMsgWidget::showEmptyMsg()
{
    setMsg("FileSystemTableMsgWidget_emptyIcon", "IDS_EMPTY_FOLDER");
}

void FileSystemTableMsgWidget::showNetErrorMsg()
{
    setMsg("FileSystemTableMsgWidget_errorIcon", "IDS_FS_LOAD_FAILED");
}

void FileSystemTableMsgWidget::setMsg(const char *iconName, const char *textId)
{
    m_icon->setObjectName(QLatin1String(iconName));
    // The skin picks the picture by the new name.
    m_icon->style()->unpolish(m_icon);
    // Style sheet rules that select by object name are matched when a widget is polished. After
    // the rename the old look would stay without this pair of calls.
    m_icon->style()->polish(m_icon);
    m_msg->setText(Locale::GetInstance()->GetStringFromID(QLatin1String(textId)));
}

} // namespace LS
