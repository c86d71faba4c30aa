/*
 * Leaves every request for its scheme unanswered: requestStarted() does nothing.
 */
#include "H5CWSchemeHandler.h"

namespace LS {

H5CWSchemeHandler::H5CWSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void H5CWSchemeHandler::requestStarted(QWebEngineUrlRequestJob *) {}

} // namespace LS
