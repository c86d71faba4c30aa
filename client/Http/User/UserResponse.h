#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace LS {

// The user service's answers to profile changes and look-ups.
struct UploadAvatarResponse
{
    qint32 code = -1;
    QString msg;
    QString detail; // the user text for code and msg
    QString url;    // where the stored picture is served
};

struct UpdateNickResponse
{
    qint32 code = -1;
    QString msg;
    QString detail;
};

struct UserProfileInfo
{
    qint32 uid = 0;
    QString photo_url;
    QString nick_name;
};

struct UserInfoResponse
{
    qint32 code = -1;
    QVector<UserProfileInfo> infos; // in reply order
};

} // namespace LS

Q_DECLARE_METATYPE(QSharedPointer<LS::UploadAvatarResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::UpdateNickResponse>)
Q_DECLARE_METATYPE(QSharedPointer<LS::UserInfoResponse>)
