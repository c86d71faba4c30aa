#pragma once

#include "Http/User/UserResponse.h"

#include <QObject>
#include <QSharedPointer>
#include <QVector>

QT_BEGIN_NAMESPACE
class QJsonObject;
QT_END_NAMESPACE

namespace LS {

class HttpReply;
class HttpRequest;

// Changes the logged-in user's avatar and nick name, and looks up the public
// profiles of other users.
class AvatarSettingHttpHelper : public QObject
{
    Q_OBJECT
public:
    explicit AvatarSettingHttpHelper(QObject *parent = nullptr);

    // data is the picture; filePath, the file it came from, gives the stored name's suffix.
    void UploadAvatar(const QString &filePath, const QByteArray &data);
    void UpdateNickName(const QString &nickName);
    void fetchUserInfo(const QVector<uint32_t> &uids);

    void makeRequest(const QString &command, HttpRequest *request);
    bool handleHttpCode(const QJsonObject &object);
    void MakeHeader(HttpRequest *request);

signals:
    void signal_uploadAvatarResponse(const QSharedPointer<LS::UploadAvatarResponse> &resp,
                                     const QString &filePath);
    void signal_uploadAvatarNetError(int code, const QString &msg);
    void signal_updateNicknameResponse(const QSharedPointer<LS::UpdateNickResponse> &resp,
                                       const QString &nickName);
    void signal_updateNicknameNetError(int code, const QString &msg);
    void signal_fetchUserInfoResponse(const QSharedPointer<LS::UserInfoResponse> &resp);
    void signal_fetchUserInfoNetError(int code, const QString &msg);

private slots:
    void slotFetchUserInfoResponse(LS::HttpReply *reply);

private:
    HttpReply *Post(const QString &command, const QByteArray &body, const QString &fileKey = {});
};

} // namespace LS
