#pragma once

#include "ClassroomWindow/Board/IBoardUploadNotifier.h"
#include "ClassroomWindow/Board/Object/Dynamic/Media/BoardAVMediaObject.h"

namespace LS {

class BoardVideoMediaWidget;

// A board video at rest: its snapshot with a play button. The owner's snapshot is taken
// from the first frame, uploaded, and shared as the icon address; others download it into
// the courseware folder.
class BoardVideoMediaObject : public BoardAVMediaObject, public IBoardUploadNotifier
{
    Q_OBJECT
public:
    explicit BoardVideoMediaObject(BoardMultimediaLayer *layer);

    QString getIcon() const { return m_iconUrl; }
    QString getSnapshotPath() const { return m_snapshotPath; }
    // An http(s) address of the icon, or a local snapshot file.
    void setIcon(const QString &icon);
    // The cache file of the icon address; empty when the address is not valid.
    QString getCacheIconPath() const;
    void downloadIconFile();
    // Puts the local snapshot in the icon's cache, so the owner never downloads it again.
    bool generateIconCache();
    void updateLocalPicture(const QString &url) override;

signals:
    void snapshotted(QString icon);

private:
    BoardVideoMediaWidget *videoWidget() const;

    QString m_snapshotPath;
    QString m_iconUrl;
};

} // namespace LS
