/*
 * Keeps one entry per user id in a scrolling column and hands the entries' requests to appear or
 * hide to the animation sequence. A raised hand goes through onUserHandup and AddItem, which
 * create the entry, fit the height and update the counter button. Entries leave by being
 * destroyed: onItemDestroyed drops them from the map and closes the view once the map is empty.
 * The leave timer, the map and the sequence's hide lock work together, and clearAll resets the map
 * and the lock in one go.
 */
#include "HandupView.h"

#include "ClassroomWindow/Canvas/HandupView/HandupItem.h"
#include "ClassroomWindow/Canvas/HandupView/HandupItemAnimationsSequence.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace LS {

namespace {

constexpr int kSpacing = 6;
constexpr int kCollapsedEntries = 6;
constexpr int kExpandedEntries = 15;
// One more than kExpandedEntries, so the button appears when even the expanded list has to scroll.
constexpr int kDropDownFrom = 16;
constexpr int kLeaveMs = 1000;

int entryHeight()
{
    return HandupItem::itemSize().height();
}

QPushButton *scrollButton(const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(16, 16);
    button->setCursor(Qt::PointingHandCursor);
    button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    button->hide();
    return button;
}

} // namespace

HandupView::HandupView(QWidget *parent)
    : QFrame(parent)
    , m_scrollArea(new QScrollArea(this))
    , m_listFrame(new QFrame)
    , m_scrollUpButton(scrollButton(QStringLiteral("HandupViewScrollUpBtn"), this))
    , m_scrollDownButton(scrollButton(QStringLiteral("HandupViewScrollDownBtn"), this))
    , m_dropDownButton(new QPushButton(this))
    , m_sequence(new HandupItemAnimationsSequence(this))
    , m_leaveTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("HandupView"));

    m_listFrame->setObjectName(QStringLiteral("HandupItemList"));
    auto *listLayout = new QVBoxLayout(m_listFrame);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(kSpacing);
    // The stretch stays the last layout item and pushes the entries to the top; createHandupItem
    // relies on it being there.
    listLayout->addStretch();

    m_scrollArea->setObjectName(QStringLiteral("HandupItemScrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setMinimumHeight(collapsedViewHeight());
    m_scrollArea->setWidget(m_listFrame);

    m_dropDownButton->setObjectName(QStringLiteral("HandupViewDropDownBtn"));
    m_dropDownButton->setCheckable(true);
    m_dropDownButton->setFixedSize(50, entryHeight());
    m_dropDownButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_dropDownButton->hide();

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 5, 0, 5);
    column->setSpacing(0);
    column->addWidget(m_dropDownButton);
    column->addSpacing(5);
    column->addWidget(m_scrollUpButton, 0, Qt::AlignTop);
    column->addStretch();
    column->addWidget(m_scrollDownButton);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_scrollArea);
    layout->addLayout(column);

    resize(HandupItem::itemSize().width() + 60, entryHeight());

    m_leaveTimer->setSingleShot(true);
    m_leaveTimer->setInterval(kLeaveMs);
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &HandupView::OnScrollBarValueChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &HandupView::OnScrollBarRangeChanged);
    connect(m_scrollUpButton, &QPushButton::clicked, this, &HandupView::onScrollUpBtnClicked);
    connect(m_scrollDownButton, &QPushButton::clicked, this, &HandupView::onScrollDownBtnClicked);
    // A checkable button changes its state before it emits clicked, so expanded() already gives
    // the new state in the slot.
    connect(m_dropDownButton, &QPushButton::clicked, this, &HandupView::resizeOnDropDownBtnClicked);
    connect(m_leaveTimer, &QTimer::timeout, this, &HandupView::clearAll);
}

HandupView::~HandupView()
{
    // The entries outlive this part of the list; their ends must not reach it.
    for (HandupItem *item : m_listFrame->findChildren<HandupItem *>())
        disconnect(item, nullptr, this, nullptr);
}

// There is one gap fewer than there are entries: at an entry height of 40 this gives 15 * 40 + 14
// * 6 = 684.
int HandupView::expandedViewHeight()
{
    return kExpandedEntries * entryHeight() + (kExpandedEntries - 1) * kSpacing;
}

int HandupView::collapsedViewHeight()
{
    return kCollapsedEntries * entryHeight() + (kCollapsedEntries - 1) * kSpacing;
}

bool HandupView::expanded() const
{
    return m_dropDownButton->isChecked();
}

void HandupView::onUserHandup(const Zontra::UserInfo &info)
{
    // A hand raised just after the pointer left starts a fresh list.
    if (m_leaveTimer->isActive()) {
        // Clearing comes before AddItem, because a user who is still in the old list would
        // otherwise be taken for a duplicate and get no entry. Stopping the timer keeps it from
        // clearing the new list.
        clearAll();
        m_leaveTimer->stop();
    }
    AddItem(info);
}

void HandupView::AddItem(const Zontra::UserInfo &info)
{
    if (m_items.contains(info.uid))
        return;
    createHandupItem(info);
    ResizeOnItemAdded();
    adjustDropDownBtnState();
}

