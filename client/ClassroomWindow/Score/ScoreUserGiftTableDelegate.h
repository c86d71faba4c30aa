#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <memory>

class QAbstractTableModel;
class QPushButton;

namespace LS {

// Paints the gift table's round avatars and remind buttons, and turns a click on an
// enabled remind button into remindChooseGift.
class ScoreUserGiftTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    ScoreUserGiftTableDelegate(QAbstractTableModel *model, QObject *parent);
    ~ScoreUserGiftTableDelegate() override;

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool editorEvent(QEvent *event,
                     QAbstractItemModel *model,
                     const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void remindChooseGift(uint32_t uid);

public slots:
    void onImageTaskDone(QImage image, QString key) const;

private:
    void paintAvatar(QPainter *painter, const QRect &cell, const QModelIndex &index) const;
    void paintRemindButton(QPainter *painter, const QRect &cell, const QModelIndex &index) const;
    void repaintAvatars() const;

    QAbstractTableModel *m_model;
    // Never shown: the style sheet's looks for the painted remind buttons.
    std::unique_ptr<QPushButton> m_styleButton;
    mutable QSet<QString> m_scaling; // cache keys of the tasks running
};

} // namespace LS
