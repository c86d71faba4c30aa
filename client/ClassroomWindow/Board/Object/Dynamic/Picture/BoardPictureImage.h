#pragma once

#include <QImage>
#include <QString>
#include <QTransform>

#include <memory>

namespace LS {

// The decoded picture of a board picture object, held only while the scene wants it,
// with the rotation applied after decoding.
class BoardPictureImage
{
public:
    BoardPictureImage();
    ~BoardPictureImage();
    BoardPictureImage(const BoardPictureImage &) = delete;
    BoardPictureImage &operator=(const BoardPictureImage &) = delete;

    bool isNull() const;
    int getWidth() const;
    int getHeight() const;
    QSize getSize() const;
    QRect getRect() const;
    const QImage *getImage() const { return m_image.get(); }
    QString getPath() const { return m_path; }
    QTransform getMatrix() const { return m_matrix; }

    // Creates the picture and decodes the file (with the rotation) unless it exists.
    void load();
    // Decodes the file again into an existing picture.
    bool loadImageFile();
    // Frees the picture.
    void unload();
    // Decodes the file at once when a picture exists.
    bool setPath(const QString &path);
    void setMatrix(const QTransform &matrix);

private:
    bool decode();

    QString m_path;
    QTransform m_matrix;
    std::unique_ptr<QImage> m_image;
};

} // namespace LS
