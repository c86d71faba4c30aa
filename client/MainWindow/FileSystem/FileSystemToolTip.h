#pragma once

#include <QFrame>

class QLabel;

namespace LS {

// The pop-up beside a file whose conversion failed: why, and what commonly causes it.
class FileSystemToolTip : public QFrame
{
public:
    explicit FileSystemToolTip(QWidget *parent = nullptr);

    void setTextWithTransResult(int code, const QString &fileName);
    QString text() const;

private:
    QLabel *m_msg = nullptr;
};

} // namespace LS
