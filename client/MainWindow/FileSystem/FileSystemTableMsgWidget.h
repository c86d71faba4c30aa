#pragma once

#include <QFrame>

class QLabel;

namespace LS {

// Stands in for the rows of the file table when a folder is empty or could not be
// listed.
class FileSystemTableMsgWidget : public QFrame
{
    Q_OBJECT
public:
    explicit FileSystemTableMsgWidget(QWidget *parent = nullptr);

    void showEmptyMsg();
    void showNetErrorMsg();

    QLabel *iconLabel() const { return m_icon; }
    QLabel *msgLabel() const { return m_msg; }

private:
    void setMsg(const char *iconName, const char *textId);

    QLabel *m_icon = nullptr;
    QLabel *m_msg = nullptr;
};

} // namespace LS
