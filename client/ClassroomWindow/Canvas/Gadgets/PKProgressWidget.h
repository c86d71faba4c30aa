#pragma once

#include "PKKVPackage.h"
#include "PKUserInfo.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QPropertyAnimation;
class QPushButton;

namespace LS {

class PKGroupTableView;
class PKMetaSyncCmd;

// The contest's score bar: the two team buttons that open the member lists, the praise
// counts and the two bars that share the width in proportion to them.
class PKProgressWidget : public QFrame
{
    Q_OBJECT
public:
    explicit PKProgressWidget(QWidget *parent = nullptr);
    ~PKProgressWidget() override;

    // The panel's width for the screen that shows the widget's window: 596 px at
    // 1920 px wide, scaled with wider screens.
    static int scaledWidth(const QWidget *widget);
    static int scaledWidthForScreen(int screenWidth);
    // The red bar's share of `total` pixels at red : blue; the blue bar takes the rest.
    static int redBarWidth(int total, int red, int blue);

    void updateUI(const PKMetaSyncCmd &meta);
    void updateTeamMessage(int team);
    void addUserInfo(const PKKVPackage &package);
    void udpateUserPraise(const PKUserInfo &info);
    void setRedTeamScore(int score);
    void setBlueTeamScore(int score);
    void resizeProgress();

    PKGroupTableView *redTable() const;
    PKGroupTableView *blueTable() const;
    QPushButton *redButton() const { return m_redButton; }
    QPushButton *blueButton() const { return m_blueButton; }

signals:
    void clicked();

public slots:
    void onUserTableButtonClicked(int group);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *makeTeamButton(const char *objectName, const char *textId);
    QLabel *makeLabel(const char *objectName);
    PKGroupTableView *makeTable(QWidget *canvas);

    QPushButton *m_redButton;
    QPushButton *m_blueButton;
    QLabel *m_redArrow;
    QLabel *m_blueArrow;
    QLabel *m_redScoreLabel;
    QLabel *m_blueScoreLabel;
    QFrame *m_redBar;
    QFrame *m_blueBar;
    QPropertyAnimation *m_redAnimation;
    QPropertyAnimation *m_blueAnimation;
    QPointer<PKGroupTableView> m_redTable;
    QPointer<PKGroupTableView> m_blueTable;
    int m_redScore = 0;
    int m_blueScore = 0;
};

} // namespace LS
