#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace LS {

// The common reaction to a failed service call: a toast with the error text, or,
// for codes that end the login while no class is open, a logout of the main window.
class HttpErrorHandler
{
public:
    static void handleError(int code, QWidget *widget, QString message);
    static bool isFatal(int code);
    static void handleFatalError(int code, QWidget *widget);
    static void showErrorToast(int code, QWidget *widget);
    static void showCustomErrorMsg(const QString &message, QWidget *widget);

    static void registerHandlerWindow(QWidget *window);
    static void unregister(QWidget *window);
};

} // namespace LS
