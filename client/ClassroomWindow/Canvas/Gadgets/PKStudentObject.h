#pragma once

#include "PKObject.h"
#include "PKUserInfo.h"

#include <QPoint>
#include <QPointer>

class QLabel;

namespace LS {

// A student's contest: besides the panel, the mark of the student's own team beside it.
class PKStudentObject : public PKObject
{
    Q_OBJECT
public:
    explicit PKStudentObject(QWidget *canvas);
    ~PKStudentObject() override;

    void moveTeamLabel(QPoint panelPos, int panelWidth);
    QLabel *teamLabel() const { return m_teamLabel; }

public slots:
    void onLocalUserInfoUpdated(LS::PKUserInfo info);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLabel> m_teamLabel;
};

} // namespace LS
