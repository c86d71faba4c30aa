#pragma once

class QFrame;
class QRect;
class QWidget;

namespace LS {

// The darkening frame that mask dialogs and mask widgets lay over their parent.
namespace MaskLayerFrame {

// A hidden "MaskLayerFrame" child of `parent` covering the parent inside its
// layout margins; null without a parent, since a parentless frame would show as
// a window of its own.
QFrame *Create(QWidget *parent);

// Moves the mask to `parent` and, with one, sizes it to the parent's full size.
void Reparent(QFrame *mask, QWidget *parent);

// The mask for a box or panel moving to `parent`: the existing one reparented,
// or, when there is none yet, a new one as Create makes it.
QFrame *Attach(QFrame *mask, QWidget *parent);

} // namespace MaskLayerFrame
} // namespace LS
