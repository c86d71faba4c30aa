/*
 * Arranges the strip's widgets with two nested box layouts: the outer one holds a leading spacer,
 * the inner row and a trailing stretch, and the inner one holds the slots. The set of members
 * mirrors the widgets in the row, and a map finds the placeholders by uid, so additions, removals
 * and swaps go through the methods here to keep row, set and map in step. A seat going out passes
 * through replacePeerViewToPlaceholder and comes back through addPeerViewToPlaceholder. The
 * leading spacer alone decides how the row is aligned: a stretch centres it, and a fixed width
 * pins its start.
 */
#include "CameraViewLayout.h"

#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"

#include <QDebug>
#include <QStyle>

namespace LS {

namespace {

// Last resort of getMaxStageCount, when neither the running room nor the course gives a positive
// number.
constexpr int kDefaultMaxStageCount = 8;
constexpr int kSpacing = 5;

} // namespace

// Placeholder.

CameraViewLayout::PeerViewPlaceholder::PeerViewPlaceholder(int position,
                                                           uint uid,
                                                           const QSize &size)
    : m_position(position), m_uid(uid)
{
    setObjectName(QStringLiteral("PeerViewPlaceHolder"));
    setFixedSize(size);
}

// The style sheet selects by object name, and Qt does not match its rules again after a rename,
// hence the unpolish and polish. The early return spares that work when a hovering seat asks for
// the same border repeatedly.
void CameraViewLayout::PeerViewPlaceholder::setBorderEnabled(bool enabled)
{
    const QString name = enabled ? QStringLiteral("PeerViewPlaceHolderWithBorder")
                                 : QStringLiteral("PeerViewPlaceHolder");
    if (objectName() == name)
        return;
    setObjectName(name);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

// Drops the border whenever the slot disappears, so a placeholder shown again starts plain.
void CameraViewLayout::PeerViewPlaceholder::hideEvent(QHideEvent *event)
{
    setBorderEnabled(false);
    QFrame::hideEvent(event);
}

// Layout.

CameraViewLayout::CameraViewLayout(QWidget *scrollWidget)
    : QObject(scrollWidget)
    , m_outer(new QBoxLayout(QBoxLayout::LeftToRight, scrollWidget))
    , m_inner(new QBoxLayout(QBoxLayout::LeftToRight))
{
    m_outer->setContentsMargins(kSpacing, kSpacing, kSpacing, kSpacing);
    m_inner->setContentsMargins(0, 0, 0, 0);
    m_inner->setSpacing(kSpacing);
    // The order stretch, row, stretch matters: the spacer methods treat item 0 of the outer layout
    // as the head of the strip.
    m_outer->addStretch(1);
    m_outer->addLayout(m_inner);
    m_outer->setAlignment(m_inner, Qt::AlignCenter);
    m_outer->addStretch(1);
}

bool CameraViewLayout::leftToRight() const
{
    return m_outer->direction() == QBoxLayout::LeftToRight;
}

// Removes item 0 only if it is a spacer. With no leading spacer, item 0 is the inner row, which
// must stay. The taken item belongs to the caller, so it is deleted here.
void CameraViewLayout::takeLeadingSpacer()
{
    QLayoutItem *first = m_outer->itemAt(0);
    if (first && first->spacerItem())
        delete m_outer->takeAt(0);
}

// Takes the old spacer out first, so repeated calls leave one leading item and not a growing pile
// of stretches.
void CameraViewLayout::putLeadingStretch()
{
    takeLeadingSpacer();
    m_outer->insertStretch(0, 1);
}

void CameraViewLayout::insertPeerViewWidget(int index, QWidget *widget)
{
    if (!widget || m_members.contains(widget))
        return;
    m_inner->insertWidget(index, widget);
    m_members.insert(widget);
}

// Appends at the end of the row and chooses the head spacer by the new member count. With a stage
// count of 8, the seventh widget gets a stretch and the eighth switches to the computed spacing.
void CameraViewLayout::addPeerViewWidget(QWidget *widget)
{
    // Refreshed before the early return, because removePeerViewWidget compares against this stored
    // value and does not ask the room again.
    m_maxStageCount = getMaxStageCount();
    if (!widget || m_members.contains(widget))
        return;
    m_inner->addWidget(widget);
    m_members.insert(widget);
    qDebug() << "addPeerViewWidget" << m_inner->count() << m_members.size();
    if (m_members.size() >= m_maxStageCount)
        setOutLayoutHeadSpacing();
    else if (leftToRight())
        putLeadingStretch();
}

// Walks the row for the first slot with a larger position. With slots at 0, 1 and 3, a widget for
// 2 goes in at index 2, while another 3 finds nothing larger and is appended. A seat met on the
// way that is the widget itself ends the walk unchanged.
void CameraViewLayout::insertPeerViewWidgetForPosition(int position, QWidget *widget)
{
    if (!widget)
        return;
    for (int i = 0; i < m_inner->count(); ++i) {
        QWidget *item = m_inner->itemAt(i)->widget();
        if (auto *seat = qobject_cast<PeerView *>(item)) {
            if (seat == widget)
                return;
            if (seat->positionInCameraView() > position) {
                insertPeerViewWidget(i, widget);
                return;
            }
        } else if (auto *holder = dynamic_cast<PeerViewPlaceholder *>(item)) {
            if (holder->position() > position) {
                insertPeerViewWidget(i, widget);
                return;
            }
        }
    }
    addPeerViewWidget(widget);
}

// Takes the widget out of the row and the set but neither hides nor deletes it; the caller decides
// its fate. Returns false for a widget that is not a member.
bool CameraViewLayout::removePeerViewWidget(QWidget *widget)
{
    if (!m_members.contains(widget))
        return false;
    m_inner->removeWidget(widget);
    m_members.remove(widget);
    qDebug() << "removePeerViewWidget" << m_inner->count() << m_members.size();
    if (m_members.size() < m_maxStageCount && leftToRight())
        putLeadingStretch();
    return true;
}

void CameraViewLayout::replacePeerViewWidget(QWidget *from,
                                             QWidget *to,
                                             Qt::FindChildOptions options)
{
    // Returns the layout item that held the old widget, now owned by the caller, or null if it was
    // not found. The slot index and the member count stay the same, so the head spacer needs no
    // update.
    QLayoutItem *replaced = m_inner->replaceWidget(from, to, options);
    if (!replaced)
        return;
    delete replaced;
    m_members.remove(from);
    m_members.insert(to);
    qDebug() << "replacePeerViewWidget";
}

void CameraViewLayout::setDirection(QBoxLayout::Direction direction)
{
    m_outer->setDirection(direction);
    m_inner->setDirection(direction);
    // A vertical strip starts at the top, without a leading spacer. Turning back to horizontal
    // puts a stretch in only if the head has no spacer yet.
    if (direction == QBoxLayout::TopToBottom) {
        takeLeadingSpacer();
        return;
    }
    QLayoutItem *first = m_outer->itemAt(0);
    if (first && !first->spacerItem())
        m_outer->insertStretch(0, 1);
}

// Example: a window 1920 wide, seats 180 wide and 8 slots leave 1920 - 185 * 8 = 440, so the head
// spacing is 220. With 11 slots the rest is -115 and the spacing is 0, which still leaves a spacer
// item at index 0 for takeLeadingSpacer to find.
void CameraViewLayout::setOutLayoutHeadSpacing()
{
    if (!leftToRight())
        return;
    takeLeadingSpacer();
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom)
        return;
    const int windowWidth = classroom->width();
    const int count = qMin(m_members.size(), m_maxStageCount);
    const int seatWidth = PeerView::realPeerViewNormalSize(classroom).width();
    const int rest = windowWidth - (seatWidth + kSpacing) * count;
    // Centre the slots the stage holds on the window; further slots run on to the right.
    if (rest >= 2)
        m_outer->insertSpacing(0, rest / 2);
    else if (windowWidth > 0)
        m_outer->insertSpacing(0, 0);
    else
        m_outer->insertStretch(0, 1);
}

// The running room's limit wins over the course's, and a value of zero or less at either step
// falls through to the next source.
int CameraViewLayout::getMaxStageCount() const
{
    if (Zontra::IZoneFrame *frame = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface()) {
        const int count = frame->get_max_stage_count();
        if (count > 0)
            return count;
    }
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom)
        return kDefaultMaxStageCount;
    const int courseCount = classroom->GetCourseInfo().stagecount;
    return courseCount > 0 ? courseCount : kDefaultMaxStageCount;
}

