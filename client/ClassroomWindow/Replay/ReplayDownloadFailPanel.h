#pragma once

#include <QFrame>

namespace LS {

// Shown over the replay window when its recording could not be downloaded (or arrived
// damaged); the button asks for another download.
class ReplayDownloadFailPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ReplayDownloadFailPanel(QWidget *parent = nullptr);

signals:
    void signal_reload();
};

} // namespace LS
