#pragma once

#include <QFrame>

class QHBoxLayout;
class QPushButton;

namespace LS {

class LoginEdit;

// One edit row of a login page: the line edit and a button beside it.
class LoginEditWidget : public QFrame
{
    Q_OBJECT
public:
    enum EditType {
        Account = 0,
        Password = 1,
        VerifyCode = 2,
    };

    explicit LoginEditWidget(EditType type, QWidget *parent = nullptr);

    void adjustEditType(EditType type);
    void setText(const QString &text);
    QString text() const;

    LoginEdit *lineEdit() const { return m_edit; }
    QPushButton *sideButton() const { return m_sideBtn; }

signals:
    void textChanged(const QString &text);

protected:
    LoginEdit *m_edit;
    QPushButton *m_sideBtn;
    QHBoxLayout *m_rowLayout;
};

} // namespace LS
