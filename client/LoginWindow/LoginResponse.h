#pragma once

#include <QString>

namespace LS {

// The user service's answer to a login.
struct LoginResponse
{
    qint32 code = -1;
    QString msg;
    quint32 uid = 0;
    QString phoneno;
    QString token;
    QString photo_url;
    QString nick_name;
    qint32 biz_role = 0;
    qint32 biz_type = 0;
    qint32 monitor = 0;
};

} // namespace LS
