#pragma once

#include "PKKVPackage.h"
#include "PKUserInfo.h"

#include <QFrame>

class QPushButton;

namespace LS {

class PKMetaSyncCmd;
class PKProgressWidget;

// The contest panel at the top of the canvas: the score bar and, below it, the button
// that slides the bar up out of sight and back.
class PKMainWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PKMainWidget(QWidget *parent = nullptr);
    ~PKMainWidget() override;

    void updateUI(const PKMetaSyncCmd &meta);
    void updateTeamMessage(int team);
    void addUserInfo(const PKKVPackage &package);
    void udpateUserPraise(const PKUserInfo &info);
    // Slid up, with only the slide button left in view.
    bool isToggleInState() const;

    PKProgressWidget *progressWidget() const { return m_progress; }
    QPushButton *toggleButton() const { return m_toggleButton; }

signals:
    void signalOnToggleOut();
    void signalOnToggleIn();
    void clicked();

public slots:
    void onToggleBtnClicked();
    void toggleIn();
    void onToggleInFinished();
    void toggleOut();
    void onToggleOutFinished();

private:
    void slideTo(int y, void (PKMainWidget::*finished)());
    void setToggleButtonName(const QString &name);

    PKProgressWidget *m_progress;
    QPushButton *m_toggleButton;
};

} // namespace LS
