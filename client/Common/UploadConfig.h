#pragma once

#include <QObject>

namespace LS {

class DownloadHelper;

// Fetches "upload.json", the upload library's configuration, into the bundle's
// Resources folder, where the client's and the log uploader's library read it.
class UploadConfig : public QObject
{
    Q_OBJECT
public:
    explicit UploadConfig(QObject *parent = nullptr);

    void DownloadUploadConfigFile();

    static QString localFilePath();

private:
    DownloadHelper *m_downloadHelper = nullptr;
};

} // namespace LS
