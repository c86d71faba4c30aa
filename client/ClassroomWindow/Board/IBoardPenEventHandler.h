#pragma once

namespace LS {

class PenEvent;

// Receives smart-pen events in scene coordinates.
class IBoardPenEventHandler
{
public:
    virtual ~IBoardPenEventHandler() = default;
    virtual void handlePenEvent(const PenEvent *event) = 0;
};

} // namespace LS
