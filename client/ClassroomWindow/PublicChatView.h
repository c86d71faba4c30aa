#pragma once

#include <QFrame>
#include <QPoint>

#include <optional>

class QLabel;

namespace LS {

class ChatDisplayView;
class ChatEmotionView;
class ChatInputView;
class ChatToolbarView;

// The classroom's chat panel: the message list, the tool row and the input box. It sends
// what the box produces, shows own, received and system lines, runs the emotion picker
// and applies the personal and the room-wide ban. Embedded in the classroom window, or a
// draggable window of its own while the screen is shared.
class PublicChatView : public QFrame
{
    Q_OBJECT
public:
    explicit PublicChatView(QWidget *parent = nullptr);

    void show();
    void hide();
    // Moves the panel into `parent`, or out into a window of its own for null.
    void setParent(QWidget *parent);
    void adjustView();
    bool isStandalone() const;
    bool isProhibit() const { return m_prohibit; }
    bool isGlobalProhibit() const { return m_globalProhibit; }
    bool isStaff() const { return m_staff; }

    // A panel that only shows lines (a replay's): no input box and no tool row.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void clearMessages();

    void setIdentity(bool staff);
    void setProhibit(bool prohibit);
    void updateProhibit();
    // `force` applies the state even when it is not new (the room's first state); a
    // lifted ban then adds no line.
    void setGlobalProhibit(bool prohibit, bool force);
    // A line received from another participant.
    void insertMessage(int uid, const QString &text);
    void haveARelax();

    ChatDisplayView *displayView() const { return m_displayView; }
    ChatInputView *inputView() const { return m_inputView; }
    ChatToolbarView *toolbarView() const { return m_toolbarView; }
    ChatEmotionView *emotionView() const { return m_emotionView; }

public slots:
    void onInputFast();
    void onInputSent(QString message);
    void onToolButtonClicked(int id);
    void onProhibitButtonClicked(bool prohibit);

signals:
    void prohibitButtonClicked(bool prohibit);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void applyProhibit(bool prohibit);
    void addSystemMessage(const QString &text);
    void addProhibitMessage(bool prohibit);
    // Whether a sent line opens the mini-game; some lines only by chance.
    bool wantsRelax(const QString &message) const;

    bool m_staff = false;
    bool m_readOnly = false;
    bool m_prohibit = false;
    bool m_globalProhibit = false;
    bool m_choosingEmotion = false;
    std::optional<QPoint> m_dragOffset;
    ChatInputView *m_inputView = nullptr;
    ChatDisplayView *m_displayView = nullptr;
    ChatToolbarView *m_toolbarView = nullptr;
    ChatEmotionView *m_emotionView = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace LS
