#pragma once

#include "CoursewareSourceInfo.h"

#include <QString>
#include <QUrl>
#include <QVector>

QT_BEGIN_NAMESPACE
class QUrlQuery;
QT_END_NAMESPACE

namespace LS {

// Puts the local user's identity (uid, token, room role) and the open class's course id
// into the query of a web address. The address is handled as text, so a query that
// follows a "#" route is found too. The token goes only to the origins (scheme, host and
// port) of the listed courseware sources; any other address loses a token item it carries.
class CoursewareSourceUrlMaker
{
public:
    // "uid", "token" and "role".
    static QUrl makeRoleCommonUrl(QUrl url);
    // "uid", "token", "role" and "courseid".
    static QUrl makeSourceCommonUrl(QUrl url);
    static QUrl removeTokenParameter(QUrl url);
    static QUrl removeParameterDirectly(const QUrl &url, const QString &key);
    // Equal once both have lost their token.
    static bool isEqualSourceUrl(const QUrl &a, const QUrl &b);

    // Each removes the key's first item, then appends the local value when there is one.
    static void setUIDParameter(QUrlQuery &query);
    // Only for an address at a listed source's origin; otherwise the item is only removed.
    static void setTokenParameter(QUrlQuery &query, const QUrl &address);
    static void setRoleParameter(QUrlQuery &query);
    static void setCourseIdParameter(QUrlQuery &query);

    // The sources of the last answer of the source configuration, kept for the process.
    static void setListedSources(const QVector<CoursewareSourceInfo> &sources);
    // Whether the address has the scheme, host and port of a listed source.
    static bool isListedSourceHost(const QUrl &address);
    // Whether an answer of the source configuration has been kept (it may list nothing).
    static bool hasListedSources();

private:
    static QUrl makeRoleCommonUrlDirectly(const QUrl &url);
    static QUrl makeSourceCommonUrlDirectly(const QUrl &url);
    static QUrl makeCommonUrl(const QUrl &url, bool withCourseId);
};

} // namespace LS
