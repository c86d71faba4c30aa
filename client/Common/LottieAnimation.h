#pragma once

#include <QSize>

#include <memory>

class QByteArray;
class QImage;

namespace rlottie {
class Animation;
}

namespace LS {

// The one place that talks to rlottie: parses a Lottie document once and rasterises its frames.
class LottieAnimation
{
public:
    // Null when the document cannot be parsed.
    static std::unique_ptr<LottieAnimation> fromData(const QByteArray &json);
    ~LottieAnimation();

    QSize size() const { return m_size; }
    // frame counts from the animation's first frame; the image has the design size, premultiplied
    // ARGB32. Not thread-safe: one thread renders a given animation.
    QImage render(int frame) const;

private:
    explicit LottieAnimation(std::unique_ptr<rlottie::Animation> animation);

    std::unique_ptr<rlottie::Animation> m_animation;
    QSize m_size;
};

} // namespace LS
