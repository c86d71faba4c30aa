#pragma once

#include "RoomServiceRecords.h"

#include <QObject>
#include <QSharedPointer>

#include <functional>

class QJsonObject;

namespace LS {

class HttpReply;
class HttpRequest;

// Client of the room service, which admits a user to a class's real-time room.
// Its requests carry no user headers; any HTTP status but 200 is a failure.
class QtHttpRoomService : public QObject
{
    Q_OBJECT
public:
    explicit QtHttpRoomService(QObject *parent = nullptr);

    void ConnectRoom(ConnectRoomRequest request);
    void CreateRoom(const CreateRoomRequest &request);
    void DestroyRoom(const DestroyRoomRequest &request);
    void GetRoomStatus(const RoomStatusRequest &request);

    static void mkHeader(HttpRequest &request);
    // Reads the envelope into the record; false when the body is no JSON object.
    static bool
    parseEnvelope(const QByteArray &body, RoomCommonResponse *resp, QJsonObject *object);

signals:
    void signal_connectRoomResponse(QSharedPointer<LS::ConnectRoomResponse> response,
                                    LS::CourseMode class_type);
    void signal_connectRoomNetError(int code, QString msg);
    void signal_createRoomResponse(QSharedPointer<LS::CreateRoomResponse> response);
    void signal_createRoomNetError(int code, QString msg);
    void signal_destroyRoomResponse(QSharedPointer<LS::DestroyRoomResponse> response);
    void signal_destroyRoomNetError(int code, QString msg);
    void signal_getRoomStatusResponse(QSharedPointer<LS::RoomStatusResponse> response);
    void signal_getRoomStatusNetError(int code, QString msg);

private:
    using Handler = std::function<void(HttpReply *)>;

    void post(const QString &command, const QByteArray &body, Handler handler);
};

} // namespace LS
