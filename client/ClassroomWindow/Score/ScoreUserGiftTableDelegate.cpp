/*
 * Draws the avatar and remind-button cells by hand and reads the clicks on the button. Painting
 * pulls its data from the model through the custom roles; an avatar not yet in the cache is handed
 * to a scaling task, whose result reaches onImageTaskDone, is cached and makes the avatar column
 * repaint, so that the next paint can find it. The button is no widget in the table but a drawing
 * styled after one hidden QPushButton.
 */
#include "ScoreUserGiftTableDelegate.h"

#include "ScoreUserGiftTableModel.h"

#include "ClassroomWindow/Camera/Praise/PraiseRankingTableDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace LS {
ScoreUserGiftTableDelegate::ScoreUserGiftTableDelegate(QAbstractTableModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model), m_styleButton(new QPushButton)
{
    m_styleButton->setObjectName(QStringLiteral("ScoreUserGiftTableDelegate_btn"));
    m_styleButton->hide();
}

ScoreUserGiftTableDelegate::~ScoreUserGiftTableDelegate() = default;

void ScoreUserGiftTableDelegate::paint(QPainter *painter,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (index.column() == ScoreUserGiftTableModel::AvatarColumn)
        paintAvatar(painter, option.rect, index);
    else if (index.column() == ScoreUserGiftTableModel::StateColumn)
        paintRemindButton(painter, option.rect, index);
    // The model gives no display text for the avatar and state columns, so the base class writes
    // no text over what was just drawn; the name column is left to it entirely.
    QStyledItemDelegate::paint(painter, option, index);
}

// 15 px from the column's right edge, centred in the row.
void ScoreUserGiftTableDelegate::paintAvatar(QPainter *painter,
                                             const QRect &cell,
                                             const QModelIndex &index) const
{
    const QString path =
        PraiseRankingTableDelegate::avatarPath(index.data(ScoreUserGiftTableModel::AvatarFileRole));
    const QPixmap avatar = PraiseRankingTableDelegate::cachedRoundAvatar(path);
    if (!avatar.isNull()) {
        const int side = PraiseRankingTableDelegate::kAvatarSide;
        // 49 is the 15 px margin plus a 34 px picture and 17 is half of that picture, so both
        // depend on kAvatarSide. In a cell 88 wide and 60 high the picture starts 39 px from the
        // left and 13 px from the top.
        painter->drawPixmap(
            QRect(cell.left() + cell.width() - 49, cell.top() + cell.height() / 2 - 17, side, side),
            avatar);
        return;
    }
    PraiseRankingTableDelegate::scaleAvatar(
        path, m_scaling, this, [this](QImage image, QString key) { onImageTaskDone(image, key); });
}

void ScoreUserGiftTableDelegate::paintRemindButton(QPainter *painter,
                                                   const QRect &cell,
                                                   const QModelIndex &index) const
{
    QStyleOptionButton button;
    button.initFrom(m_styleButton.get());
    button.rect = cell;
    button.features = QStyleOptionButton::Flat;
    button.text = index.data(ScoreUserGiftTableModel::StateTextRole).toString();
    // initFrom copies the hidden button's own state, which says nothing about this row, so these
    // flags are cleared and the enabled one is set again from the model.
    button.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (index.data(ScoreUserGiftTableModel::RemindEnabledRole).toBool())
        button.state |= QStyle::State_Enabled;
    painter->save();
    // The text is drawn with the painter's font, which the option doesn't carry.
    painter->setFont(m_styleButton->font());
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter,
                                       m_styleButton.get());
    painter->restore();
}

void ScoreUserGiftTableDelegate::onImageTaskDone(QImage image, QString key) const
{
    PraiseRankingTableDelegate::cacheAvatar(image, key, m_scaling);
    repaintAvatars();
}

void ScoreUserGiftTableDelegate::repaintAvatars() const
{
    // With no rows the last index below would be row -1, which is invalid. Otherwise the whole
    // column is announced, because the image key isn't traced back to a row.
    if (!m_model || m_model->rowCount() == 0)
        return;
    const int column = ScoreUserGiftTableModel::AvatarColumn;
    emit m_model->dataChanged(m_model->index(0, column),
                              m_model->index(m_model->rowCount() - 1, column));
}

// A click is a press and a release: the reminder goes once, on the release.
bool ScoreUserGiftTableDelegate::editorEvent(QEvent *event,
                                             QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option,
                                             const QModelIndex &index)
{
    if (index.column() == ScoreUserGiftTableModel::StateColumn &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        option.rect.contains(static_cast<QMouseEvent *>(event)->pos())) {
        // The enabled flag is read at the release, so a row whose state changed after the press
        // goes by its new state.
        const uint32_t uid = index.data(ScoreUserGiftTableModel::UidRole).toUInt();
        if (index.data(ScoreUserGiftTableModel::RemindEnabledRole).toBool())
            emit remindChooseGift(uid);
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace LS
