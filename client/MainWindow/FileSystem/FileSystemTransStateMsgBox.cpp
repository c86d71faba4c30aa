/*
 * Builds a fixed-size box that explains a failed conversion of a cloud file. The constructor does
 * all the work: it stacks title bar, icon, headline, reason and hint lines in the content frame
 * inherited from the base dialog. The reason is the service's message if there is one, else a line
 * that transFailedHeadline derives from the result code and file name. It is kept in m_detail, so
 * detail() returns exactly what the box shows.
 */
#include "FileSystemTransStateMsgBox.h"

#include "TransFailedText.h"

#include "Common/CommonTitleBar.h"

#include "Base/LocaleText.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace LS {
namespace {

// Takes the label's parent from the layout, so the layout must already be installed on a widget;
// otherwise the label would start without a parent.
QLabel *addLabel(QVBoxLayout *layout,
                 const QString &content,
                 const char *objectName,
                 Qt::Alignment alignment = Qt::AlignHCenter)
{
    auto *label = new QLabel(layout->parentWidget());
    // File names and the service's words are shown as they are.
    label->setTextFormat(Qt::PlainText);
    label->setText(content);
    label->setObjectName(QLatin1String(objectName));
    layout->addWidget(label, 0, alignment);
    return label;
}

} // namespace

FileSystemTransStateMsgBox::FileSystemTransStateMsgBox(const QString &fileName,
                                                       int resultCode,
                                                       const QString &resultMsg,
                                                       QWidget *parent)
    : MaskLayerDlg(parent), m_fileName(fileName)
{
    setObjectName(QStringLiteral("FileSystemTransStateMsgBox"));
    // The box deletes itself when closed, so it has to be created with new, and callers must not
    // keep a plain pointer past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 420);
    SetDisplayBtns(CloseBtn);
    m_contentFrame->setObjectName(QStringLiteral("FileSystemTransStateMsgBoxContent"));

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(text("IDS_TIP"));
    layout->addWidget(titleBar);
    layout->addSpacing(27);
    auto *icon = new QLabel(m_contentFrame);
    icon->setObjectName(QStringLiteral("FileSystemTransStateMsgBox_icon"));
    icon->setFixedSize(40, 40);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(20);

    // The label starts empty because its own font metrics are needed to shorten the name. Eliding
    // to 240 pixels in the middle keeps both the start of a long name and its suffix readable.
    QLabel *headline = addLabel(layout, QString(), "FileSystemTransStateMsgBox_16px");
    const QString elided = headline->fontMetrics().elidedText(fileName, Qt::ElideMiddle, 240);
    headline->setText(
        text("IDS_FILE_TRANS_FAILED").arg(QLatin1Char('"') + elided + QStringLiteral("\" ")));
    layout->addSpacing(15);
    // The service's own words win over what the client makes of the code.
    m_detail = resultMsg.isEmpty() ? transFailedHeadline(resultCode, fileName) : resultMsg;
    addLabel(layout, m_detail, "FileSystemTransStateMsgBox_14px");
    layout->addSpacing(40);

    // This layout has no parent widget until it is added below, so its labels name the content
    // frame as their parent themselves instead of going through addLabel.
    auto *hints = new QVBoxLayout;
    hints->setContentsMargins(30, 0, 0, 0);
    hints->setSpacing(0);
    const char *lines[] = {"IDS_FS_TOOL_TIP_LINE2", "IDS_FS_TOOL_TIP_LINE3",
                           "IDS_FS_TOOL_TIP_LINE4", "IDS_FS_TOOL_TIP_LINE5",
                           "IDS_FS_TOOL_TIP_LINE6", "IDS_FS_TOOL_TIP_LINE7",
                           "IDS_FS_TOOL_TIP_LINE8"};
    for (const char *line : lines) {
        // The seventh line continues the sixth.
        if (line != lines[0] && qstrcmp(line, "IDS_FS_TOOL_TIP_LINE7") != 0)
            hints->addSpacing(10);
        auto *label = new QLabel(text(line), m_contentFrame);
        label->setObjectName(QStringLiteral("FileSystemTransStateMsgBox_12px"));
        hints->addWidget(label);
    }
    layout->addLayout(hints);
    // The stretch takes up whatever is left of the fixed height, which keeps the rows above packed
    // at the top.
    layout->addStretch();
}

} // namespace LS