// Placeholders.

void CameraViewLayout::addPlaceholder(PeerView *view)
{
    const uint uid = view->GetUserState().uid;
    if (m_placeholders.contains(uid))
        return;
    auto *holder = new PeerViewPlaceholder(view->positionInCameraView(), uid,
                                           PeerView::realPeerViewNormalSize(view->window()));
    m_placeholders.insert(uid, holder);
    qDebug() << "insertPeerViewWidgetForPosition : " << holder->position();
    insertPeerViewWidgetForPosition(holder->position(), holder);
    holder->show();
}

void CameraViewLayout::removePlaceholder(uint uid)
{
    // Taken out of the map first, so later lookups by this uid find nothing while the widget waits
    // for its deletion.
    PeerViewPlaceholder *holder = m_placeholders.take(uid);
    if (!holder)
        return;
    removePeerViewWidget(holder);
    holder->setParent(nullptr);
    holder->deleteLater();
}

QPoint CameraViewLayout::getPlaceholderPos(uint uid) const
{
    const PeerViewPlaceholder *holder = m_placeholders.value(uid);
    return holder ? holder->pos() : QPoint();
}

void CameraViewLayout::replacePlaceholderTo(PeerView *view)
{
    // A call that arrives while a swap is in progress is ignored, so the same placeholder is not
    // replaced twice.
    if (m_replacing)
        return;
    m_replacing = true;
    const uint uid = view->GetUserState().uid;
    if (PeerViewPlaceholder *holder = m_placeholders.value(uid)) {
        replacePeerViewWidget(holder, view, Qt::FindChildrenRecursively);
        // The swap has already taken the placeholder out of the row and the set; this clears the
        // map entry and disposes of the widget.
        removePlaceholder(uid);
    }
    m_replacing = false;
}

