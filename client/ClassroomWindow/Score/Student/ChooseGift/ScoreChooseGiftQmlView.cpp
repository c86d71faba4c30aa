/*
 * Fills a QML view with gifts and swaps in their pictures as they become available. Each gift
 * starts with the default picture; one already on disk replaces it at once, while the others are
 * downloaded and matched to their gift through m_pendingPictures.
 */
#include "ScoreChooseGiftQmlView.h"

#include "ClassroomWindow/Score/ScorePictureSource.h"
#include "GlobalConfig.h"
#include "Http/Download/DownloadHelper.h"
#include "Http/Gadget/ScoreRecords.h"

#include <QFile>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>

namespace LS {
namespace {

const QString kDefaultPicture = QStringLiteral("../../Image/Score/default_img.png");

// Map keys and reported paths both pass through here, so that C:\pic\a.png and C:/pic/a.png count
// as the same file.
QString slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

} // namespace

ScoreChooseGiftQmlView::ScoreChooseGiftQmlView(const GetAvailableGiftListResponse &resp,
                                               QWidget *parent)
    : QmlWidget(QStringLiteral("Score/ScoreChooseGiftView.qml"), parent)
    , m_download(new DownloadHelper(this))
{
    // The gifts go in first, because startDownload may at once call updateImgUrl for a gift that
    // must already be in the view.
    insertItems(resp);
    startDownload(resp);
    if (QQuickItem *root = rootObject())
        root->setProperty("autoGLEnabled", GlobalConfig::GetInstance()->IsAutoGLEnabled());
    connectRootSignal("selectedItemChanged(QString)", "selectedItemChanged(QString)");
    connect(m_download, &DownloadHelper::signal_downloadFileSucceed, this,
            &ScoreChooseGiftQmlView::onDownloadImgFinished);
}

qint64 ScoreChooseGiftQmlView::getChoosedItemId() const
{
    QQuickItem *root = rootObject();
    return root ? root->property("gitemId").toString().toLongLong() : 0;
}

void ScoreChooseGiftQmlView::insertItems(const GetAvailableGiftListResponse &resp)
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    // Ids cross into QML as strings: a JavaScript number holds integers exactly only up to 2^53,
    // less than a qint64 can carry.
    for (const AvailableGiftInfo &gift : resp.items)
        QMetaObject::invokeMethod(
            root, "insertGift", Q_ARG(QVariant, QString::number(gift.item_id)),
            Q_ARG(QVariant, gift.item_name), Q_ARG(QVariant, kDefaultPicture));
}

void ScoreChooseGiftQmlView::startDownload(const GetAvailableGiftListResponse &resp)
{
    for (const AvailableGiftInfo &gift : resp.items) {
        const QString local = slashed(ScorePictureSource::localPath(gift.item_url));
        if (local.isEmpty())
            continue; // not a web address: the default picture stays
        if (QFile::exists(local)) {
            updateImgUrl(gift.item_id, local);
            continue;
        }
        m_pendingPictures.insert(local, gift.item_id);
        m_download->DownloadFile(gift.item_url, local);
    }
}

void ScoreChooseGiftQmlView::onDownloadImgFinished(QString filePath)
{
    const QString local = slashed(filePath);
    if (!m_pendingPictures.contains(local))
        return;
    // take() removes the entry, so a second report of the same file is ignored.
    updateImgUrl(m_pendingPictures.take(local), local);
}

void ScoreChooseGiftQmlView::updateImgUrl(qint64 itemId, const QString &localPath)
{
    if (QQuickItem *root = rootObject())
        QMetaObject::invokeMethod(root, "updateImgUrl", Q_ARG(QVariant, QString::number(itemId)),
                                  Q_ARG(QVariant, QUrl::fromLocalFile(localPath).toString()));
}

} // namespace LS
