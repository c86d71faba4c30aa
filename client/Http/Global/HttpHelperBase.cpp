/*
 * Routes the outcome of a reply to the subclass and releases the reply. Transport failures are
 * left to onNetError(), so onReply() does not report them a second time.
 */
#include "HttpHelperBase.h"

#include "HttpLogMask.h"
#include "HttpReply.h"

#include <QDebug>
#include <QLoggingCategory>

namespace LS {
namespace {

bool transportFailed(const HttpReply *reply)
{
    // 42 is curl's code for a transfer aborted by a callback; a cancelled reply (42, status 0) is
    // therefore reported from onReply().
    return reply->error() != 0 && reply->error() != 42;
}

} // namespace

HttpHelperBase::HttpHelperBase(QObject *parent) : QObject(parent) {}

void HttpHelperBase::onReply(HttpReply *reply)
{
    if (!reply)
        return;
    // Spares the masking of the whole body when debug output is off.
    if (QLoggingCategory::defaultCategory()->isDebugEnabled()) {
        qDebug().noquote() << "HTTP RESPONSE (" << reply->request().routing()
                           << ") :" << HttpLogMask::maskJson(reply->resp());
    }
    if (reply->noError())
        processReply(reply);
    else if (!transportFailed(reply))
        processNetError(reply); // onNetError() has not run: the server refused the call
    reply->deleteLater();
}

void HttpHelperBase::onNetError(HttpReply *reply)
{
    if (reply && reply->hasError())
        processNetError(reply);
}

} // namespace LS
