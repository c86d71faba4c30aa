/*
 * Declares the pen picker's pop-up, which its owner fills and updates by row index and which
 * answers with signals for a chosen row or a new search. An index is valid only until rows are
 * next added, removed or cleared.
 */
#pragma once

#include "ClassroomWindow/Board/BleItemData.h"

#include <QFrame>
#include <QVector>

QT_BEGIN_NAMESPACE
class QPushButton;
class QVBoxLayout;
QT_END_NAMESPACE

namespace LS {

class BlePenItem;
class MovieLabel;

// The pop-up list of pens found nearby, with a button that searches again.
class BlePenView : public QFrame
{
    Q_OBJECT
public:
    explicit BlePenView(QWidget *parent = nullptr);

    void SetData(const QVector<BleItemData> &list);
    void Clear();
    void AddItem(const BleItemData &data);
    void RemoveItem(int index);
    void UpdateItem(int index, const BleItemData &data);
    void SetSearchState(bool searching);
    void ShowSearchingLabel();
    void HideSearchingLabel();
    void ResizeByContents();

    int count() const { return m_items.size(); }
    // Returns null when the index is out of range.
    BlePenItem *item(int index) const { return m_items.value(index); }

    static const int kWidth = 127;

signals:
    // Carries the row's position at the moment of the click.
    void signal_itemClick(int index);
    void signal_searchClick();

public slots:
    void OnItemClicked(BlePenItem *item);

private:
    QVBoxLayout *m_listLayout = nullptr;
    MovieLabel *m_searchingLabel = nullptr;
    QPushButton *m_searchButton = nullptr;
    // Rows in display order. The pointers do not own: the rows are child widgets, and removal
    // deletes them through deleteLater.
    QVector<BlePenItem *> m_items;
};

} // namespace LS
