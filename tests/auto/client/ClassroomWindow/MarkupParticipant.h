#pragma once

// A participant whose name is markup, for checks that text from others stays text: the
// name holds a picture that the local service's probe route would serve, so a client that
// takes it for markup asks for the probe. What it writes carries the same text as the
// names of its media and files.
//
//     MarkupParticipant pupil(m_room, m_room.roomId(), 20201, 6,
//                             Zontra::USER_CHAT | Zontra::USER_STAGE);
//     pupil.chat(QStringLiteral("老师好"));
//     ... check that the client shows pupil.name() as it is ...
//     QCOMPARE(MarkupParticipant::probeRequests(m_room), 0);

#include "ZontraTestControl.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace LS {
namespace Test {

class RoomFixture;

class MarkupParticipant
{
public:
    // Joins that room at once; leaves when destroyed.
    MarkupParticipant(
        const RoomFixture &room, uint32_t roomId, uint32_t uid, int32_t role, uint32_t state);

    // Bold text and a picture from the probe route: what a markup reader would fetch.
    static QString markupName(const RoomFixture &room);
    static QString probePath();
    // The requests that reached the probe route so far.
    static int probeRequests(const RoomFixture &room);

    QString name() const { return m_name; }
    uint32_t uid() const;
    Zontra::Test::Participant &participant() { return *m_participant; }

    int chat(const QString &text);
    // Presses the running race.
    int pressRace();
    // An audio and a video clip on a board, named like the participant, not playing.
    int addAudio(int16_t boardId, int16_t objectId, const QString &url);
    int addVideo(int16_t boardId, int16_t objectId, const QString &url);
    // A courseware window of that kind, named like the participant.
    int addCourseware(int32_t cwId, int32_t cwType, int32_t zOrder, const QString &url);

private:
    QString m_name;
    std::unique_ptr<Zontra::Test::Participant> m_participant;
};

} // namespace Test
} // namespace LS
