#pragma once

#include "PKObject.h"

namespace LS {

// The teacher's contest: forms the teams, counts the praise given during it and, at the
// end, has the winning team rewarded.
class PKTeacherObject : public PKObject
{
    Q_OBJECT
public:
    explicit PKTeacherObject(QWidget *canvas);
    ~PKTeacherObject() override;

    void startupPK() override;
    void closePK() override;
    // Only the teacher's own end rewards the leaders.
    void closePKFromRoom() override;
    void onUserPraised(uint uid) override;

    // Rewards the winners, clears the contest's keys and marks it done; false (and nothing
    // sent) on a tie or in a course without scores.
    bool sendScoreCardAndSetPKUnavailable();

public slots:
    void onSendScoreCardFailed();

private:
    void endContest(bool reward);
};

} // namespace LS
