#pragma once

#include <QObject>
#include <QString>

namespace LS {

// Receives cloud-drive push notices.
class FileSystemNotifier : public QObject
{
    Q_OBJECT
public:
    explicit FileSystemNotifier(QObject *parent = nullptr);

public slots:
    void parseMsgData(int id, QString msgData);
};

} // namespace LS
