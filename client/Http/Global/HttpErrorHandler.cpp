/*
 * Answers a failed call with a toast or a logout. handleError() first settles the window, with the
 * registered one standing in for a null widget, and then the reaction: a fatal code outside a room
 * goes to the main window's doLogout(), while other cases show the caller's message or, if that is
 * empty, the text of the code. The registered window is static state shared by these calls.
 */
#include "HttpErrorHandler.h"

#include "HttpErrorCode.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "MainWindow/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace LS {
namespace {

constexpr int kToastMs = 3000;

// The registered window (the main window); a guarded pointer, so a window that
// goes away without unregistering leaves no dangling registration.
QPointer<QWidget> &handlerWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void HttpErrorHandler::handleError(int code, QWidget *widget, QString message)
{
    if (!widget)
        widget = handlerWindow();
    if (!widget)
        return;
    // In a room a fatal code such as 3 falls through to the toast below.
    if (isFatal(code) && !ClassroomWindow::IsInRoom()) {
        handleFatalError(code, widget);
        return;
    }
    if (!message.isEmpty())
        showCustomErrorMsg(message, widget);
    else
        showErrorToast(code, widget);
}

bool HttpErrorHandler::isFatal(int code)
{
    return code == 2 || code == 3 || code == 4 || code == 7 || code == 56;
}

void HttpErrorHandler::handleFatalError(int code, QWidget *widget)
{
    QWidget *target = handlerWindow();
    if (!target && widget)
        target = widget->window();
    // The cast gives null for a missing target as well as for another window class, so one check
    // covers both.
    auto *mainWindow = qobject_cast<MainWindow *>(target);
    if (!mainWindow)
        return;
    mainWindow->doLogout(HttpErrorCode::GetErrorCodeDetail(code, QString()));
}

void HttpErrorHandler::showErrorToast(int code, QWidget *widget)
{
    ToastWidget::Display(widget, HttpErrorCode::GetErrorCodeDetail(code, QString()), kToastMs);
}

void HttpErrorHandler::showCustomErrorMsg(const QString &message, QWidget *widget)
{
    ToastWidget::Display(widget, message, kToastMs);
}

void HttpErrorHandler::registerHandlerWindow(QWidget *window)
{
    if (window)
        handlerWindow() = window;
}

void HttpErrorHandler::unregister(QWidget *window)
{
    // Only the window now registered can clear the entry, so an older window that leaves late does
    // not remove its successor.
    if (handlerWindow() == window)
        handlerWindow() = nullptr;
}

} // namespace LS