void HandupView::createHandupItem(const Zontra::UserInfo &info)
{
    auto *item = new HandupItem(info, m_listFrame);
    auto *layout = static_cast<QVBoxLayout *>(m_listFrame->layout());
    // With n entries the layout holds n + 1 items, so count() - 1 is the place just before the
    // stretch and the newest entry lands at the bottom.
    layout->insertWidget(layout->count() - 1, item);
    const uint uid = info.uid;
    m_items.insert(uid, item);
    connect(item, &HandupItem::applyStartShow, this, &HandupView::onItemApplyAnimation);
    connect(item, &HandupItem::applyStartHide, this, &HandupView::onItemApplyAnimation);
    // The uid is captured because the entry can no longer be asked for it when destroyed is
    // emitted; the captured pointer serves for comparison.
    connect(item, &QObject::destroyed, this, [this, uid, item] { onItemDestroyed(uid, item); });
}

// The expanded height wins whatever the count. Otherwise the height follows the entries up to six:
// at an entry height of 40, three entries give 3 * 46 - 6 = 132, and from seven on it stays at the
// collapsed 270.
void HandupView::ResizeOnItemAdded()
{
    const int count = m_items.size();
    int height = entryHeight();
    if (expanded())
        height = expandedViewHeight();
    else if (count > kCollapsedEntries)
        height = collapsedViewHeight();
    else if (count > 0)
        height = count * (entryHeight() + kSpacing) - kSpacing;
    resize(width(), height);
}

void HandupView::resizeOnDropDownBtnClicked()
{
    resize(width(), expanded() ? expandedViewHeight() : collapsedViewHeight());
}

void HandupView::adjustDropDownBtnState()
{
    m_dropDownButton->setText(QString::number(m_items.size()));
    m_dropDownButton->setVisible(m_items.size() >= kDropDownFrom);
}

void HandupView::onItemApplyAnimation(HandupItem *item)
{
    m_sequence->enqueue(item);
}

// Deletion is deferred, so the loop can walk the map while it releases the entries. Their
// destroyed signals arrive later and lead to onItemDestroyed, which closes the view if no new
// entry has come in by then. Clearing the sequence also lifts the hide lock set by enterEvent.
void HandupView::clearAll()
{
    for (HandupItem *item : qAsConst(m_items)) {
        // Released entries finish nothing more: their timers and animations must not
        // queue them again in the emptied sequence.
        disconnect(item, &HandupItem::applyStartShow, this, &HandupView::onItemApplyAnimation);
        disconnect(item, &HandupItem::applyStartHide, this, &HandupView::onItemApplyAnimation);
        item->deleteLater();
    }
    m_items.clear();
    m_sequence->clear();
}

void HandupView::onItemDestroyed(uint uid, HandupItem *item)
{
    // A newer entry of the same user may stand under the uid by now.
    const auto found = m_items.find(uid);
    if (found != m_items.end() && found.value() == item)
        m_items.erase(found);
    // The count shown on the drop-down button follows the entries that are left.
    adjustDropDownBtnState();
    // After clearAll the map is already empty when the released entries end, so this is also the
    // way the view closes after the leave timeout. When the last entry goes by itself, clearAll
    // resets the sequence and its lock for the next list.
    if (m_items.isEmpty()) {
        clearAll();
        close();
    }
}

void HandupView::OnUserStageStateChange(uint uid, bool set)
{
    // An unknown uid yields a null pointer, so changes for users without a raised hand are
    // ignored.
    if (HandupItem *item = m_items.value(uid))
        item->OnUserStageStateChange(set);
}

void HandupView::OnUserMicStateChange(uint uid, bool set)
{
    if (HandupItem *item = m_items.value(uid))
        item->OnUserMicStateChange(set);
}

void HandupView::OnScrollBarValueChanged(int)
{
    setScrollBtnState();
}

void HandupView::OnScrollBarRangeChanged(int, int)
{
    setScrollBtnState();
}

void HandupView::onScrollUpBtnClicked()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    // One step is an entry plus its gap, so a click moves the list by exactly one entry unless the
    // end is nearer.
    bar->setValue(qMax(bar->minimum(), bar->value() - (entryHeight() + kSpacing)));
}

void HandupView::onScrollDownBtnClicked()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setValue(qMin(bar->maximum(), bar->value() + entryHeight() + kSpacing));
}

// An arrow shows just while there is something to reach in its direction: at the top the down
// arrow alone, in the middle both, and with an empty range neither.
void HandupView::setScrollBtnState()
{
    const QScrollBar *bar = m_scrollArea->verticalScrollBar();
    const bool scrolls = bar->minimum() != bar->maximum();
    m_scrollUpButton->setVisible(scrolls && bar->value() != bar->minimum());
    m_scrollDownButton->setVisible(scrolls && bar->value() != bar->maximum());
}

void HandupView::enterEvent(QEvent *event)
{
    // Coming back before the timeout keeps the list. The lock is not released on leaving; it lasts
    // until the sequence is cleared.
    m_leaveTimer->stop();
    m_sequence->lockAllHideAnimation();
    QFrame::enterEvent(event);
}

void HandupView::leaveEvent(QEvent *event)
{
    m_leaveTimer->start();
    QFrame::leaveEvent(event);
}

void HandupView::closeEvent(QCloseEvent *event)
{
    // A click, unlike setChecked(false), emits clicked and so also runs the resize; the view is
    // back at its collapsed height when it is next shown.
    if (m_dropDownButton->isChecked())
        m_dropDownButton->click();
    QFrame::closeEvent(event);
}

} // namespace LS
