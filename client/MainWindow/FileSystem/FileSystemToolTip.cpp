/*
 * Builds a frameless pop-up from a narrow arrow column and a fixed-size text box to its right, and
 * fills the text from a result code and a file name. The owner places it and shows or hides it.
 */
#include "FileSystemToolTip.h"

#include "TransFailedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace LS {

// The Qt::ToolTip flag makes this a window of its own even when a parent is given, so it is moved
// in global coordinates.
FileSystemToolTip::FileSystemToolTip(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::BypassGraphicsProxyWidget)
{
    setAttribute(Qt::WA_TranslucentBackground);

    auto *arrowColumn = new QFrame(this);
    arrowColumn->setFixedSize(10, 138);
    auto *arrow = new QLabel(arrowColumn);
    arrow->setObjectName(QStringLiteral("FileSystemToolTip_arrow"));
    auto *arrowLayout = new QVBoxLayout(arrowColumn);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    arrowLayout->setSpacing(0);
    arrowLayout->addStretch();
    arrowLayout->addWidget(arrow);
    arrowLayout->addStretch();

    auto *content = new QFrame(this);
    content->setObjectName(QStringLiteral("FileSystemToolTip_content"));
    // This height sets the height of the whole pop-up, and the shorter arrow column is centred
    // against it. The table's placement of the pop-up relies on that.
    content->setFixedSize(300, 286);
    content->setContentsMargins(0, 0, 0, 0);
    m_msg = new QLabel(content);
    m_msg->setObjectName(QStringLiteral("FileSystemToolTip_msg"));
    // The text contains a file name, and plain format keeps characters such as < and & from being
    // read as markup.
    m_msg->setTextFormat(Qt::PlainText);
    m_msg->setWordWrap(true);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(15, 20, 15, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_msg);
    contentLayout->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(arrowColumn);
    layout->addWidget(content);
    layout->addStretch();
}

void FileSystemToolTip::setTextWithTransResult(int code, const QString &fileName)
{
    m_msg->setText(transFailedHeadline(code, fileName) + transFailedHelpText());
}

QString FileSystemToolTip::text() const
{
    return m_msg->text();
}

} // namespace LS
