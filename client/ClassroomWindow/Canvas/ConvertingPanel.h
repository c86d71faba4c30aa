#pragma once

#include <QFrame>

QT_BEGIN_NAMESPACE
class QLabel;
class QMovie;
QT_END_NAMESPACE

namespace LS {

class MovieLabel;

// Laid over a courseware window while the service converts its file, or once the
// conversion failed.
class ConvertingPanel : public QFrame
{
    Q_OBJECT
public:
    enum ConvertState { Converting = 0, Failed = 2 };

    explicit ConvertingPanel(QWidget *parent);

    // Any state other than converting shows the failure.
    void SetConvertState(ConvertState state);

private:
    MovieLabel *m_iconLabel = nullptr;
    QLabel *m_tipLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QMovie *m_loading = nullptr;
};

} // namespace LS
