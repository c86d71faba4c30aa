#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace LS {

class CustomEditBox;

// The bar above the user list: the teacher's name, the student count, the name search and,
// for the teacher, the switch of the rotating stage.
class UserListToolBar : public QFrame
{
    Q_OBJECT

public:
    explicit UserListToolBar(QWidget *parent = nullptr);

    void SetTeacherName(const QString &name);
    void SetStudentCount(int count);
    void SetInitRotateStageState(bool on, int seconds);
    void SetIdentity(uint role);

signals:
    void signal_startRotateStage(int sec);
    void signal_stopRotateStage();
    void signal_searchTextChanged(QString text);

private slots:
    void OnRotateStageBtnClicked();

private:
    QLabel *m_teacherName = nullptr;
    CustomEditBox *m_search = nullptr;
    QLabel *m_studentCount = nullptr;
    QLabel *m_carouselLabel = nullptr;
    QPushButton *m_carouselBtn = nullptr;
};

} // namespace LS
