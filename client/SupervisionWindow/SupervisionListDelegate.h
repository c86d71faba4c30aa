/*
 * Holds the newest picture for each user and room and paints the grid's tiles from them. The list
 * view stores a picture with updateUserImage() and then asks for a repaint; in return the signals
 * tell the view which tile the mouse left or clicked, so that it can repaint or report the course.
 */
#pragma once

#include <QImage>
#include <QMap>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace LS {

class SupervisionListModel;
class SupervisionListView;

// Paints the supervision tiles: the latest picture of each teacher's class, the name,
// the hover highlight and the border of the class open in the classroom window.
class SupervisionListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    struct ImageKey
    {
        quint32 uid = 0;
        quint32 roomId = 0;
        // QMap finds its entries through this operator: two keys, neither less than the other,
        // share one picture.
        bool operator<(const ImageKey &other) const;
    };

    SupervisionListDelegate(SupervisionListView *view, SupervisionListModel *model);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    void updateUserImage(uint uid, uint roomId, const QImage &image);
    bool removeUserImage(uint uid, uint roomId);
    bool hasUserImage(uint uid, uint roomId) const;
    void setSelectedIndex(const QModelIndex &index);
    QModelIndex selectedIndex() const { return m_selected; }
    QModelIndex hoveredIndex() const { return m_hovered; }
    void onMouseLeaveParent();

signals:
    void mouseLeaveIndex(QModelIndex index);
    void indexClicked(QModelIndex index);

private:
    void paintLiveTile(QPainter *painter, const QRect &tile, const QModelIndex &index) const;

    QMap<ImageKey, QImage> m_images;
    SupervisionListView *m_view = nullptr;
    SupervisionListModel *m_model = nullptr;
    QPixmap m_emptyTile;
    QPixmap m_noPicture;
    // Persistent indexes turn invalid when the model is reset, so neither survives a new page; the
    // view sets the selected one again in markOpenClass().
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_selected;
};

} // namespace LS
