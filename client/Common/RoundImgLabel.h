#pragma once

#include "ClickableLabel.h"

#include <QColor>
#include <QImage>
#include <QString>

class QPainterPath;

namespace LS {

class ImageScalingTask;

// Shows an image file as a circle or a rounded rectangle. The file is loaded and
// scaled off the GUI thread, at twice the label's size for high-density screens,
// and kept in the process-wide pixmap cache.
class RoundImgLabel : public ClickableLabel
{
    Q_OBJECT
public:
    explicit RoundImgLabel(QWidget *parent = nullptr);

    void SetImgPath(const QString &path);
    ImageScalingTask *createImageScaledTask(const QString &path, const QString &unused = QString());
    void setRound(int x, int y);
    void drawBorder(const QColor &color, int width);

    static QPixmap cutRoundImage(const QPixmap &pixmap, const QRect &rect);

private slots:
    void onScalingTaskFinished(QImage image, QString key);

private:
    QSize preparedSize() const { return size() * 2; }
    QPainterPath clipShape(const QSize &size) const;
    void paintImg(const QPixmap &pixmap);

    int m_xRadius = -1;
    int m_yRadius = -1;
    QString m_cacheKey;
    QColor m_borderColor = Qt::white;
    int m_borderWidth = 0;
};

} // namespace LS
