/*
 * Covers the top of a card with a centred button that enters the class. The button does not exist
 * after construction: initStartBtn must be called first, or the mask shows empty. Its clicks leave
 * through startBtnClicked, and its text and enabled state are renewed at each showing.
 */
#include "CourseInfoBoxUpperMask.h"

#include "ClassroomWindow/ClassroomWindow.h"

#include "Base/Locale.h"

#include <QBoxLayout>
#include <QPushButton>

namespace LS {

CourseInfoBoxUpperMask::CourseInfoBoxUpperMask(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseInfoBoxUpperMask"));
    setFixedSize(270, 106);
}

void CourseInfoBoxUpperMask::initStartBtn()
{
    createStartBtn(QStringLiteral("CourseInfoBoxUpperMask_entrance"), QSize(90, 28));
}

// A second call does nothing, which keeps the first button and its layout; a widget can hold only
// one layout.
void CourseInfoBoxUpperMask::createStartBtn(const QString &objectName, const QSize &size)
{
    if (m_startBtn)
        return;
    m_startBtn = new QPushButton(this);
    m_startBtn->setObjectName(objectName);
    m_startBtn->setFixedSize(size);
    m_startBtn->setCursor(Qt::PointingHandCursor);
    connect(m_startBtn, &QPushButton::clicked, this, &CourseInfoBoxUpperMask::startBtnClicked);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    row->addWidget(m_startBtn, 0, Qt::AlignVCenter);
    row->addStretch();
}

void CourseInfoBoxUpperMask::showEvent(QShowEvent *event)
{
    // Asked at every showing: a class may have opened or closed since the last one.
    if (m_startBtn) {
        const bool inRoom = ClassroomWindow::IsInRoom();
        m_startBtn->setText(Locale::GetInstance()->GetStringFromID(
            inRoom ? QStringLiteral("IDS_ALREADY_IN_CLASS") : QStringLiteral("IDS_ENTER_CLASS")));
        // While a class is open the button is disabled, so no second one can be entered from here.
        m_startBtn->setEnabled(!inRoom);
    }
    QFrame::showEvent(event);
}

} // namespace LS
