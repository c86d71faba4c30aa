/*
 * Runs courseware whose page talks to the client over a web channel. The teacher loads the plain
 * address at once; anyone else waits until the source list is known or its request has failed,
 * then loads the address that CoursewareSourceUrlMaker returns. Messages from the page come as
 * text or as JSON, and both forms end in runCommand, which closes the window or shows, pages and
 * hides the board. m_boardShown follows these commands and decides whether the toolbar fades.
 */
#include "H5OperableCourseware.h"

#include "H5CWToolbar.h"

#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/CoursewareSource/CoursewareHostConfig.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceUrlMaker.h"
#include "ClassroomWindow/CoursewareSource/WebEngineJsContext.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Global/HttpLogMask.h"

#include <IZoneFrame.h>

#include <QDebug>
#include <QJsonDocument>
#include <QWebChannel>
#include <QWebEnginePage>

#include <cmath>
#include <limits>

namespace LS {
namespace {

const QLatin1String kCommandPrefix("kwp_cw_cmd://");

} // namespace

H5OperableCourseware::H5OperableCourseware(ClassMode mode,
                                           const CoursewareInfo &info,
                                           QWidget *parent)
    : H5CWView(mode, info, parent)
{
    toolbar()->hide();

    m_context = new WebEngineJsContext(this);
    m_channel = new QWebChannel(this);
    // Registered before the channel is set on the page, so that "context" is there from the page's
    // first connection.
    m_channel->registerObject(QStringLiteral("context"), m_context);
    webView()->page()->setWebChannel(m_channel);

    // Teachers and students work in the page itself; anyone else (or a user the room
    // does not know) stays behind the overlay.
    Zontra::UserInfo self;
    if (m_zoneFrame && m_zoneFrame->get_local_user(self) == 0 &&
        (IsTeacher(self.role) || IsStudent(self.role)))
        inputOverlay()->hide();

    connect(m_context, &WebEngineJsContext::recvdMsg, this,
            &H5OperableCourseware::onCommandReceivedString);
    connect(m_context, &WebEngineJsContext::recvdJsonMsg, this,
            &H5OperableCourseware::onCommandReceived);
    connect(webView(), &QWebEngineView::loadFinished, this,
            &H5OperableCourseware::setBoardViewHidden);
    // The signal also comes after a failed load; ok is then false, IsStateReady() returns false
    // and Sync() writes nothing.
    connect(webView(), &QWebEngineView::loadFinished, this, [this](bool ok) { m_pageLoaded = ok; });
}

void H5OperableCourseware::loadCourseware()
{
    if (ZoneFrameWrapper::GetInstance()->IsSelfTeacher()) {
        H5CWView::loadCourseware();
        return;
    }
    // The token goes only to the listed sources' hosts, so the list must be known first.
    if (CoursewareSourceUrlMaker::hasListedSources()) {
        loadWithIdentity();
        return;
    }
    // A request is already under way and its answer will load the page. The QPointer turns null
    // when the object is deleted, so a call after a failed request can ask again.
    if (m_hostConfig)
        return;
    m_hostConfig = new CoursewareHostConfig(this);
    const auto answered = [this] {
        // Cuts both connections, so that one request leads to one load. The object is deleted
        // later because this code runs inside one of its own signals.
        m_hostConfig->disconnect(this);
        m_hostConfig->deleteLater();
        // Without a list (a failed request) the address gets no token.
        loadWithIdentity();
    };
    // Connected before updateConfig(), so that no answer can be missed.
    connect(m_hostConfig, &CoursewareHostConfig::configUpdated, this, answered);
    connect(m_hostConfig, &CoursewareHostConfig::configUpdateFailed, this, answered);
    m_hostConfig->updateConfig();
}

void H5OperableCourseware::loadWithIdentity()
{
    const QUrl url = CoursewareSourceUrlMaker::makeRoleCommonUrl(QUrl(m_info.cw_ori_url));
    qDebug().noquote() << "H5OperableCourseware::loadCourseware"
                       << HttpLogMask::maskUrl(url.toString());
    loadPage(url);
}

// Text that does not parse gives an empty object; its command name is empty too, so runCommand
// does nothing with it.
QJsonObject H5OperableCourseware::commandFromText(const QString &msg)
{
    QString text = msg;
    text.remove(kCommandPrefix);
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// JSON numbers are doubles: 3.0 gives 3, while 2.5, the string "3" and 3000000000 give -1. The
// range is checked before the cast because converting a double outside int's range is undefined.
// processJumpToBoard refuses -1 both as page and as count.
int H5OperableCourseware::jumpValue(const QJsonObject &command, const QString &key)
{
    const QJsonValue value = command.value(key);
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return -1;
    return int(number);
}

void H5OperableCourseware::onCommandReceivedString(const QString &msg)
{
    runCommand(commandFromText(msg));
}

void H5OperableCourseware::onCommandReceived(const QJsonValue &json)
{
    if (json.isObject())
        runCommand(json.toObject());
}

void H5OperableCourseware::runCommand(const QJsonObject &command)
{
    const QString name = command.value(QStringLiteral("command")).toString();
    if (name == QLatin1String("close")) {
        emit shouldClose(short(GetId()));
    } else if (name == QLatin1String("jump")) {
        // Each client follows its own page; a replay shows what the room recorded.
        if (m_classMode == ClassModeLive && ClassroomWindow::GetCurrentClassroom())
            processJumpToBoard(jumpValue(command, QStringLiteral("current")),
                               jumpValue(command, QStringLiteral("total")));
    } else if (name == QLatin1String("endjump")) {
        processEndJumpCommand();
    }
}

// The count matters only while the board has no pages: after a first jump with total 10, a later
// one with total 20 changes the page but leaves the board at 10.
void H5OperableCourseware::processJumpToBoard(int current, int total)
{
    LayerBoardView *layer = board();
    if (total <= 0 || current < 0 || !layer) {
        qInfo() << "[Banned In Mac: ]H5OperableCourseware::processJumpToBoard wrong jump cmd";
        return;
    }
    if (layer->isHidden())
        layer->show();
    // The count comes from the page; it sizes the board.
    if (layer->pages() <= 0)
        layer->setPages(qMin(total, kMaxPages));
    layer->setPage(current);
    // Set before the signal, so that a receiver calling toolBarShouldFaded() already gets the new
    // answer.
    m_boardShown = true;
    emit changeToolBarFaded(false);
}

void H5OperableCourseware::processEndJumpCommand()
{
    if (m_boardView)
        m_boardView->hide();
    m_boardShown = false;
    emit changeToolBarFaded(true);
}

// Runs when a load ends, so a newly loaded page starts without the board until it sends a jump.
// Unlike processEndJumpCommand, it emits no signal.
void H5OperableCourseware::setBoardViewHidden()
{
    if (!m_boardView)
        return;
    m_boardView->hide();
    m_boardShown = false;
}

bool H5OperableCourseware::toolBarShouldFaded() const
{
    return !(m_boardView && m_boardShown);
}

void H5OperableCourseware::OnBringToFront()
{
    QWebEnginePage *page = webView()->page();
    if (page && page->isAudioMuted())
        page->setAudioMuted(false);
}

void H5OperableCourseware::OnBringToBackground()
{
    if (QWebEnginePage *page = webView()->page())
        page->setAudioMuted(true);
}

// Goes past H5CWView's filter on purpose of the call: clicks and keys on the overlay send no page
// steps to this kind of page.
bool H5OperableCourseware::eventFilter(QObject *watched, QEvent *event)
{
    return QObject::eventFilter(watched, event);
}

} // namespace LS
