#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

namespace LS {

// Covers the replay window while its recording downloads or the real-time library loads it.
class ReplayDownloadPanel : public QFrame
{
    Q_OBJECT
public:
    explicit ReplayDownloadPanel(QWidget *parent = nullptr);

    void SetTip(const QString &text);
    void SetProgress(int percent);

    QString Tip() const;
    int Progress() const;

private:
    QLabel *m_tip = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_progressLabel = nullptr;
};

} // namespace LS
