#pragma once

#include <QFrame>

class QPushButton;
class QTimer;

namespace LS {

class CustomLineEdit;

// A search box: a line edit with a search icon, a clear button that shows while
// there is text, and an optional delay that turns a burst of typing into one
// signal_textEdited.
class CustomEditBox : public QFrame
{
    Q_OBJECT
public:
    explicit CustomEditBox(QWidget *parent = nullptr);
    CustomEditBox(bool imeDisabled, QWidget *parent = nullptr);
    ~CustomEditBox() override;

    QString GetCurrText();
    void SetCurrText(const QString &text);
    void setEnterKeyEnabled(bool enabled) { m_enterKeyEnabled = enabled; }
    void setDelayTimerInterval(int ms);
    void setPlaceholderText(const QString &text);
    void clear();
    void setFocus();
    void setRegExpValidator(const QString &pattern);
    void setEasyMode();
    void selectAll();

signals:
    void signal_search();
    void signal_clear();
    void signal_textEdited(QString text);
    void enterKeyPressed();
    void focusIn();
    void focusOut();

public slots:
    void slotTextChanged(QString text);
    void slotTextEdited(QString text);
    void slotClearBtnClicked();
    void lineEditFocusIn();
    void lineEditFocusOut();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init(bool imeDisabled);
    void SetLineEditState(const QString &state);
    void OnDelayTimeout();

    CustomLineEdit *m_lineEdit = nullptr;
    QPushButton *m_searchBtn = nullptr;
    QPushButton *m_clearBtn = nullptr;
    bool m_enterKeyEnabled = true;
    QTimer *m_delayTimer = nullptr;
};

} // namespace LS
