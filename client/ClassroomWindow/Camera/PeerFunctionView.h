#pragma once

#include <QHash>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QPropertyAnimation;
class QPushButton;
class QTimer;

namespace LS {

// The teacher's row of actions under a seat. It only reports which button was
// clicked; the seat turns that into room operations.
class PeerFunctionView : public QWidget
{
    Q_OBJECT

public:
    enum FunctionButtonId {
        StageButton = 1,
        MicrophoneButton = 2,
        ReportEchoButton = 3,
        AuthorizeAllButton = 4,
        AuthorizePenButton = 5,
        GivePraisingButton = 6,
        CloseAllMicrophonesButton = 7,
        OpenAllMicrophonesButton = 8,
    };

    // The popup lives in `parent` (the seat's window), not in the seat.
    PeerFunctionView(int role, QWidget *seat, QWidget *parent);

    int role() const { return m_role; }
    void setVertical(bool vertical);

    void setStageButtonState(bool on);
    void setMicrophoneButtonState(bool on);
    void setAuthorizeAllButtonState(bool on);
    void setAuthorizePenButtonState(bool on);
    void setFunctionButtonVisible(FunctionButtonId id, bool visible);

    // The button of that id, null when the role's row has none.
    QPushButton *button(FunctionButtonId id) const { return m_buttons.value(id); }

public slots:
    void show();
    // Slides the row away after a short delay, so the pointer can move from the
    // seat onto the row.
    void hide();
    void close();
    void destroyLater();

signals:
    void stageButtonClicked(bool on);
    void microphoneButtonClicked(bool on);
    void reportEchoButtonClicked();
    void authorizeAllButtonClicked(bool on);
    void authorizePenButtonClicked(bool on);
    void givePraisingButtonClicked();
    void closeAllMicrophonesButtonClicked();
    void openAllMicrophonesButtonClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setButtonState(FunctionButtonId id, bool on, const char *onKey, const char *offKey);
    void fitToRow();
    void connectButton(FunctionButtonId id, QPushButton *button);

    int m_role;
    bool m_vertical = false;
    QWidget *m_seat;
    QFrame *m_container;
    QHBoxLayout *m_row;
    QHash<int, QPushButton *> m_buttons;
    QTimer *m_hideTimer;
    QPropertyAnimation *m_showAnimation;
    QPropertyAnimation *m_hideAnimation;
};

} // namespace LS
