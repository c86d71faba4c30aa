#pragma once

#include <QTextDocumentFragment>
#include <QTextEdit>

#include <functional>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace LS {

class SensityWordUtility;

// The box in which the user writes a chat line. It turns the document into a chat text
// (plain text with emotion codes), keeps it within the length limit, refuses sends that
// come too soon or hold a forbidden word, and covers itself while the user is banned.
// Staff (teacher and assistant) may write longer lines, send more often, paste and
// break lines.
class ChatInputView : public QTextEdit
{
    Q_OBJECT
public:
    explicit ChatInputView(QWidget *parent = nullptr);
    // Waits for the word-list loader, which reads into objects this box owns.
    ~ChatInputView() override;

    void setIdentity(bool staff);
    bool isStaff() const { return m_staff; }
    void setProhibit(bool prohibit);
    void insertEmotion(int id);
    // Puts back what the last send took out of the box, when the line could not be sent.
    void restoreLastInput();

    QString buildChatMessage(const QString &html) const;
    bool pasteHtmlMessage(const QString &html);
    bool pasteTextMessage(const QString &text);
    QString buildTextChatMessage(const QString &text) const;
    QString buildEmotionChatMessage(const QString &id) const;

    SensityWordUtility *wordFilter() const { return m_wordFilter; }
    // The longest chat text in UTF-8 bytes and the shortest interval between two sends in
    // seconds for the current identity.
    int maxMessageBytes() const;
    int sendIntervalSeconds() const;

    // Replaces the clock (milliseconds since 1970) that spaces sends; empty restores the
    // system clock.
    static void setClock(const std::function<qint64()> &clock);

signals:
    void inputFast();
    void inputSent(QString message);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QVariant loadResource(int type, const QUrl &name) override;

private slots:
    void onTextChanged();

private:
    void handleSendKeyEvent();
    void handleReturnKeyEvent();
    void handlePasteKeyEvent();
    void paste(const QMimeData *data);

    bool m_staff = false;
    bool m_trimming = false;
    quint64 m_lastSendTime = 0;
    QTextDocumentFragment m_lastInput;
    QLabel *m_prohibitLabel = nullptr;
    SensityWordUtility *m_wordFilter = nullptr;
};

} // namespace LS
