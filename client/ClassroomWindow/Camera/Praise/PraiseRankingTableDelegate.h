#pragma once

#include <QImage>
#include <QSet>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractProxyModel;

namespace LS {

// Paints the ranking's medals and round avatars. Avatars are scaled on the thread pool
// and drawn from the pixmap cache once ready.
class PraiseRankingTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    PraiseRankingTableDelegate(QAbstractProxyModel *proxy, QObject *parent);

    void paint(QPainter *painter,
               const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The medal of the first three ranks; empty for the others.
    static QString getImgPathByRole(int rank);

    // The picture an avatar cell shows: the downloaded file when it is there and loads,
    // else the default avatar.
    static QString avatarPath(const QVariant &localFile);
    // The avatar of that file scaled and cut round, from the pixmap cache; null while it
    // has not been scaled yet.
    static QPixmap cachedRoundAvatar(const QString &path);
    static const int kAvatarSide = 34;
    // Scales the file on the thread pool unless that runs already (`running` holds the
    // cache keys under way). `done` runs queued on the receiver's thread with the picture
    // and its cache key; the picture is null when the file did not load.
    static void scaleAvatar(const QString &path,
                            QSet<QString> &running,
                            const QObject *receiver,
                            const std::function<void(QImage, QString)> &done);
    // Puts a finished picture into the pixmap cache (unless there) and forgets its task.
    static void cacheAvatar(const QImage &image, const QString &key, QSet<QString> &running);

    void createImageScaledTask(const QString &path) const;

private slots:
    void onImageTaskDone(QImage image, QString key);

private:
    void repaintAvatars();

    QAbstractProxyModel *m_proxy;
    mutable QSet<QString> m_scaling; // cache keys of the tasks running
};

} // namespace LS
