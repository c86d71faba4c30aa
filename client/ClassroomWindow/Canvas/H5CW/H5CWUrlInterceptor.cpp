/*
 * Catches page requests that carry the bridge prefix, blocks them and passes their command and
 * parameters on as a signal; other requests go through untouched.
 */
#include "H5CWUrlInterceptor.h"

#include <QMetaType>
#include <QUrl>

namespace LS {
namespace {
const QLatin1String kPrefix("kwp_bridge://");
}

H5CWUrlInterceptor::H5CWUrlInterceptor(QObject *parent) : QWebEngineUrlRequestInterceptor(parent)
{
    // Qt can carry an argument over a queued connection only if its type is registered.
    qRegisterMetaType<QMap<QString, QString>>("H5CWParameters");
}

H5CWUrlInterceptor::Match
H5CWUrlInterceptor::parse(const QString &urlText, QString *command, QMap<QString, QString> *params)
{
    const int at = urlText.indexOf(kPrefix);
    if (at < 0)
        return Match::None;
    const QString rest = urlText.mid(at + kPrefix.size());
    const int mark = rest.indexOf(QLatin1Char('?'));
    // Without a '?' the request is still stopped, but no signal follows and the outputs stay as
    // they were.
    if (mark < 0)
        return Match::Blocked;
    *command = rest.left(mark);
    params->clear();
    const QStringList parts = rest.mid(mark + 1).split(QLatin1Char('&'));
    for (const QString &part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        params->insert(part.left(eq), part.mid(eq + 1));
    }
    return Match::Command;
}

void H5CWUrlInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    QString command;
    QMap<QString, QString> params;
    const Match match = parse(info.requestUrl().toString(), &command, &params);
    if (match == Match::None)
        return;
    info.block(true);
    if (match == Match::Command)
        emit signal_urlRequestInfo(command, params);
}

} // namespace LS
