/*
 * Draws the avatar and medal cells of the ranking and leaves the rest to the styled delegate. For
 * an avatar, paint() looks for a scaled picture in the pixmap cache; on a miss it starts a pool
 * task and leaves the cell blank. The result comes back queued, enters the cache, and a
 * dataChanged from the proxy has the column painted again, this time with a hit. m_scaling links
 * the two halves: a key is added when its task starts and removed when it ends.
 */
#include "PraiseRankingTableDelegate.h"

#include "PraiseRankingTableModel.h"

#include "Common/ImageScalingTask.h"
#include "Common/LoadFailedImageSet.h"
#include "Common/RoundImgLabel.h"

#include <QAbstractProxyModel>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QThreadPool>

namespace LS {
namespace {

// Twice kAvatarSide each way. The size is part of the cache key, so storing and looking up must
// use the same one or every lookup would miss.
const QSize kScaledSize(68, 68);
const QString kDefaultAvatar = QStringLiteral(":/Image/Content/Nav/default_avatar.png");

} // namespace

PraiseRankingTableDelegate::PraiseRankingTableDelegate(QAbstractProxyModel *proxy, QObject *parent)
    : QStyledItemDelegate(parent), m_proxy(proxy)
{
}

// Equal counts share a rank, so several rows can carry the same medal.
QString PraiseRankingTableDelegate::getImgPathByRole(int rank)
{
    switch (rank) {
    case 1:
        return QStringLiteral(":/Image/PraiseRanking/icon_first.png");
    case 2:
        return QStringLiteral(":/Image/PraiseRanking/icon_second.png");
    case 3:
        return QStringLiteral(":/Image/PraiseRanking/icon_third.png");
    default:
        return QString();
    }
}

QString PraiseRankingTableDelegate::avatarPath(const QVariant &localFile)
{
    const QString path = localFile.toString();
    // Covers a picture not downloaded yet (the role gives an empty string), a file that is gone,
    // and one that failed to load. Without the last test, every repaint would start another task
    // for the broken file.
    if (path.isEmpty() || !QFileInfo::exists(path) || LoadFailedImageSet::isLoadFailedImage(path))
        return kDefaultAvatar;
    return path;
}

QPixmap PraiseRankingTableDelegate::cachedRoundAvatar(const QString &path)
{
    QPixmap scaled;
    if (!QPixmapCache::find(ImageScalingTask::cacheKey(path, kScaledSize), &scaled))
        return QPixmap();
    // The cache holds the uncut picture; the round cut is made anew on each call.
    return RoundImgLabel::cutRoundImage(scaled, QRect(0, 0, kAvatarSide, kAvatarSide));
}

void PraiseRankingTableDelegate::paint(QPainter *painter,
                                       const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // The view hands in proxy indexes, while the columns and roles tested below are the source
    // model's.
    const QModelIndex source = m_proxy ? m_proxy->mapToSource(index) : QModelIndex();
    if (!source.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect &cell = option.rect;
    if (source.column() == PraiseRankingTableModel::AvatarColumn) {
        const QString path = avatarPath(source.data(PraiseRankingTableModel::AvatarFileRole));
        const QPixmap avatar = cachedRoundAvatar(path);
        if (avatar.isNull()) {
            createImageScaledTask(path);
            return;
        }
        painter->drawPixmap(QRect(cell.left(), cell.top() + 15, kAvatarSide, kAvatarSide), avatar);
        return;
    }
    if (source.column() == PraiseRankingTableModel::RankColumn) {
        // From rank 4 on there is no medal and the base class draws the number. The model gives no
        // text for ranks 1 to 3, so nothing is lost by returning early.
        const QString medal =
            getImgPathByRole(source.data(PraiseRankingTableModel::RankRole).toInt());
        if (!medal.isEmpty()) {
            // The painter is shared with the cells drawn next, so the render hint must not outlast
            // this one.
            painter->save();
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            // Leaves 10 pixels free at the right: in a cell spanning 0 to 99 the medal covers 50
            // to 89.
            painter->drawPixmap(QRect(cell.right() - 49, cell.top() + 10, 40, 40), QPixmap(medal));
            painter->restore();
            return;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

void PraiseRankingTableDelegate::scaleAvatar(const QString &path,
                                             QSet<QString> &running,
                                             const QObject *receiver,
                                             const std::function<void(QImage, QString)> &done)
{
    const QString key = ImageScalingTask::cacheKey(path, kScaledSize);
    // One task per picture at a time, however often its cell is painted meanwhile.
    if (running.contains(key))
        return;
    running.insert(key);
    auto *task = new ImageScalingTask(path, kScaledSize);
    // Connected before the task starts, so a quick finish is not missed. Queued delivery brings
    // the result from the pool thread to the receiver's thread.
    connect(task, &ImageScalingTask::taskFinished, receiver, done, Qt::QueuedConnection);
    // The file is in the failed set now: the next paint takes the default avatar.
    connect(
        task, &ImageScalingTask::taskFailed, receiver, [done, key] { done(QImage(), key); },
        Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(task);
}

void PraiseRankingTableDelegate::cacheAvatar(const QImage &image,
                                             const QString &key,
                                             QSet<QString> &running)
{
    // Removed on failure too; otherwise the key would block any later task for this picture.
    running.remove(key);
    QPixmap cached;
    // QPixmap belongs to the GUI thread, which is why the task delivers a QImage and the
    // conversion happens here.
    if (!image.isNull() && !QPixmapCache::find(key, &cached))
        QPixmapCache::insert(key, QPixmap::fromImage(image));
}

void PraiseRankingTableDelegate::createImageScaledTask(const QString &path) const
{
    // paint() is const, yet the completion handler must call a non-const slot. The delegate is
    // also the receiver, so the captured pointer is not used after its destruction.
    auto *self = const_cast<PraiseRankingTableDelegate *>(this);
    scaleAvatar(path, m_scaling, this,
                [self](QImage image, QString key) { self->onImageTaskDone(image, key); });
}

void PraiseRankingTableDelegate::onImageTaskDone(QImage image, QString key)
{
    cacheAvatar(image, key, m_scaling);
    // Needed after a failure as well, since the blank cell then has to be painted with the default
    // avatar.
    repaintAvatars();
}

void PraiseRankingTableDelegate::repaintAvatars()
{
    // With no rows the last index below would be row -1.
    if (!m_proxy || m_proxy->rowCount() == 0)
        return;
    // The proxy only sorts: its columns are the model's.
    const int column = PraiseRankingTableModel::AvatarColumn;
    // Sent from the proxy, whose indexes paint() receives, and for all rows, because the result
    // carries a key and not a row.
    emit m_proxy->dataChanged(m_proxy->index(0, column),
                              m_proxy->index(m_proxy->rowCount() - 1, column));
}

} // namespace LS
