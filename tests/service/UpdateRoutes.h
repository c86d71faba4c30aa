#pragma once

#include <QByteArray>
#include <QString>

namespace LS {
namespace Test {

class LocalService;

// The update information that the client's update check and the updater fetch below
// "/update/client/classroom-mac/". The file of that name in updateDir answers when there
// is one; otherwise the answer names the client's own version and no patch, so a check
// finds no update. With demoFrom set, the service offers instead an update from that
// version to nextDemoVersion(demoFrom): one patch that writes the new version into the
// bundle's version file.
void registerUpdateRoutes(LocalService &service,
                          const QString &updateDir = QString(),
                          const QString &demoFrom = QString());

// The version a demo update leads to: the last number one higher, or ".1" added to a
// version that does not end in a number.
QString nextDemoVersion(const QString &version);

// A zip archive of one file, stored without compression.
QByteArray storedZip(const QString &name, const QByteArray &content);

} // namespace Test
} // namespace LS
