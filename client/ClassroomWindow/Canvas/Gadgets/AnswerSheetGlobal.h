#pragma once

#include <QList>
#include <QString>

namespace LS {

// One student on the answer sheet: the uid and the sheet page handed to that student.
struct ASUser
{
    qint32 id = 0;
    qint32 page = 0;
    QString name;
};

// The local user's part in the sheet.
enum ASIdentity {
    ASTeacher = 1,
    ASStudent = 2,
    ASNeither = 3, // observers, staff and students who are not on the sheet
};

enum ASAction {
    ASIdle = 0, // opened by the teacher, not yet started
    ASAnswering = 1,
    ASChecking = 2,
};

// The room's students (role 6) in ascending uid order; the k-th gets page k.
QList<ASUser> getStudentList();
int getMyUserId();
// Withdraws every participant's board and pen authorisation.
void clearAuthorization();
// Writes the student keys and the board key, then sets the room's sheet bit.
void synchronizeAnswerSheetBasis(int boardId, const QList<ASUser> &users);
void synchronizeAnswerSheetPageAndAction(int page, ASAction action);

} // namespace LS
