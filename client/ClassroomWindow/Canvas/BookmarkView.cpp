/*
 * Keeps bookmark rows in a scroll area and passes their signals on to the owner. Each row stands
 * at the same index in m_items and in the layout, so both change together, and the view's height
 * is then recomputed. Rows are addressed by index, while the signals carry the bookmark's
 * position. Init() has to run before the first AddItem(), as it creates the layout.
 */
#include "BookmarkView.h"

#include "ClassroomWindow/Canvas/BookmarkItem.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace LS {
namespace {

const int kRowHeight = 26;
const int kWidth = 190;
const int kMaxListHeight = 150;

} // namespace

BookmarkView::BookmarkView(QWidget *parent) : ShadowView(parent)
{
    Init();
    ResizeByContents();
}

BookmarkView::BookmarkView(const QVector<CWBookmarkItem> &items, QWidget *parent)
    : ShadowView(parent)
{
    Init();
    for (int i = 0; i < items.size(); ++i)
        AddItem(i, items.at(i));
    // Needed for an empty vector, where no AddItem() call has set the size.
    ResizeByContents();
}

void BookmarkView::Init()
{
    QFrame *content = GetContentFrame();
    auto *scrollArea = new QScrollArea(content);
    scrollArea->setWidgetResizable(true);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QFrame(scrollArea);
    list->setObjectName(QStringLiteral("BookmarkView"));
    m_layout = new QVBoxLayout(list);
    m_layout->setContentsMargins(0, 5, 0, 5);
    m_layout->setSpacing(0);
    // Pushes the rows to the top. It stays last, because AddItem() inserts at an index no greater
    // than the row count.
    m_layout->addStretch();
    scrollArea->setWidget(list);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(scrollArea);
}

BookmarkItem *BookmarkView::ItemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

void BookmarkView::AddItem(int index, const CWBookmarkItem &item)
{
    // With three rows, -1 becomes 0 and 9 becomes 3, which appends.
    index = qBound(0, index, m_items.size());
    auto *row = new BookmarkItem(item, kRowHeight, m_layout->parentWidget());
    m_layout->insertWidget(index, row);
    m_items.insert(index, row);
    connect(row, &BookmarkItem::signal_editClicked, this, &BookmarkView::signal_editClicked);
    connect(row, &BookmarkItem::signal_deleteClicked, this, &BookmarkView::signal_deleteClicked);
    connect(row, &BookmarkItem::signal_itemClicked, this, &BookmarkView::signal_itemClicked);
    ResizeByContents();
}

void BookmarkView::DeleteItem(int index)
{
    BookmarkItem *row = ItemAt(index);
    if (!row)
        return;
    m_layout->removeWidget(row);
    m_items.removeAt(index);
    delete row;
    ResizeByContents();
}

void BookmarkView::UpdateItem(int index, const QString &text)
{
    if (BookmarkItem *row = ItemAt(index))
        row->SetText(text);
}

void BookmarkView::ResizeByContents()
{
    // The first 10 covers the list's top and bottom margins of 5. Five rows need 26 * 5 + 10 = 140
    // and fit, for a view 150 high; six would need 166, so the list stops at 150, the view at 160,
    // and the rows scroll.
    const int list = qMin(kRowHeight * m_items.size() + 10, kMaxListHeight);
    setFixedSize(kWidth, list + 10);
}

} // namespace LS
