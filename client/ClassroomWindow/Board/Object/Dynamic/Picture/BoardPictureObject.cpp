/*
 * Shows one picture whose file comes through a BoardPictureLoader, made once by whichever loading
 * method is called first. Local and cached files go straight to onLoadedPictureOk, others reach it
 * by the loader's signal; there the file is decoded and the picture is either placed in the view
 * or turned to its angle. m_size is kept in scaled units and converted where it enters or leaves.
 * Decoded pixels exist only between unsqueeze and squeeze, and isOk is false without them, so code
 * that turns the picture checks it first.
 */
#include "BoardPictureObject.h"

#include "Base/Locale.h"
#include "ClassroomWindow/Board/BoardObjectLayer.h"
#include "ClassroomWindow/Board/BoardRectangularBoundingBox.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/Object/Dynamic/Picture/BoardPictureLoader.h"

#include <QPainter>

namespace LS {

BoardPictureObject::BoardPictureObject(BoardObjectLayer *layer) : BoardStandardObject(true, layer)
{
}

bool BoardPictureObject::hasKnownSize() const
{
    return m_size.width() > 0 && m_size.height() > 0;
}

void BoardPictureObject::loadLocalPicture(const QString &path)
{
    m_localPath = path;
    m_insertedHere = true;
    // A second call changes only the stored path; the loader and the picture shown stay.
    if (m_loader)
        return;
    m_loader = new BoardPictureLoader(path, this);
    onLoadedPictureOk();
}

void BoardPictureObject::setCloudPath(const QString &url)
{
    m_cloudPath = url;
    if (m_loader)
        return;
    m_loader = new BoardPictureLoader(url, this);
    // A cached picture is finished before this method returns, without a signal.
    if (m_loader->existsCache()) {
        onLoadedPictureOk();
        return;
    }
    connect(m_loader, &BoardPictureLoader::loadedOk, this, &BoardPictureObject::onLoadedPictureOk);
    connect(m_loader, &BoardPictureLoader::loadedError, this,
            &BoardPictureObject::onLoadedPictureError);
    connect(m_loader, &BoardPictureLoader::loadedProgress, this,
            &BoardPictureObject::onLoadedPictureProgress);
    m_loader->loadFromCloud();
}

void BoardPictureObject::loadCloudPicture(const QString &url)
{
    m_insertedHere = true;
    // Announced once loaded: a record without a size would leave every other client to
    // guess it.
    m_announceWhenLoaded = !url.isEmpty();
    // Both flags must be set before this call, since a cached picture runs onLoadedPictureOk
    // inside it.
    setCloudPath(url);
}

void BoardPictureObject::updateLocalPicture(const QString &url)
{
    // From here on loadPictureFile reads the cache file instead of the local one. The object is
    // announced only if the copy into the cache succeeded.
    m_cloudPath = url;
    if (m_loader && m_loader->loadFromLocal(url))
        emit created();
}

void BoardPictureObject::setProperties(const QPointF &position, const QSizeF &size, int angle)
{
    setPos(position);
    // The scene must be told before the bounding rectangle changes, or its index keeps the old
    // one.
    prepareGeometryChange();
    m_size = transformToScaled(size);
    if (angle != m_angle) {
        m_angle = angle;
        // Without decoded pixels the angle is only stored.
        if (isOk())
            rotatePictureFile();
    }
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
}

bool BoardPictureObject::loadPictureFile()
{
    if (!m_loader)
        return false;
    // m_image.setPath returns false while no image object exists, but it keeps the path for the
    // next unsqueeze.
    const QString file =
        m_cloudPath.isEmpty() ? m_loader->getLocalFilePath() : m_loader->getCacheFilePath();
    return m_image.setPath(file);
}

bool BoardPictureObject::rotatePictureFile()
{
    // Turned from the file as it is, not from an image turned before.
    if (!m_matrix.isIdentity() && !loadPictureFile())
        return false;
    m_matrix.reset();
    if (m_angle != 0) {
        m_matrix.rotate(m_angle);
        m_image.setMatrix(m_matrix);
    } else {
        // Also clears the matrix stored in the image, so a later unsqueeze decodes the picture
        // upright.
        m_image.setMatrix(QTransform());
    }
    return true;
}

void BoardPictureObject::rotateClockwise()
{
    if (!isOk() || !isSelected())
        return;
    const int previous = m_angle;
    m_angle += 90;
    // The fourth turn comes back to the start: 270 + 90 = 360 becomes 0.
    if (m_angle > 359)
        m_angle = 0;
    if (!rotatePictureFile()) {
        m_angle = previous;
        return;
    }
    // The centre stays put while the sides swap. A 200 x 100 picture at (0, 0) has its centre at
    // (100, 50); as 100 x 200 it moves to (50, -50).
    const QPointF center = pos() + QPointF(m_size.width() / 2, m_size.height() / 2);
    prepareGeometryChange();
    m_size.transpose();
    setPos(center - QPointF(m_size.width() / 2, m_size.height() / 2));
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    adjustToolBar();
    emit modified();
}

void BoardPictureObject::calculatePictureRect()
{
    BoardView *view = getBoardView();
    if (!view)
        return;
    const QRectF visible = transformToScaled(QRectF(view->getViewportRect()));
    const qreal viewWidth = visible.width();
    const qreal viewHeight = visible.height();
    // Guards the divisions below. A 1600 x 2400 picture in an 800 x 600 view gets min(1, 0.5,
    // 0.25) = 0.25 and becomes 400 x 600.
    if (!m_image.isNull() && viewWidth > 0 && viewHeight > 0) {
        const qreal width = m_image.getWidth();
        const qreal height = m_image.getHeight();
        // Natural size when it fits; otherwise as large as fits inside the view, so a
        // tall picture never reaches past its bottom.
        const qreal scale = qMin<qreal>(1.0, qMin(viewWidth / width, viewHeight / height));
        prepareGeometryChange();
        m_size = QSizeF(width * scale, height * scale);
    }
    center();
    emit modified();
}

bool BoardPictureObject::isOk() const
{
    return !m_image.isNull();
}

QSizeF BoardPictureObject::getSize() const
{
    if (!hasKnownSize())
        return QSizeF(0, 0);
    return transformFromScaled(m_size);
}

QRectF BoardPictureObject::rect() const
{
    return hasKnownSize() ? QRectF(QPointF(0, 0), m_size) : QRectF();
}

void BoardPictureObject::draw(QPainter *painter)
{
    const QImage *image = m_image.getImage();
    if (!painter || !image || image->isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The pixels are already turned and are stretched to m_size, which is why a turn must also
    // swap its sides.
    painter->drawImage(rect(), *image);
}

void BoardPictureObject::squeeze()
{
    // The path and the matrix survive in m_image, so unsqueeze restores the same turned picture.
    m_image.unload();
    update();
}

void BoardPictureObject::unsqueeze()
{
    m_image.load();
    update();
}

BoardBoundingBox *BoardPictureObject::createBoundingBox()
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    auto *box = new BoardRectangularBoundingBox(BoardRectangularBoundingBox::Four, this);
    if (isEditable()) {
        box->setFlag(ItemIsFocusable);
        // Focus given to the frame passes to the picture.
        box->setFocusProxy(this);
        addToolButton({QStringLiteral("RotateButton"),
                       Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_ROTATE")),
                       [this] { rotateClockwise(); }});
    }
    connect(box, &BoardBoundingBox::resized, this, &BoardPictureObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardPictureObject::onBoundingBoxResizing);
    return box;
}

void BoardPictureObject::onLoadedPictureOk()
{
    // Only a picture inserted here is fitted into the view and selected; one from a record
    // stays where its owner put it, even while its record lacks a size.
    const bool place = m_insertedHere && !hasKnownSize();
    prepareGeometryChange();
    const bool loaded = loadPictureFile();
    if (loaded && place)
        calculatePictureRect();
    else if (loaded)
        rotatePictureFile();
    buildBoundingBox();
    if (!place)
        return;
    setFocus();
    setSelected(true);
    showToolBar();
    adjustToolBar();
    if (m_announceWhenLoaded && hasKnownSize()) {
        // Cleared before emitting, so the picture is announced once; while its size is unknown the
        // flag stays set.
        m_announceWhenLoaded = false;
        emit created();
    }
}

void BoardPictureObject::onLoadedPictureError() {}

void BoardPictureObject::onLoadedPictureProgress(int) {}

void BoardPictureObject::onBoundingBoxResized() {}

void BoardPictureObject::onBoundingBoxResizing()
{
    prepareGeometryChange();
    // Without a rectangular frame the cast gives null and the size stays as it was.
    if (auto *box = qobject_cast<BoardRectangularBoundingBox *>(getBoundingBox()))
        m_size = box->getRect().size();
    adjustToolBar();
}

} // namespace LS
