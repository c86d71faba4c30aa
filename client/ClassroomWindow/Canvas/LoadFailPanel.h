#pragma once

#include <QFrame>

namespace LS {

// Laid over a courseware window whose content failed to load; offers a reload.
class LoadFailPanel : public QFrame
{
    Q_OBJECT
public:
    explicit LoadFailPanel(QWidget *parent);

    // What the panel says; the text that the content could not be loaded until set.
    void setTip(const QString &tip);

signals:
    void signal_reload();
};

} // namespace LS
