#pragma once

#include "Common/ShadowView.h"
#include "Common/Sync/BaseCmd.h"

#include <QList>
#include <QVector>

QT_BEGIN_NAMESPACE
class QVBoxLayout;
QT_END_NAMESPACE

namespace LS {

class BookmarkItem;

// A small shadowed list of bookmarks that grows with its rows up to five and then
// scrolls. It shows rows and reports clicks; its owner edits the bookmarks.
class BookmarkView : public ShadowView
{
    Q_OBJECT
public:
    explicit BookmarkView(QWidget *parent);
    BookmarkView(const QVector<CWBookmarkItem> &items, QWidget *parent);

    void Init();
    void AddItem(int index, const CWBookmarkItem &item);
    // Indexes outside the list are ignored.
    void DeleteItem(int index);
    void UpdateItem(int index, const QString &text);
    void ResizeByContents();

    int Count() const { return m_items.size(); }
    BookmarkItem *ItemAt(int index) const;

signals:
    void signal_editClicked(int pos);
    void signal_deleteClicked(int pos);
    void signal_itemClicked(int pos);

private:
    QVBoxLayout *m_layout = nullptr;
    QList<BookmarkItem *> m_items;
};

} // namespace LS
