#pragma once

#include "Common/QmlWidget.h"

#include <QMap>
#include <QString>

namespace LS {

class DownloadHelper;
struct GetAvailableGiftListResponse;

// Hosts the carousel of gifts; their pictures follow as they arrive.
class ScoreChooseGiftQmlView : public QmlWidget
{
    Q_OBJECT
public:
    ScoreChooseGiftQmlView(const GetAvailableGiftListResponse &resp, QWidget *parent);

    // The selected gift's id; 0 when the view's selection is not a number.
    qint64 getChoosedItemId() const;

signals:
    void selectedItemChanged(QString itemId);

private slots:
    void onDownloadImgFinished(QString filePath);

private:
    void insertItems(const GetAvailableGiftListResponse &resp);
    void startDownload(const GetAvailableGiftListResponse &resp);
    void updateImgUrl(qint64 itemId, const QString &localPath);

    DownloadHelper *m_download = nullptr;
    QMap<QString, qint64> m_pendingPictures; // local path -> gift id
};

} // namespace LS
