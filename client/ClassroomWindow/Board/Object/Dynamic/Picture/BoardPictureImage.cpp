/*
 * Keeps a path and a matrix permanently but the decoded pixels only between load and unload, so a
 * picture can be freed and later rebuilt, rotation included.
 */
#include "BoardPictureImage.h"

namespace LS {

BoardPictureImage::BoardPictureImage() = default;

BoardPictureImage::~BoardPictureImage() = default;

bool BoardPictureImage::isNull() const
{
    return !m_image || m_image->isNull();
}

int BoardPictureImage::getWidth() const
{
    return m_image ? m_image->width() : 0;
}

int BoardPictureImage::getHeight() const
{
    return m_image ? m_image->height() : 0;
}

QSize BoardPictureImage::getSize() const
{
    return m_image ? m_image->size() : QSize(-1, -1);
}

QRect BoardPictureImage::getRect() const
{
    return m_image ? m_image->rect() : QRect();
}

bool BoardPictureImage::decode()
{
    // The content decides; a file whose header misleads gets the two common formats.
    return m_image->load(m_path) || m_image->load(m_path, "jpg") || m_image->load(m_path, "png");
}

bool BoardPictureImage::loadImageFile()
{
    if (!m_image || m_path.isEmpty())
        return false;
    return decode();
}

bool BoardPictureImage::setPath(const QString &path)
{
    m_path = path;
    return loadImageFile();
}

void BoardPictureImage::load()
{
    if (m_image)
        return;
    // The object exists even if decoding fails; it is then a null image, which setPath can still
    // fill.
    m_image.reset(new QImage);
    if (m_path.isEmpty() || !decode())
        return;
    if (!m_matrix.isIdentity())
        *m_image = m_image->transformed(m_matrix, Qt::SmoothTransformation);
}

void BoardPictureImage::unload()
{
    m_image.reset();
}

// Turns the pixels as they are now, not the file: setting 90 degrees twice shows 180. Decode the
// file again before setting a new rotation.
void BoardPictureImage::setMatrix(const QTransform &matrix)
{
    m_matrix = matrix;
    if (m_image && !m_image->isNull())
        *m_image = m_image->transformed(m_matrix, Qt::SmoothTransformation);
}

} // namespace LS
