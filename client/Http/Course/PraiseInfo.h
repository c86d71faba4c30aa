#pragma once

#include <QtGlobal>

namespace LS {

// How often one user has been praised.
struct PraiseInfo
{
    qint32 uid = 0;
    qint32 praise = 0;
};

} // namespace LS
