#pragma once

#include <QByteArray>

namespace LS {

// What the Lottie render thread needs to know of an animation it prepares frames for.
class ILottie
{
public:
    virtual ~ILottie() = default;

    virtual int getEndFrame() const = 0; // inclusive
    virtual int getStartFrame() const = 0;
    virtual QByteArray getSourceContent() const = 0;
};

} // namespace LS
