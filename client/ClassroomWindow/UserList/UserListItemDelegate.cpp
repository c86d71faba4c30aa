/*
 * Paints the cells of the user table and remembers which cell the mouse is over. The model's
 * display value is a number holding the address of a user record; paint turns it back into a
 * pointer and picks a drawing method by column. Those methods choose an icon from the user's state
 * or role, or a grey dash where the column does not apply. editorEvent moves the hover cell and
 * announces it, and paint then draws that cell with its hover icon.
 */
#include "UserListItemDelegate.h"

#include "UserListItemModel.h"

#include "Common/Zone/RoomUser.h"

#include <QAbstractTableModel>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace LS {

namespace {

constexpr int kIconSize = 20;
constexpr int kDashLength = 16;
constexpr int kDashWidth = 2;
constexpr int kNameLeftMargin = 10;
constexpr QSize kBadgeSize(26, 14);
constexpr int kBadgeGap = 5;
// The badge, its gap and as much again after it all stay inside the name cell.
constexpr int kBadgeSlot = 26 + 2 * kBadgeGap;

const char kBadgePath[] = ":/Image/ChatView/AssistantIcon.png";

// Teachers and staff together, for the columns that offer no action on either. The name badge
// tests IsStaff alone.
bool isStaffRole(int role)
{
    return IsTeacher(role) || IsStaff(role);
}

// Keeps the picture at its own size under the plain path, apart from the scaled copies of
// loadPixmap.
QPixmap cachedPixmap(const QString &path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}

} // namespace

UserListItemDelegate::UserListItemDelegate(QObject *parent) : QItemDelegate(parent) {}

void UserListItemDelegate::SetTableModel(QAbstractTableModel *model)
{
    m_model = model;
    // The old index belongs to the previous model and must not be compared with cells of the new
    // one.
    m_hoverIndex = QModelIndex();
}

QModelIndex UserListItemDelegate::hoverIndex() const
{
    return m_hoverIndex;
}

// Clears the hover without emitting mouseLeaveIndex, so repainting the cell that was highlighted
// is up to the caller.
void UserListItemDelegate::setInvaildHoverIndex()
{
    m_hoverIndex = QModelIndex();
}

