#pragma once

#include <QMovie>

namespace LS {

// One animation shared by many rows: it runs while at least one row shows it.
class FileSystemMovie : public QMovie
{
    Q_OBJECT
public:
    explicit FileSystemMovie(QObject *parent = nullptr);
    FileSystemMovie(const QString &fileName,
                    const QByteArray &format = QByteArray(),
                    QObject *parent = nullptr);

    void increaseRefCount();
    void decreaseRefCount();
    int refCount() const { return m_refCount; }

private:
    int m_refCount = 0;
};

} // namespace LS
