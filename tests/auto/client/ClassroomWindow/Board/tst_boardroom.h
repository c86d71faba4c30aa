#pragma once

#include "RoomFixture.h"

#include <QObject>
#include <QPointer>

// The board in a room: who is who, object ids from the granted blocks, strokes, erasures
// and the pointer, and board objects through the room's store, between the client under
// test and scripted participants.
class tst_BoardRoom : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void identitiesInTheRoom();
    void objectIdsStayInsideTheGrantedBlocks();

    void localStrokesReachTheRoom();
    void participantsDrawLocally();
    void heldEventsInTheRoom();
    void lateJoinerRestoresEveryStroke();
    void reconnectRestoresEveryStroke();
    void rebuildShowsTheSameBoard_data();
    void rebuildShowsTheSameBoard();
    void floodForABoardThatNeverOpens();
    void longStrokeFromAParticipant();
    void restingStrokeIsRecognised();

    void recognisedStrokesBecomeObjects();
    void localPictureIsAnnouncedAfterItsUpload();
    void cloudPicturesAndDownloadErrors();
    void pictureRemovedWhileItsUploadRuns();

    void localObjectsReachTheRoom();
    void participantsObjectsAppearLocally();
    void pictureRecordsCarryTheirSize();
    void objectIdsAndReplacedObjects();
    void zOrderGrantsInRequestOrder();
    void textRemovedWhileEdited_data();
    void textRemovedWhileEdited();
    void ownTextEchoDuringAnEdit();
    void clickInATextBeingEdited();
    void recordWhileSelectingCharacters();
    void placeGrantedDuringAnEdit();
    void recordDuringADrag_data();
    void recordDuringADrag();
    void recordWhileHeldStill_data();
    void recordWhileHeldStill();
    void otherChangesDuringADrag_data();
    void otherChangesDuringADrag();
    void lateJoinerRebuildsObjects();
    void clearDeletesTheBoardsKeys();
    void objectsAcrossTheEndOfAnIdBlock();

    void localMediaReachesTheRoom();
    void audioDownloadSwapsIn();
    void participantsMediaDrivesTheEngine();
    void playerWindowOnlyOnTheOwnersSide();
    void videoSnapshotIsUploadedAndShared();
    void mediaAddressRule_data();
    void mediaAddressRule();
    void videoIconCacheNames_data();
    void videoIconCacheNames();

private:
    // The classroom's part: live graph events, widened with the sender's uid, and the
    // room's recorded ones go to the board manager.
    void routeGraphEvents();

    LS::Test::RoomFixture m_room;
    QPointer<QObject> m_graphReceiver;
};
