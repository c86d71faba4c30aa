#pragma once

#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetGlobal.h"
#include "Common/QmlWidget.h"

namespace LS {

// The teacher's control panel of the answer sheet: start, check, finish and close, and
// the students whose pages the teacher turns to.
class AnswerSheetMainView : public QmlWidget
{
    Q_OBJECT
public:
    explicit AnswerSheetMainView(QWidget *parent);

    void setPage(int page);
    void setAction(ASAction action);
    // Lists the users' names in list order.
    void setUserList(const QList<ASUser> &users);

signals:
    void userChanged(int page);
    void closeButtonClicked();
    void startButtonClicked();
    void checkButtonClicked();
    void finishButtonClicked();

private slots:
    void onDragging(int x, int y);

private:
    QObject *sceneObject(const QString &name) const;
    void connectScene(const QString &object, const char *signal, const char *member);
};

} // namespace LS
