#pragma once

#include <QString>

namespace LS {

// An object whose local file is uploaded by the board's owner; the scene registers it
// under a notifier id and hands it the uploaded path.
class IBoardUploadNotifier
{
public:
    virtual ~IBoardUploadNotifier() = default;
    virtual void updateLocalPicture(const QString &path) = 0;

    int getNotifierId() const { return m_notifierId; }
    void setNotifierId(int id) { m_notifierId = id; }

protected:
    int m_notifierId = -1;
};

} // namespace LS
