#include "Common/SimpleLottieView.h"

namespace LS {

SimpleLottieView::SimpleLottieView(const QString &source, QWidget *parent) : LottieView(parent)
{
    // Set directly: the values 16 and 32 are carried along, and PlayOnce's rule is not wanted.
    m_flags = QFlags<LottieFlag>(QFlag(AutoPlay | FixedSize | 16 | 32));
    setSource(source);
}

} // namespace LS