// Prefers the exact slot the seat left. Without a placeholder it falls back to ordering by strip
// position.
void CameraViewLayout::addPeerViewToPlaceholder(PeerView *view)
{
    if (m_placeholders.contains(view->GetUserState().uid)) {
        replacePlaceholderTo(view);
        return;
    }
    qDebug() << "insertPeerViewWidgetForPosition" << view->positionInCameraView();
    insertPeerViewWidgetForPosition(view->positionInCameraView(), view);
}

void CameraViewLayout::replacePeerViewToPlaceholder(PeerView *view)
{
    removePeerViewWidget(view);
    addPlaceholder(view);
}

QVector<QWidget *> CameraViewLayout::slotWidgets() const
{
    QVector<QWidget *> widgets;
    for (int i = 0; i < m_inner->count(); ++i) {
        if (QWidget *widget = m_inner->itemAt(i)->widget())
            widgets.append(widget);
    }
    return widgets;
}

QVector<uint> CameraViewLayout::getAllPeerViewUID() const
{
    QVector<uint> uids;
    for (QWidget *widget : slotWidgets()) {
        uint uid = 0;
        if (auto *seat = qobject_cast<PeerView *>(widget))
            uid = seat->GetUserState().uid;
        else if (auto *holder = dynamic_cast<PeerViewPlaceholder *>(widget))
            uid = holder->uid();
        if (uid != 0)
            uids.append(uid);
    }
    return uids;
}

// Lookups go by map key, so without this move a request with the teacher's uid would miss the slot
// stored under the waiting id.
void CameraViewLayout::updateTeacherPlaceHolder(uint uid)
{
    const uint waiting = PeerViewManager::DefaultTeacherId();
    PeerViewPlaceholder *holder = m_placeholders.value(waiting);
    if (!holder)
        return;
    m_placeholders.remove(waiting);
    m_placeholders.insert(uid, holder);
}

void CameraViewLayout::adjustPeerViews()
{
    for (QWidget *widget : qAsConst(m_members)) {
        if (auto *seat = qobject_cast<PeerView *>(widget))
            seat->Adjust();
    }
}

void CameraViewLayout::showPlaceHolderBorder(uint uid)
{
    if (PeerViewPlaceholder *holder = m_placeholders.value(uid))
        holder->setBorderEnabled(true);
}

void CameraViewLayout::hidePlaceHolderBorder(uint uid)
{
    if (PeerViewPlaceholder *holder = m_placeholders.value(uid))
        holder->setBorderEnabled(false);
}

} // namespace LS
