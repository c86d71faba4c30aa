#pragma once

#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/IBoardUploadNotifier.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureImage.h"

#include <QSizeF>
#include <QTransform>

namespace LS {

class BoardObjectLayer;
class BoardPictureLoader;

// A picture of the object layer, inserted from a local file (announced once the file is
// uploaded) or from a cloud address (announced once loaded, with its size). It is resized
// through its frame, turned in steps of 90 degrees, and keeps its decoded image only while
// it is in view.
class BoardPictureObject : public BoardStandardObject, public IBoardUploadNotifier
{
    Q_OBJECT
public:
    explicit BoardPictureObject(BoardObjectLayer *layer);

    void loadLocalPicture(const QString &path);
    void loadCloudPicture(const QString &url);
    // The address of a received record: loaded from the cache or the cloud.
    void setCloudPath(const QString &url);
    // The local file was uploaded under this address.
    void updateLocalPicture(const QString &url) override;
    // Position in layer units; size in the view's units; angle in degrees clockwise.
    void setProperties(const QPointF &position, const QSizeF &size, int angle);

    void rotateClockwise();
    bool rotatePictureFile();
    bool loadPictureFile();
    // Fits a newly inserted picture into the view and centres it.
    void calculatePictureRect();

    bool isOk() const;
    bool isPrepared() const { return !m_cloudPath.isEmpty(); }
    // In the view's units; (0, 0) while the size is unknown.
    QSizeF getSize() const;
    int getAngle() const { return m_angle; }
    QString getCloudPath() const { return m_cloudPath; }
    QString getLocalPath() const { return m_localPath; }
    const BoardPictureImage &getImage() const { return m_image; }
    BoardPictureLoader *getLoader() const { return m_loader; }

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    void squeeze() override;
    void unsqueeze() override;
    BoardBoundingBox *createBoundingBox() override;

private slots:
    void onLoadedPictureOk();
    void onLoadedPictureError();
    void onLoadedPictureProgress(int progress);
    void onBoundingBoxResized();
    void onBoundingBoxResizing();

private:
    bool hasKnownSize() const;

    QString m_cloudPath;
    QString m_localPath;
    QSizeF m_size = QSizeF(-1, -1);
    int m_angle = 0;
    QTransform m_matrix;
    BoardPictureImage m_image;
    BoardPictureLoader *m_loader = nullptr;
    // Inserted by the local user rather than made from a record of the room.
    bool m_insertedHere = false;
    bool m_announceWhenLoaded = false;
};

} // namespace LS
