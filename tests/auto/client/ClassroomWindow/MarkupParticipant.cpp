/*
 * Acts as a classroom member whose display name is HTML, so a test can tell whether a client shows
 * the name as text or renders it. The name is built once from the room's service address, used to
 * join, then reused as the title of each media clip and courseware window written. A client that
 * renders it requests the probe picture, and the service's request log gives the count.
 */
#include "MarkupParticipant.h"

#include "RoomFixture.h"

#include "Common/Sync/BaseCmd.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "LocalService.h"

namespace LS {
namespace Test {

namespace {

std::string json(const BaseCmd &cmd)
{
    return ConvertSyncCmdToJson(&cmd).toStdString();
}

// Record may be either media event type, since both have these fields; cw_id carries the board's
// id.
template<typename Record>
Record mediaRecord(
    uint32_t creator, int16_t boardId, int16_t objectId, const QString &name, const QString &url)
{
    Record record;
    record.cw_id = boardId;
    record.object_id = objectId;
    record.creator_id = qint32(creator);
    record.z = 11;
    record.pos_x = 2000;
    record.pos_y = 1000;
    record.time = 180;
    record.name = name;
    record.url = url;
    return record;
}

} // namespace

// m_name must stay declared before m_participant, because the join reads it during initialization.
MarkupParticipant::MarkupParticipant(
    const RoomFixture &room, uint32_t roomId, uint32_t uid, int32_t role, uint32_t state)
    : m_name(markupName(room))
    , m_participant(std::make_unique<Zontra::Test::Participant>(
          roomId, uid, role, m_name.toStdString(), state))
{
}

QString MarkupParticipant::probePath()
{
    return QStringLiteral("/probe/name.png");
}

QString MarkupParticipant::markupName(const RoomFixture &room)
{
    // The base URL already ends in a slash, so mid(1) drops the path's own: "/probe/name.png" is
    // appended as "probe/name.png".
    return QStringLiteral("<b>小明</b><img src=\"%1\">").arg(room.baseUrl() + probePath().mid(1));
}

int MarkupParticipant::probeRequests(const RoomFixture &room)
{
    int count = 0;
    // Only an exact path match counts, and clearing the service's log restarts the count.
    for (const RecordedRequest &request : room.service()->requests())
        count += request.path == probePath() ? 1 : 0;
    return count;
}

uint32_t MarkupParticipant::uid() const
{
    return m_participant->uid();
}

int MarkupParticipant::chat(const QString &text)
{
    ChatEvent event;
    event.uid = qint32(uid());
    event.SetMsg(text);
    return m_participant->sendChat(0, json(event));
}

int MarkupParticipant::pressRace()
{
    RaceGadgetStartCmd press;
    press.uid = qint32(uid());
    press.student = 1;
    return RoomFixture::sendControl(*m_participant, 0, press);
}

int MarkupParticipant::addAudio(int16_t boardId, int16_t objectId, const QString &url)
{
    // The key comes from objectId alone, so audio and video with the same id share one key, even
    // across boards.
    return m_participant->kvSet(
        SyncKeySpace::BoardObjectKey(objectId),
        json(mediaRecord<BoardAudioSyncEvent>(uid(), boardId, objectId, m_name, url)));
}

int MarkupParticipant::addVideo(int16_t boardId, int16_t objectId, const QString &url)
{
    return m_participant->kvSet(
        SyncKeySpace::BoardObjectKey(objectId),
        json(mediaRecord<BoardVideoSyncEvent>(uid(), boardId, objectId, m_name, url)));
}

int MarkupParticipant::addCourseware(int32_t cwId,
                                     int32_t cwType,
                                     int32_t zOrder,
                                     const QString &url)
{
    // The helper takes zOrder before cwType, the reverse of this method; both are int32_t, so a
    // swap would still compile.
    return RoomFixture::writeCoursewareMeta(*m_participant, cwId, zOrder, cwType, m_name, url);
}

} // namespace Test
} // namespace LS