QPixmap UserListItemDelegate::loadPixmap(const QString &path) const
{
    // The suffix keeps the 20 by 20 copy from being mixed up with a full-size picture cached under
    // the same path. Scaling is thus paid for only when the cache has no copy.
    const QString key = path + QLatin1String("_20x20");
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap =
        QPixmap(path).scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// The hover picture is found by name: "stage_on" gives stage_on.png, or stage_on_hover.png under
// the mouse. The icon is centred, so in a cell 60 wide it starts 20 pixels from the left.
void UserListItemDelegate::DrawIcon(const char *name,
                                    QPainter *painter,
                                    const QStyleOptionViewItem &option,
                                    bool hovered) const
{
    const QString path = QLatin1String(":/Image/UserList/") + QLatin1String(name) +
                         QLatin1String(hovered ? "_hover.png" : ".png");
    const QRect &cell = option.rect;
    const QRect target(cell.left() + (cell.width() - kIconSize) / 2,
                       cell.top() + (cell.height() - kIconSize) / 2, kIconSize, kIconSize);
    painter->drawPixmap(target, loadPixmap(path));
}

// Draws a centred dash: in a cell 60 wide and 40 high at the origin the line runs from x 22 to 38
// at y 19.
void UserListItemDelegate::DrawUnkownState(QPainter *painter,
                                           const QStyleOptionViewItem &option) const
{
    const QRect &cell = option.rect;
    const int x = cell.left() + (cell.width() - kDashLength) / 2;
    const int y = cell.top() + (cell.height() - kDashWidth) / 2;
    // The painter is shared with the cells drawn next, so the pen is put back afterwards.
    painter->save();
    painter->setPen(
        QPen(QColor(0xbd, 0xbd, 0xbd), kDashWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(x, y, x + kDashLength, y);
    painter->restore();
}

void UserListItemDelegate::DrawStageState(int state,
                                          QPainter *painter,
                                          const QStyleOptionViewItem &option,
                                          bool hovered) const
{
    DrawIcon(HasStateBit(state, UserStateBit::Stage) ? "stage_on" : "stage_off", painter, option,
             hovered);
}

// Board permission is shown only for users on stage; others get the dash whatever their Board bit
// says.
void UserListItemDelegate::DrawAuthorizeState(int state,
                                              QPainter *painter,
                                              const QStyleOptionViewItem &option,
                                              bool hovered) const
{
    if (!HasStateBit(state, UserStateBit::Stage)) {
        DrawUnkownState(painter, option);
        return;
    }
    DrawIcon(HasStateBit(state, UserStateBit::Board) ? "authorized" : "unauthorized", painter,
             option, hovered);
}

// Follows the same rule as DrawAuthorizeState: off stage the Mic bit is not looked at.
void UserListItemDelegate::DrawMicState(int state,
                                        QPainter *painter,
                                        const QStyleOptionViewItem &option,
                                        bool hovered) const
{
    if (!HasStateBit(state, UserStateBit::Stage)) {
        DrawUnkownState(painter, option);
        return;
    }
    DrawIcon(HasStateBit(state, UserStateBit::Mic) ? "mic_open" : "mic_close", painter, option,
             hovered);
}

// Depends on the role and not on the stage: teachers and staff get the dash, everyone else the
// icon for their Chat bit.
void UserListItemDelegate::DrawSpeakState(const Zontra::UserInfo *user,
                                          QPainter *painter,
                                          const QStyleOptionViewItem &option,
                                          bool hovered) const
{
    if (isStaffRole(user->role)) {
        DrawUnkownState(painter, option);
        return;
    }
    DrawIcon(HasStateBit(user->state, UserStateBit::Chat) ? "allow_speak" : "prohibit_speak",
             painter, option, hovered);
}

// The icon stands for an action, not a state, so the role alone decides whether it appears.
void UserListItemDelegate::DrawKickOut(int role,
                                       QPainter *painter,
                                       const QStyleOptionViewItem &option,
                                       bool hovered) const
{
    if (isStaffRole(role)) {
        DrawUnkownState(painter, option);
        return;
    }
    DrawIcon("kickout", painter, option, hovered);
}

void UserListItemDelegate::DrawName(const Zontra::UserInfo *user,
                                    QPainter *painter,
                                    const QStyleOptionViewItem &option) const
{
    // Works on a copy because option is const and the font and colour apply to the name only.
    QStyleOptionViewItem nameOption(option);
    nameOption.font.setPointSize(12);
    nameOption.font.setWeight(QFont::Normal);
    nameOption.displayAlignment = Qt::AlignCenter;
    nameOption.palette.setColor(QPalette::Text, QColor(0x2e, 0x3d, 0x4b));
    const bool staff = IsStaff(user->role);
    // For staff the text gives up the badge slot of 26 + 2 * 5 = 36 pixels. In a cell 150 wide the
    // text starts at 10 and is 104 wide, the badge starts at 119, and 5 pixels remain after it.
    const QRect textRect = option.rect.adjusted(kNameLeftMargin, 0, staff ? -kBadgeSlot : 0, 0);
    drawDisplay(painter, nameOption, textRect, QString::fromStdString(user->name));
    if (!staff)
        return;
    const QRect badge(QPoint(textRect.left() + textRect.width() + kBadgeGap,
                             option.rect.top() + (option.rect.height() - kBadgeSize.height()) / 2),
                      kBadgeSize);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(badge, cachedPixmap(QLatin1String(kBadgePath)));
    painter->restore();
}

void UserListItemDelegate::paint(QPainter *painter,
                                 const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // Only the model this delegate was given hands out row addresses.
    const auto *user = index.model() == m_model.data()
                           ? reinterpret_cast<const Zontra::UserInfo *>(
                                 quintptr(index.data(Qt::DisplayRole).toLongLong()))
                           : nullptr;
    // Reached for an index of another model, such as a proxy, and for a display value of 0 or one
    // that is not a number. The record behind a valid address must stay alive until this call
    // returns.
    if (!user) {
        QItemDelegate::paint(painter, option, index);
        return;
    }
    // One cell at most is hovered, not its whole row.
    const bool hovered = index == m_hoverIndex;
    const int state = int(user->state);
    switch (index.column()) {
    case UserListItemModel::NameColumn:
        DrawName(user, painter, option);
        break;
    case UserListItemModel::StageColumn:
        DrawStageState(state, painter, option, hovered);
        break;
    case UserListItemModel::AuthorizeColumn:
        DrawAuthorizeState(state, painter, option, hovered);
        break;
    case UserListItemModel::MicColumn:
        DrawMicState(state, painter, option, hovered);
        break;
    case UserListItemModel::ChatColumn:
        DrawSpeakState(user, painter, option, hovered);
        break;
    case UserListItemModel::KickColumn:
        DrawKickOut(user->role, painter, option, hovered);
        break;
    default:
        QItemDelegate::paint(painter, option, index);
        break;
    }
}

// Follows the mouse from one clickable cell to the next. Moving within the same cell emits
// nothing, and moving onto a cell that is not clickable leaves the hover where it was until
// setInvaildHoverIndex clears it.
bool UserListItemDelegate::editorEvent(QEvent *event,
                                       QAbstractItemModel *model,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event->type() == QEvent::MouseMove) {
        const auto *users = qobject_cast<UserListItemModel *>(model);
        if (users && users->IsItemClickable(index) && index != m_hoverIndex) {
            const QModelIndex old = m_hoverIndex;
            // Stored before the signal, so that a slot that repaints or calls hoverIndex() already
            // sees the new cell. The signal carries the new index first and the old one second;
            // the old one is invalid on the first hover.
            m_hoverIndex = index;
            emit mouseLeaveIndex(index, old);
        }
    }
    // The base class gets every event, hover moves included, and its answer is what the view
    // receives.
    return QItemDelegate::editorEvent(event, model, option, index);
}

} // namespace LS
