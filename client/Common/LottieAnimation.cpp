/*
 * Parses a Lottie document into an rlottie animation, reads its design size once, and draws single
 * frames into new images of that size.
 */
#include "Common/LottieAnimation.h"

#include <QByteArray>
#include <QImage>

#include <rlottie.h>

namespace LS {

std::unique_ptr<LottieAnimation> LottieAnimation::fromData(const QByteArray &json)
{
    if (json.isEmpty())
        return nullptr;
    // No shared model cache: two documents must never be mistaken for each other by key.
    std::unique_ptr<rlottie::Animation> animation = rlottie::Animation::loadFromData(
        std::string(json.constData(), size_t(json.size())), std::string(), std::string(), false);
    if (!animation)
        return nullptr;
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<LottieAnimation>(new LottieAnimation(std::move(animation)));
}

LottieAnimation::LottieAnimation(std::unique_ptr<rlottie::Animation> animation)
    : m_animation(std::move(animation))
{
    size_t width = 0;
    size_t height = 0;
    m_animation->size(width, height);
    m_size = QSize(int(width), int(height));
}

// Defined here because the header only declares rlottie::Animation, and unique_ptr needs the full
// type to delete it.
LottieAnimation::~LottieAnimation() = default;

QImage LottieAnimation::render(int frame) const
{
    if (m_size.isEmpty())
        return QImage();
    QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    // rlottie draws straight into the image's memory, so the image must outlive the surface and
    // the row length must be the image's own.
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(m_size.width()),
                             size_t(m_size.height()), size_t(image.bytesPerLine()));
    m_animation->renderSync(size_t(qMax(frame, 0)), surface, false);
    return image;
}

} // namespace LS
