/*
 * Sends slide moves to the web page as JavaScript and tells from later position reports when a
 * move is done. run() returns without a result; completion comes only through setProgress(), which
 * emits finished(). Next and previous share the base rule for that, while a jump has its own.
 */
#include "PPTScriptCommand.h"

#include "ClassroomWindow/Canvas/PPT/PPTPlayerMessage.h"

#include <QDebug>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace LS {
namespace {
void runIn(QWebEngineView *view, const QString &script)
{
    if (view && view->page())
        view->page()->runJavaScript(script);
}
} // namespace

PPTScriptCommand::PPTScriptCommand(QObject *window) : QObject(window) {}

// The position is ignored: the first report with reportProgress set ends the command.
void PPTScriptCommand::setProgress(int, int, bool reportProgress)
{
    if (reportProgress)
        emit finished();
}

PPTJumpToCommand::PPTJumpToCommand(int slide, int step, QObject *window)
    : PPTScriptCommand(window), m_slide(slide), m_step(step)
{
}

void PPTJumpToCommand::run(QWebEngineView *view)
{
    qDebug() << "PPTJumpTo" << m_slide << m_step;
    runIn(view, script());
}

// The flag is ignored here. A jump to slide 3, step 2 stays unfinished through reports of 3/0 and
// 3/1 and ends at 3/2.
void PPTJumpToCommand::setProgress(int slide, int step, bool)
{
    if (slide == m_slide && step == m_step)
        emit finished();
}

QString PPTJumpToCommand::script() const
{
    return PPTPlayerScript::gotoStep(m_slide, m_step);
}

PPTNextCommand::PPTNextCommand(QObject *window) : PPTScriptCommand(window) {}

void PPTNextCommand::run(QWebEngineView *view)
{
    runIn(view, script());
}

QString PPTNextCommand::script() const
{
    return PPTPlayerScript::next();
}

PPTPrevCommand::PPTPrevCommand(QObject *window) : PPTScriptCommand(window) {}

void PPTPrevCommand::run(QWebEngineView *view)
{
    runIn(view, script());
}

QString PPTPrevCommand::script() const
{
    return PPTPlayerScript::prev();
}

} // namespace LS
