/*
 * Rewrites the query of courseware page addresses to carry the user's uid, token and role and, if
 * wanted, the course id. makeCommonUrl splits the address, lets each setter replace or drop its
 * own item, and joins the parts again. The token also depends on the origins that setListedSources
 * stores for the whole process; before its first call no address is given one.
 */
#include "CoursewareSourceUrlMaker.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "UserConfig.h"

#include <QUrlQuery>

namespace LS {
namespace {

const QString kUid = QStringLiteral("uid");
const QString kToken = QStringLiteral("token");
const QString kQueryRole = QStringLiteral("role");
const QString kCourseId = QStringLiteral("courseid");

// Where a page lives: the token may go to an address only when all three are a listed
// source's, so the same host reached without TLS on the TLS port gets nothing.
struct Origin
{
    QString scheme;
    QString host;
    int port = -1;

    bool operator==(const Origin &other) const
    {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

// Origins of the listed sources' pages.
QVector<Origin> &listedOrigins()
{
    static QVector<Origin> origins;
    return origins;
}

// Tells a list that arrived empty from one that has not arrived yet.
bool &listKnown()
{
    static bool known = false;
    return known;
}

// Fills in the default port, so an https address without a port equals the same one with 443
// written out. Scheme and host are lowered because their case carries no meaning.
Origin originOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || scheme == QLatin1String("wss");
    return {scheme, url.host().toLower(), url.port(secure ? 443 : 80)};
}

// An item found under the key is taken out whatever `has` says; the new one goes to the end, so
// the order of the query may change.
void replaceItem(QUrlQuery &query, const QString &key, bool has, const QString &value)
{
    if (query.hasQueryItem(key))
        query.removeQueryItem(key);
    if (has)
        query.addQueryItem(key, value);
}

// The role's text for web pages; empty for roles they do not know.
QString RoleText(int role)
{
    // The texts are written out rather than derived from the enum, so renumbering RoomRole would
    // not change what the pages receive.
    switch (RoomRole(role)) {
    case RoomRole::Observer:
        return QStringLiteral("3");
    case RoomRole::Student:
        return QStringLiteral("0");
    case RoomRole::Teacher:
        return QStringLiteral("1");
    case RoomRole::Staff:
        return QStringLiteral("2");
    default:
        return QString();
    }
}

struct SplitUrl
{
    QString base;
    QUrlQuery query;
    bool hadQuery = false;
};

// Cuts at the first question mark of the text, even one behind a '#', which QUrl counts as
// fragment: "page#/list?id=7" gives the base "page#/list" and the query "id=7".
SplitUrl split(const QUrl &url)
{
    SplitUrl parts;
    const QString text = url.toString();
    const int mark = text.indexOf(QLatin1Char('?'));
    parts.hadQuery = mark >= 0;
    parts.base = parts.hadQuery ? text.left(mark) : text;
    if (parts.hadQuery)
        parts.query.setQuery(text.mid(mark + 1));
    return parts;
}

// Writes the question mark even when the query is empty.
QUrl join(const SplitUrl &parts)
{
    return QUrl(parts.base + QLatin1Char('?') + parts.query.query(), QUrl::TolerantMode);
}

} // namespace

QUrl CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl url)
{
    return makeRoleCommonUrlDirectly(url);
}

QUrl CoursewareSourceUrlMaker::makeSourceCommonUrl(QUrl url)
{
    return makeSourceCommonUrlDirectly(url);
}

QUrl CoursewareSourceUrlMaker::makeRoleCommonUrlDirectly(const QUrl &url)
{
    return makeCommonUrl(url, false);
}

QUrl CoursewareSourceUrlMaker::makeSourceCommonUrlDirectly(const QUrl &url)
{
    return makeCommonUrl(url, true);
}

QUrl CoursewareSourceUrlMaker::makeCommonUrl(const QUrl &url, bool withCourseId)
{
    SplitUrl parts = split(url);
    setUIDParameter(parts.query);
    // Takes the original address too, since its origin decides whether the token is added.
    setTokenParameter(parts.query, url);
    setRoleParameter(parts.query);
    if (withCourseId)
        setCourseIdParameter(parts.query);
    return join(parts);
}

QUrl CoursewareSourceUrlMaker::removeTokenParameter(QUrl url)
{
    // In an address with a fragment the token may stand behind the '#', where url.query() does not
    // see it, so the text is cut instead.
    if (url.hasFragment())
        return removeParameterDirectly(url, kToken);
    QUrlQuery query(url.query());
    if (query.hasQueryItem(kToken))
        query.removeQueryItem(kToken);
    url.setQuery(query);
    return url;
}

QUrl CoursewareSourceUrlMaker::removeParameterDirectly(const QUrl &url, const QString &key)
{
    SplitUrl parts = split(url);
    // Returned untouched, because join would append a question mark.
    if (!parts.hadQuery)
        return url;
    if (parts.query.hasQueryItem(key))
        parts.query.removeQueryItem(key);
    return join(parts);
}

// Pages that differ only in the token count as the same, so a renewed token makes no new page; a
// different uid or role does.
bool CoursewareSourceUrlMaker::isEqualSourceUrl(const QUrl &a, const QUrl &b)
{
    return removeTokenParameter(a) == removeTokenParameter(b);
}

void CoursewareSourceUrlMaker::setUIDParameter(QUrlQuery &query)
{
    const UserConfig *user = UserConfig::Get();
    replaceItem(query, kUid, user, user ? QString::number(user->GetUid()) : QString());
}

void CoursewareSourceUrlMaker::setTokenParameter(QUrlQuery &query, const QUrl &address)
{
    const UserConfig *user = UserConfig::Get();
    // For other addresses `trusted` is false, and replaceItem then takes out a token the address
    // brought along without adding one.
    const bool trusted = user && isListedSourceHost(address);
    replaceItem(query, kToken, trusted, trusted ? user->GetToken() : QString());
}

void CoursewareSourceUrlMaker::setRoleParameter(QUrlQuery &query)
{
    Zontra::IZoneFrame *frame = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    Zontra::UserInfo self;
    const bool known = UserConfig::Get() && frame && frame->get_local_user(self) == 0;
    // A role that RoleText does not map still adds the item, with an empty value; only an unknown
    // local user leaves it out.
    replaceItem(query, kQueryRole, known, known ? RoleText(self.role) : QString());
}

void CoursewareSourceUrlMaker::setCourseIdParameter(QUrlQuery &query)
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    replaceItem(query, kCourseId, classroom,
                classroom ? classroom->GetCourseInfo().course_id : QString());
}

// Replaces the whole list, so origins missing from the new one lose the token from then on. An
// empty list still counts as known.
void CoursewareSourceUrlMaker::setListedSources(const QVector<CoursewareSourceInfo> &sources)
{
    QVector<Origin> &origins = listedOrigins();
    origins.clear();
    listKnown() = true;
    for (const CoursewareSourceInfo &source : sources) {
        const QUrl url(source.url);
        // A source without a host has no origin to compare with and is left out.
        if (!url.host().isEmpty())
            origins << originOf(url);
    }
}

bool CoursewareSourceUrlMaker::hasListedSources()
{
    return listKnown();
}

bool CoursewareSourceUrlMaker::isListedSourceHost(const QUrl &address)
{
    return !address.host().isEmpty() && listedOrigins().contains(originOf(address));
}

} // namespace LS
