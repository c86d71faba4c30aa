/*
 * Drawing and pointer handling for the user list's cells meet in this delegate. The drawing
 * methods are const and leave the hovered cell as it is; editorEvent is not const and can move it.
 * UserListTable reads the hovered cell, resets it when the pointer leaves the cells, and repaints
 * whatever mouseLeaveIndex names.
 */
#pragma once

#include "ZontraTypes.h"

#include <QItemDelegate>
#include <QModelIndex>
#include <QPointer>

class QAbstractTableModel;
class QPixmap;

namespace LS {

// Paints the user list's cells from the row records, with the hover look on the clickable
// cell under the pointer.
class UserListItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit UserListItemDelegate(QObject *parent = nullptr);

    void SetTableModel(QAbstractTableModel *model);
    // An invalid index means that no cell is hovered, so callers test isValid before they repaint.
    QModelIndex hoverIndex() const;
    void setInvaildHoverIndex();
    QPixmap loadPixmap(const QString &path) const;

    void DrawUnkownState(QPainter *painter, const QStyleOptionViewItem &option) const;
    void DrawStageState(int state,
                        QPainter *painter,
                        const QStyleOptionViewItem &option,
                        bool hovered) const;
    void DrawAuthorizeState(int state,
                            QPainter *painter,
                            const QStyleOptionViewItem &option,
                            bool hovered) const;
    void DrawMicState(int state,
                      QPainter *painter,
                      const QStyleOptionViewItem &option,
                      bool hovered) const;
    void DrawSpeakState(const Zontra::UserInfo *user,
                        QPainter *painter,
                        const QStyleOptionViewItem &option,
                        bool hovered) const;
    void DrawKickOut(int role,
                     QPainter *painter,
                     const QStyleOptionViewItem &option,
                     bool hovered) const;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The view offers mouse events to the delegate through this call even though the table has its
    // edit triggers switched off.
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    // Either index may be invalid; UserListTable repaints the valid ones.
    void mouseLeaveIndex(QModelIndex index, QModelIndex old);

private:
    void DrawIcon(const char *name,
                  QPainter *painter,
                  const QStyleOptionViewItem &option,
                  bool hovered) const;
    void DrawName(const Zontra::UserInfo *user,
                  QPainter *painter,
                  const QStyleOptionViewItem &option) const;

    // The delegate does not own the model. QPointer turns null when the model is destroyed, so
    // test it before use.
    QPointer<QAbstractTableModel> m_model;
    QModelIndex m_hoverIndex;
};

} // namespace LS
