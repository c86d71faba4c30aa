#pragma once

#include "Common/MaskLayerDlg.h"

namespace LS {

// Tells the user that the service could not transcode a cloud file, and why.
class FileSystemTransStateMsgBox : public MaskLayerDlg
{
    Q_OBJECT
public:
    FileSystemTransStateMsgBox(const QString &fileName,
                               int resultCode,
                               const QString &resultMsg,
                               QWidget *parent = nullptr);

    QString fileName() const { return m_fileName; }
    QString detail() const { return m_detail; }

private:
    QString m_fileName;
    QString m_detail;
};

} // namespace LS
