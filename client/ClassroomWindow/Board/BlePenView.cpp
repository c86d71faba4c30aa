/*
 * Shows a frameless pop-up with a column of pen rows above a bar that holds the search button and
 * its animation. Rows live both in the list layout and in m_items, and the methods that add or
 * remove them keep the two in the same order, because callers address rows by index. A click on a
 * row is turned into its current index and passed on as a signal. The view starts no search
 * itself: it reports the button click and waits for SetSearchState.
 */
#include "BlePenView.h"

#include "BlePenItem.h"
#include "Common/MovieLabel.h"

#include "Base/Locale.h"

#include <QHBoxLayout>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

namespace {

const int kMarkSize = 10;
const int kBottomHeight = 30;
const int kListMargin = 7;
// Both list margins and the bottom bar.
const int kChromeHeight = 2 * kListMargin + kBottomHeight;
// Height used for an empty or very short list.
const int kMinHeight = 91;

// Installs a column without margins or gaps on the widget, which then owns the layout.
QVBoxLayout *bareColumn(QWidget *owner)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

BlePenView::BlePenView(QWidget *parent) : QFrame(parent)
{
    // A Popup window closes by itself when the user clicks outside it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    // Leaves the window itself unpainted, so only the inner frame and its children are seen.
    setAttribute(Qt::WA_TranslucentBackground);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("BlePenViewFrame"));
    bareColumn(this)->addWidget(frame);

    auto *listFrame = new QFrame(frame);
    listFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_listLayout = bareColumn(listFrame);
    m_listLayout->setContentsMargins(0, kListMargin, 0, kListMargin);

    auto *bottomFrame = new QFrame(frame);
    bottomFrame->setObjectName(QStringLiteral("BlePenViewBottomFrame"));
    bottomFrame->setFixedHeight(kBottomHeight);

    m_searchingLabel = new MovieLabel(bottomFrame);
    m_searchingLabel->setFixedSize(kMarkSize, kMarkSize);
    // As in a row, the label owns the movie, and it has to be set before SetSearchState below,
    // which stops it.
    auto *movie =
        new QMovie(QStringLiteral(":/Image/BlePen/loading.gif"), QByteArray(), m_searchingLabel);
    movie->setScaledSize(QSize(kMarkSize, kMarkSize));
    m_searchingLabel->setMovie(movie);

    m_searchButton = new QPushButton(bottomFrame);
    m_searchButton->setObjectName(QStringLiteral("BlePenViewSearchBtn"));
    m_searchButton->setFixedSize(70, 30);
    m_searchButton->setCursor(Qt::PointingHandCursor);
    m_searchButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    // The click is passed straight on as the view's own signal, and the view's state stays as it
    // is until the owner calls SetSearchState.
    connect(m_searchButton, &QPushButton::clicked, this, &BlePenView::signal_searchClick);

    auto *bottomLayout = new QHBoxLayout(bottomFrame);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addStretch();
    bottomLayout->addWidget(m_searchingLabel, 0, Qt::AlignCenter);
    bottomLayout->addSpacing(5);
    bottomLayout->addWidget(m_searchButton, 0, Qt::AlignCenter);
    bottomLayout->addStretch();

    QVBoxLayout *frameLayout = bareColumn(frame);
    frameLayout->addWidget(listFrame);
    // Takes up spare height, keeping the button bar at the bottom when the list is short.
    frameLayout->addStretch();
    frameLayout->addWidget(bottomFrame);

    SetSearchState(false);
    ResizeByContents();
}

void BlePenView::SetData(const QVector<BleItemData> &list)
{
    Clear();
    for (const BleItemData &data : list)
        AddItem(data);
}

void BlePenView::Clear()
{
    // Taking entry 0 until none is left empties the layout without any index shifting under the
    // loop.
    while (QLayoutItem *entry = m_listLayout->takeAt(0)) {
        if (QWidget *widget = entry->widget()) {
            widget->hide();
            // A row may be cleared from a slot of its own click.
            widget->deleteLater();
        }
        // The layout entry is separate from the widget it held and belongs to the caller once
        // taken.
        delete entry;
    }
    m_items.clear();
}

void BlePenView::AddItem(const BleItemData &data)
{
    auto *item = new BlePenItem(data, this);
    m_listLayout->addWidget(item);
    m_items.append(item);
    // Captures the row and not its index, since removing an earlier row shifts the indexes of
    // those after it.
    connect(item, &BlePenItem::signal_itemClick, this, [this, item] { OnItemClicked(item); });
    ResizeByContents();
}

void BlePenView::RemoveItem(int index)
{
    // An index outside the list is ignored. After a removal, later rows move down by one.
    if (index < 0 || index >= m_items.size())
        return;
    BlePenItem *item = m_items.takeAt(index);
    m_listLayout->removeWidget(item);
    // Hidden at once, because the row itself is deleted only when control returns to the event
    // loop.
    item->hide();
    item->deleteLater();
    ResizeByContents();
}

void BlePenView::UpdateItem(int index, const BleItemData &data)
{
    if (index < 0 || index >= m_items.size())
        return;
    // Name and state change in place, so the height needs no new calculation.
    m_items[index]->SetPenName(data.name);
    m_items[index]->SetPenState(data.state);
}

void BlePenView::SetSearchState(bool searching)
{
    if (searching)
        ShowSearchingLabel();
    else
        HideSearchingLabel();
    m_searchButton->setText(Locale::GetInstance()->GetStringFromID(
        searching ? QStringLiteral("IDS_BLE_PEN_SEARCHING")
                  : QStringLiteral("IDS_BLE_PEN_RE_SEARCH")));
    // The button is disabled during a search, so a second one cannot be requested until
    // SetSearchState(false).
    m_searchButton->setEnabled(!searching);
}

void BlePenView::ShowSearchingLabel()
{
    // The label starts its animation whenever it becomes visible.
    m_searchingLabel->show();
}

void BlePenView::HideSearchingLabel()
{
    m_searchingLabel->hide();
    m_searchingLabel->movie()->stop();
}

void BlePenView::ResizeByContents()
{
    int height = kMinHeight;
    if (!m_items.isEmpty()) {
        // Rows share one fixed height, so the first stands for them all. One row needs 26 + 44 =
        // 70 pixels and gets the minimum of 91; two need 52 + 44 = 96 and get 96.
        const int contents = m_items.first()->height() * m_items.size() + kChromeHeight;
        if (contents > 90)
            height = contents;
    }
    resize(kWidth, height);
}

void BlePenView::OnItemClicked(BlePenItem *item)
{
    // A row that has already been taken out of m_items gives -1, and no signal is sent for it.
    const int index = m_items.indexOf(item);
    if (index >= 0)
        emit signal_itemClick(index);
}

} // namespace LS
