#pragma once

#include "RoomFixture.h"

#include <QObject>

// Courseware windows in a room, over a stub kind: downloads from the local service, the
// watch of a conversion (direct question, polling, push notices), the meta and state
// records and their deletion as participants see them; and the courseware sources with
// the identity put into their addresses.
class tst_CoursewareRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void downloadSucceedsAndFails();
    void hostileFileNameStaysInTheFolder();

    void teacherDirectAnswerConverted();
    void publicFilePollsToTheEnd_data();
    void publicFilePollsToTheEnd();
    void teacherWaitsForPushWhileConverting();
    void studentWaitsForPush();
    void failedQuestionFallsBackToPush();

    void raiseWithoutOperatingKeepsTheRoomsState();
    void clearKeyDeletesStateAndMeta();

    void sourcesOfTheService();
    void parseResponse_data();
    void parseResponse();
    void sourceFilter();
    void addresses_data();
    void addresses();
    void roleValues_data();
    void roleValues();
    void tokenOnlyForListedHosts();
    void tokenOnlyForASourcesOrigin_data();
    void tokenOnlyForASourcesOrigin();
    void equalSourceUrls_data();
    void equalSourceUrls();

private:
    // Scripts the cloud drive's get_file to answer these conversion statuses in turn
    // (the last one repeats); a negative status is a refusal with that code.
    void scriptGetFile(const QString &path, const QList<int> &statuses);
    int getFileRequests() const;
    void pushStatus(const QString &path, int status);

    LS::Test::RoomFixture m_room;
};
