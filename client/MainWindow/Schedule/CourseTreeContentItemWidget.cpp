/*
 * Lays out one card per course of a day and keeps the height in step as cards leave. Each card's
 * infoBoxDeleted signal leads to slotInfoBoxDeleted, which removes the card, shrinks the widget
 * and tells the tree through deleteBox, or destroy after the last card. m_boxCount follows the
 * number of cards in the layout.
 */
#include "CourseTreeContentItemWidget.h"

#include "CourseInfoBoxFactory.h"
#include "CourseInfoBoxWidget.h"

#include "MainWindow/MainWindowScalingSupport.h"

#include "Common/FlowLayout.h"

namespace LS {

CourseTreeContentItemWidget::CourseTreeContentItemWidget(const CourseDayCourses &courses,
                                                         int courseKind,
                                                         QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CourseTreeContentItem"));
    // sizeHint and the shrinking after a removal both measure the rows at width(), so they depend
    // on this fixed width.
    setFixedWidth(MainWindowScalingSupport::realPixelTo(910));
    m_layout = new FlowLayout(-1, 20, 30);
    m_layout->setContentsMargins(44, 7, 0, 13);
    for (const QSharedPointer<CourseInfoObject> &course : courses)
        createNewInfoBox(course, courseKind);
    setLayout(m_layout);
}

void CourseTreeContentItemWidget::createNewInfoBox(
    const QSharedPointer<const CourseInfoObject> &course, int courseKind)
{
    // Kind 0 gives history cards and any other value future cards.
    const int boxKind =
        courseKind != 0 ? CourseInfoBoxFactory::FutureBox : CourseInfoBoxFactory::HistoryBox;
    CourseInfoBoxWidget *box = CourseInfoBoxFactory::createInfoBoxByKind(course, boxKind, this);
    m_layout->addWidget(box);
    connect(box, &CourseInfoBoxWidget::infoBoxDeleted, this,
            [this, box] { slotInfoBoxDeleted(box); });
    ++m_boxCount;
}

QList<CourseInfoBoxWidget *> CourseTreeContentItemWidget::boxes() const
{
    // Read from the layout, so a card already removed but still waiting for its deletion is not
    // listed.
    QList<CourseInfoBoxWidget *> found;
    for (int i = 0; i < m_layout->count(); ++i) {
        if (auto *box = qobject_cast<CourseInfoBoxWidget *>(m_layout->itemAt(i)->widget()))
            found << box;
    }
    return found;
}

void CourseTreeContentItemWidget::slotInfoBoxDeleted(CourseInfoBoxWidget *box)
{
    // A course that is first deleted and then reported over leaves only once.
    if (!box || m_layout->indexOf(box) < 0)
        return;
    m_layout->removeWidget(box);
    box->hide();
    // The card may be the sender of the signal being handled, so its deletion waits for the event
    // loop; hide() makes it vanish now.
    box->deleteLater();
    resize(width(), m_layout->heightForWidth(width()));
    // The signals follow once layout, size and count are settled, because the tree measures the
    // row again in response.
    --m_boxCount;
    if (m_boxCount == 0)
        emit destroy();
    else
        emit deleteBox();
}

QSize CourseTreeContentItemWidget::sizeHint() const
{
    // The tree sizes the day's row from this: as high as the cards' rows need.
    return QSize(width(), m_layout->heightForWidth(width()));
}

} // namespace LS
