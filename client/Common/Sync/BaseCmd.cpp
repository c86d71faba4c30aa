#include "Common/Sync/BaseCmd.h"

#include <cstring>

namespace LS {

BaseCmd::~BaseCmd() = default;

void ChatEvent::SetMsg(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    int length = qMin(utf8.size(), kMaxMsgBytes);
    // Step back over continuation bytes so that no character is cut in two.
    if (length < utf8.size()) {
        while (length > 0 && (uchar(utf8.at(length)) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(msg, utf8.constData(), size_t(length));
    std::memset(msg + length, 0, sizeof(msg) - size_t(length));
}

QString ChatEvent::Msg() const
{
    return QString::fromUtf8(msg, int(qstrnlen(msg, sizeof(msg))));
}

} // namespace LS
