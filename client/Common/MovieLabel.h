#pragma once

#include <QLabel>

namespace LS {

// A label whose animated picture plays while the label is visible.
class MovieLabel : public QLabel
{
    Q_OBJECT
public:
    explicit MovieLabel(QWidget *parent = nullptr);

    void setAutoStartDisabled() { m_autoStart = false; }
    void startMovie();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool m_autoStart = true;
};

} // namespace LS
