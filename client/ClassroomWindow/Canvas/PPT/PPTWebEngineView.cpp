/*
 * Plays a converted slide deck in a web page and keeps its position in step with the room. The
 * player's messages come in through the web channel, are parsed in OnRecvJSMsg() and leave as
 * signals, whose handlers update the page bar, the board and the current position. Moves go the
 * other way as script commands, one at a time, which are fed the progress the player reports.
 * Sync() writes the position to the room, while a position received from there runs as a move that
 * asks for no sync. Until the player has loaded, such a position is held in m_target.
 */
#include "PPTWebEngineView.h"

#include "Base/log/LogExcerpt.h"
#include "Command/PPTScriptCommand.h"
#include "CustomWebEngineView.h"
#include "PPTPackageSchemeHandler.h"
#include "PPTPlayerMessage.h"
#include "PPTWebEngineRecoveryHelper.h"
#include "PPTWebEngineSwitcher.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/LayerBoardView.h"
#include "ClassroomWindow/Canvas/Base/CoursewareCacheSolver.h"
#include "ClassroomWindow/Canvas/ConvertingPanel.h"
#include "ClassroomWindow/Canvas/DownloadStatusView.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "ClassroomWindow/CoursewareSource/WebEngineJsContext.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/WebAddress.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <IZoneFrame.h>

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace LS {

PPTWebEngineView::PPTWebEngineView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent), m_target(invalidTarget()), m_commandFactory(this)
{
    cacheSolver()->setAutoDownloadCache(true);
    Init();
}

PPTWebEngineView::~PPTWebEngineView()
{
    // The profile outlives this window. It is reached through the page, so this must come before
    // switchOut() deletes the view.
    if (m_webView)
        m_webView->page()->profile()->setUrlRequestInterceptor(nullptr);
    m_switcher->switchOut();
}

// Names no position: slide and step keep their default of -1, which isKnown() rejects, so
// ApplyInitSyncCmd() finds nothing to go to.
PPTSyncCommand PPTWebEngineView::invalidTarget()
{
    PPTSyncCommand target;
    target.cw_id = 0;
    target.cw_zorder = 0;
    return target;
}

void PPTWebEngineView::Init()
{
    m_contentFrame = new QFrame(this);
    m_contentFrame->setObjectName(QStringLiteral("PPTWebEngineViewContentFrame"));
    SetContentWidget(m_contentFrame);

    m_pageToolbar = new PageToolbarView(this);
    SetBottomBar(m_pageToolbar);

    m_contentFrame->installEventFilter(this);

    m_context = new WebEngineJsContext(this);
    m_webChannel = new QWebChannel(this);
    m_webChannel->registerObject(QStringLiteral("context"), m_context);

    // Stays hidden until OnPPTInitInfo() meets a deck without an event trigger; whether it is
    // hidden also decides takesSteps().
    m_inputOverlay = new QWidget(m_contentFrame);
    m_inputOverlay->setFocusPolicy(Qt::StrongFocus);
    m_inputOverlay->installEventFilter(this);
    m_inputOverlay->hide();

    auto *board = new LayerBoardView(m_contentFrame);
    board->setId(short(GetId()));
    board->show();
    m_boardView = board;
    // With the select tool the board takes the clicks and keys that step the deck.
    board->installEventFilter(this);
    board->viewport()->installEventFilter(this);
    connect(board, &BoardView::ready, this, &CoursewareBaseWidget::processPendingBoardCommands);

    qRegisterMetaType<PPTInitInfo>("PPTInitInfo");
    qRegisterMetaType<PPTInitInfo>();
    qRegisterMetaType<PPTProgressInfo>("PPTProgressInfo");
    qRegisterMetaType<PPTProgressInfo>();

    m_recoveryHelper = new PPTWebEngineRecoveryHelper(this);
    m_switcher = new PPTWebEngineSwitcher(this);

    connect(m_pageToolbar, &PageToolbarView::currentPageChanged, this,
            &PPTWebEngineView::OnPageChanged);
    connect(m_context, &WebEngineJsContext::recvdMsg, this, &PPTWebEngineView::OnRecvJSMsg);
    // Queued, so that the handlers run after OnRecvJSMsg() has returned. The two helpers listen to
    // signal_pptLoadingEnd directly and so hear it before OnPPTLoadingEnd() does; their delay of
    // 300 ms lets m_loaded be set first.
    const auto queued = Qt::QueuedConnection;
    connect(this, &PPTWebEngineView::signal_pptInitInfo, this, &PPTWebEngineView::OnPPTInitInfo,
            queued);
    connect(this, &PPTWebEngineView::signal_pptLoadingEnd, this, &PPTWebEngineView::OnPPTLoadingEnd,
            queued);
    connect(this, &PPTWebEngineView::signal_pptPlayingStart, this,
            &PPTWebEngineView::OnPPTPlayingStart, queued);
    connect(this, &PPTWebEngineView::signal_pptPlayingEnd, this, &PPTWebEngineView::OnPPTPlayingEnd,
            queued);
    connect(this, &PPTWebEngineView::signal_pptMediaState, this, &PPTWebEngineView::OnPPTMediaState,
            queued);
    connect(this, &PPTWebEngineView::signal_pptProgressInfo, this,
            &PPTWebEngineView::OnPPTProgressInfo, queued);
    connect(this, &PPTWebEngineView::signal_pptTriggerEvent, this,
            &PPTWebEngineView::OnPPTTriggerEvent, queued);
    connect(this, &PPTWebEngineView::signal_pptH5TriggerEvent, this,
            &PPTWebEngineView::OnPPTH5TriggerEvent, queued);

    SetOperable(m_info.operable);
}

LayerBoardView *PPTWebEngineView::board() const
{
    return static_cast<LayerBoardView *>(m_boardView);
}

// Moves of such a deck bypass the script commands: they run through activeClick() with the slide
// alone and go to the room as H5 triggers.
bool PPTWebEngineView::isZipDeck() const
{
    return m_info.cw_ori_url.endsWith(QLatin1String("zip"));
}

bool PPTWebEngineView::isSelfTeacher() const
{
    return ZoneFrameWrapper::GetInstance()->IsSelfTeacher();
}

// Returns 0 when the user is not known; HandleH5TriggerSyncCmd() then accepts only triggers
// addressed to everyone.
quint32 PPTWebEngineView::localUid() const
{
    Zontra::UserInfo user;
    if (!m_zoneFrame || m_zoneFrame->get_local_user(user) != 0)
        return 0;
    return user.uid;
}

// The page.

void PPTWebEngineView::createWebView()
{
    m_webView = new CustomWebEngineView(m_contentFrame);
    m_webView->page()->setWebChannel(m_webChannel);
    m_recoveryHelper->connectWebView(m_webView);
    connect(m_webView, &QWebEngineView::titleChanged, this, &PPTWebEngineView::OnTitleChange);
    connect(m_webView, &QWebEngineView::loadFinished, this, &PPTWebEngineView::OnLoadFinished);
    connect(m_webView, &CustomWebEngineView::signal_contexMenuEvent, this,
            &PPTWebEngineView::OnWebViewContextMenuEvent);
    // Media are also started by script, on a command from the room, when nobody has clicked in
    // this page.
    m_webView->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_webView->show();
    // The new page is stacked above its siblings, so the board has to be raised over it again.
    m_boardView->raise();
}

// Picks the source of the deck: without a converted address the converting panel is shown, with a
// package address the cache is tried, and otherwise the page comes from the network. It needs the
// page that createWebView() made, since the loading methods do nothing without one.
void PPTWebEngineView::startupWebView()
{
    if (m_info.cw_conv_url.isEmpty()) {
        if (m_convertingPanel)
            m_convertingPanel->show();
        else
            CreateConvertPanel();
        return;
    }
    if (!m_info.cw_package_url.isEmpty()) {
        tryOpenCacheFile();
        return;
    }
    loadNetworkUrl(m_info.cw_conv_url);
}

void PPTWebEngineView::destroyWebView()
{
    delete m_webView;
    m_webView = nullptr;
}

void PPTWebEngineView::loadLocalHtml(const QString &dir)
{
    const QUrl url = PPTPackageSchemeHandler::urlFor(dir, QStringLiteral("index.html"));
    // An empty URL means that the unpacked folder is gone; the deck then falls back to the
    // network.
    if (url.isEmpty()) {
        qWarning() << "slide package folder missing:" << dir;
        OnCacheMiss();
        return;
    }
    if (!m_webView)
        return;
    m_webView->load(url);
    m_webView->setEnabled(m_info.operable);
}

void PPTWebEngineView::loadNetworkUrl(const QString &url)
{
    if (!m_webView)
        return;
    // The converted address comes from a room record: only a web page is loaded.
    const QUrl address(url);
    if (!IsWebAddress(address)) {
        qWarning() << "PPTWebEngineView: not a web address, nothing loaded:" << address.scheme();
        OnLoadFinished(false);
        return;
    }
    m_webView->load(address);
}

// Fits the deck into the content frame at its own aspect ratio, centred, and gives the overlay the
// same area. A 16:9 deck in a frame of 1000 x 800 has widthForHeight = 16 * 800 / 9 = 1422, more
// than 1000, so it becomes 1000 wide and 9 * 1000 / 16 = 562 high, with its top at (800 - 562) / 2
// = 119.
void PPTWebEngineView::UpdateWebViewState()
{
    // Until the player has sent a size, or when it sends 0, 16:9 is assumed; this also keeps the
    // divisions below from dividing by zero.
    if (m_initInfo.width == 0 || m_initInfo.height == 0) {
        m_initInfo.width = 16;
        m_initInfo.height = 9;
    }
    // In 64 bits, because a size sent by the page times a frame size could overflow an int.
    const qint64 w = m_initInfo.width;
    const qint64 h = m_initInfo.height;
    const qint64 fw = m_contentFrame->width();
    const qint64 fh = m_contentFrame->height();
    const qint64 heightForWidth = h * fw / w;
    const qint64 widthForHeight = w * fh / h;
    QRect area;
    if (widthForHeight > fw)
        area = QRect(0, int((fh - heightForWidth) / 2), int(fw), int(heightForWidth));
    else if (fh < heightForWidth)
        area = QRect(int((fw - widthForHeight) / 2), 0, int(widthForHeight), int(fh));
    else
        area = QRect(0, 0, int(widthForHeight), int(heightForWidth));
    if (m_webView)
        m_webView->setGeometry(area);
    m_inputOverlay->setGeometry(area);
}

void PPTWebEngineView::runScript(const QString &script)
{
    if (m_webView)
        m_webView->page()->runJavaScript(script);
}

// Messages of the player.

void PPTWebEngineView::OnRecvJSMsg(QString msg)
{
    qInfo().noquote() << "OnRecvJSMsg=" + LogExcerpt::of(msg);
    PPTPlayerMessage message;
    if (!PPTPlayerMessage::parse(msg, &message))
        return;
    switch (message.type) {
    case PPTPlayerMessage::Init: {
        PPTInitInfo info;
        info.total_slides = message.totalSlides;
        info.width = message.width;
        info.height = message.height;
        info.total_time = message.totalTime;
        info.event_trigger = message.eventTrigger;
        info.version = message.version;
        emit signal_pptInitInfo(info);
        break;
    }
    case PPTPlayerMessage::LoadingStart:
        emit signal_pptLoadingStart();
        break;
    case PPTPlayerMessage::LoadingEnd:
        emit signal_pptLoadingEnd();
        break;
    case PPTPlayerMessage::SlideChange:
        emit signal_pptSlideChange(message.slide);
        break;
    case PPTPlayerMessage::MoveToNextAnim:
        emit signal_pptMoveToNextAnim(message.step);
        break;
    case PPTPlayerMessage::MoveToPreAnim:
        emit signal_pptMoveToPreAnim(message.step);
        break;
    case PPTPlayerMessage::ProgressChange:
        emit signal_pptProgressChange();
        break;
    case PPTPlayerMessage::PlayingStart:
        emit signal_pptPlayingStart();
        break;
    case PPTPlayerMessage::PlayingEnd:
        emit signal_pptPlayingEnd();
        break;
    case PPTPlayerMessage::SlideEnd:
        emit signal_pptSlideEnd(message.slide, message.presEnd);
        break;
    case PPTPlayerMessage::SlideOutlineLoad:
        emit signal_pptSlideOutlineLoad();
        break;
    case PPTPlayerMessage::MediaState:
        emit signal_pptMediaState(message.id, message.isPlay, message.pos);
        break;
    case PPTPlayerMessage::TriggerEvent:
        emit signal_pptTriggerEvent(message.triggerId);
        break;
    case PPTPlayerMessage::ProgressInfo:
        emit signal_pptProgressInfo(message.slide, message.step, message.reportProgress);
        break;
    case PPTPlayerMessage::H5TriggerEvent:
        emit signal_pptH5TriggerEvent(message.slide, message.xpath);
        break;
    }
}

// Sets the window up for the deck the player has opened: its size, page count, script version and
// who takes the input. With event_trigger the page handles clicks itself; without it the page is
// disabled, and the overlay and the board above it take them.
void PPTWebEngineView::OnPPTInitInfo(PPTInitInfo init_info)
{
    if (!m_switcher->isSwitchInState())
        return;
    qInfo() << "OnPPTInitInfo";
    // The count comes from the page; it sizes the board, the page bar and the queries.
    init_info.total_slides = qBound(0, init_info.total_slides, kMaxSlides);
    m_initInfo = init_info;
    m_commandFactory.setVersion(init_info.version);
    m_pageToolbar->setTotalPage(init_info.total_slides);
    m_pageToolbar->setCurrentPage(1);
    board()->setPages(init_info.total_slides);
    if (init_info.event_trigger) {
        if (m_webView)
            m_webView->setEnabled(m_info.operable);
    } else {
        m_inputOverlay->show();
        m_inputOverlay->raise();
        m_boardView->show();
        m_boardView->raise();
        if (m_webView)
            m_webView->setEnabled(false);
    }
    if (m_webView) {
        // The answers come later, perhaps after the window is gone, hence the guarded pointer.
        // next() reads entry slide - 1, which counts on the answers arriving in the order asked.
        QPointer<PPTWebEngineView> self(this);
        for (int slide = 1; slide <= init_info.total_slides; ++slide) {
            m_webView->page()->runJavaScript(PPTPlayerScript::clickCount(slide),
                                             [self](const QVariant &count) {
                                                 if (self)
                                                     self->m_clickCounts.append(count.toInt());
                                             });
        }
    }
    UpdateWebViewState();
}

void PPTWebEngineView::OnPPTLoadingEnd()
{
    qInfo() << "OnPPTLoadingEnd";
    // From here on HandleSyncCmd() runs positions at once instead of storing them, and H5 triggers
    // are no longer queued.
    m_loaded = true;
    if (!m_webView)
        return;
    // Triggers that came before the load are replayed in order of arrival. The clear makes the
    // member empty for certain, which a move alone does not promise.
    const QVector<PPTH5TriggerSyncCommand> pending = std::move(m_pendingH5Triggers);
    m_pendingH5Triggers.clear();
    for (const PPTH5TriggerSyncCommand &trigger : pending) {
        runScript(PPTPlayerScript::activeClick(trigger.slide, trigger.xpath));
        m_pageToolbar->setCurrentPage(trigger.slide);
    }
}

void PPTWebEngineView::OnPPTPlayingStart()
{
    m_playing = true;
}

void PPTWebEngineView::OnPPTPlayingEnd()
{
    m_playing = false;
}

void PPTWebEngineView::OnPPTMediaState(QString id, bool is_play, double pos)
{
    qInfo().nospace() << "OnPPTMediaState, id: " << id << " is_play: " << is_play
                      << " pos: " << pos;
    SyncVideoState(id, is_play, pos);
}

void PPTWebEngineView::OnPPTTriggerEvent(int trigger_id)
{
    SyncTriggerEvent(trigger_id);
    qInfo() << "OnPPTTriggerEvent: " << trigger_id;
}

// Also called by runGotoCommand() and runCommand() for zip decks, with an empty xpath. The page
// bar follows for everybody, but only a user who may operate the deck writes the trigger to the
// room.
void PPTWebEngineView::OnPPTH5TriggerEvent(int slide, QString xpath)
{
    m_pageToolbar->setCurrentPage(slide);
    if (!m_info.operable)
        return;
    PPTH5TriggerSyncCommand trigger;
    trigger.to_uid = 0;
    trigger.xpath = xpath;
    trigger.cw_id = GetId();
    trigger.slide = slide;
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::PPTH5Trigger, &trigger);
}

// Takes the player's report as the new position. While a target is being applied, reports on the
// way to it reach neither the board nor the room. With the target slide 3, step 2, a report of 3/0
// is stored but counts as on the way; 3/2 clears the target and turns the board to page 2, as its
// pages count from 0.
void PPTWebEngineView::OnPPTProgressInfo(int slide, int step, bool report_progress)
{
    qInfo() << "OnPPTProgressInfo slide:" << slide << "step:" << step
            << "report_progress:" << report_progress;
    m_pageToolbar->setCurrentPage(slide);
    if (slide != m_currentSlide || step != m_currentStep) {
        m_currentSlide = slide;
        m_currentStep = step;
        bool onTheWay = false;
        if (m_applyingTarget) {
            if (slide == m_target.slide && step == m_target.step) {
                m_applyingTarget = false;
                m_target = invalidTarget();
            } else {
                onTheWay = true;
            }
        }
        if (!onTheWay) {
            // This covers moves the player made by itself. A running command syncs in
            // onScriptCommandFinished() instead, so the positions it passes through are not
            // written.
            if (!m_currentCommand && m_info.operable && report_progress)
                Sync();
            m_pageToolbar->setCurrentPage(slide);
            board()->setPage(slide - 1);
        }
    }
    // Comes after the position was stored: if the command finishes inside this call,
    // onScriptCommandFinished() writes that position and clears m_currentCommand.
    if (m_currentCommand)
        m_currentCommand->setProgress(slide, step, report_progress);
}

// Moves.

void PPTWebEngineView::runGotoCommand(int slide, int step, bool needSync)
{
    if (!m_switcher->isSwitchInState())
        return;
    if (isZipDeck()) {
        runScript(PPTPlayerScript::activeClick(slide, QString()));
        OnPPTH5TriggerEvent(slide, QString());
        return;
    }
    makeCurrent(m_commandFactory.createGotoCommand(slide, step), needSync);
}

void PPTWebEngineView::runCommand(PPTScriptCommandFactory::CommandType type,
                                  bool needSync,
                                  int slide,
                                  int step)
{
    if (!m_switcher->isSwitchInState())
        return;
    if (isZipDeck()) {
        runScript(PPTPlayerScript::activeClick(slide, QString()));
        OnPPTH5TriggerEvent(slide, QString());
        return;
    }
    makeCurrent(m_commandFactory.createCommand(type, slide, step), needSync);
}

void PPTWebEngineView::makeCurrent(PPTScriptCommand *command, bool needSync)
{
    // A move still under way is given up: it never finishes, so it goes now.
    if (m_currentCommand) {
        // Disconnected first, so that a late finished() of the old command cannot end the new one.
        m_currentCommand->disconnect(this);
        m_currentCommand->deleteLater();
    }
    // Stored, connected and marked before run(), because a command that finished within run()
    // would need all three.
    m_currentCommand = command;
    connect(command, &PPTScriptCommand::finished, this, &PPTWebEngineView::onScriptCommandFinished);
    command->setNeedSync(needSync);
    command->run(m_webView);
}

void PPTWebEngineView::onScriptCommandFinished()
{
    if (!m_currentCommand)
        return;
    if (!m_applyingTarget && m_info.operable && m_currentCommand->needSync())
        Sync();
    qInfo() << "onScriptCommand finished" << m_currentSlide << m_currentStep;
    // The command is the sender of the signal being handled, so it must outlive this call;
    // deleteLater() frees it from the event loop.
    m_currentCommand->deleteLater();
    m_currentCommand = nullptr;
}

// Works out the next position from the click counts. Step 0 is a slide before its first click:
// with 3 clicks on slide 2, position 2/1 leads to 2/2, and 2/3 leads to 3/0. Until the count of
// the current slide has arrived, the call does nothing.
void PPTWebEngineView::next()
{
    if (m_currentSlide < 1 || m_currentSlide > m_clickCounts.size())
        return;
    const bool lastStep = m_currentStep == m_clickCounts.at(m_currentSlide - 1);
    const int slide = lastStep ? m_currentSlide + 1 : m_currentSlide;
    const int step = lastStep ? 0 : m_currentStep + 1;
    runGotoCommand(slide, step, true);
}

// The room.

PPTSyncCommand PPTWebEngineView::position() const
{
    PPTSyncCommand state;
    state.to_uid = 0;
    state.cw_id = GetId();
    state.cw_zorder = GetZOrder();
    // While a target is being applied it counts as the position, so that slides the player merely
    // passes through are not taken for it.
    state.slide = m_applyingTarget ? m_target.slide : m_currentSlide;
    state.step = m_applyingTarget ? m_target.step : m_currentStep;
    state.flag = 0;
    return state;
}

bool PPTWebEngineView::IsStateReady() const
{
    return m_loaded && PPTSyncInfo::isKnown(position());
}

void PPTWebEngineView::Sync()
{
    // An unknown position would become everyone's, and the start of this deck once echoed.
    if (!IsStateReady())
        return;
    const PPTSyncCommand state = position();
    qInfo() << "PPTSync" << state.slide << state.step;
    WriteState(state);
    m_syncInfo.setLastSendCmd(state);
}

// A known position is stored at once but run now only if the player has loaded; before that, the
// switcher finds it through lastSyncCmd() after the loading end. The base class sees the command
// in either case.
void PPTWebEngineView::HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (!cmd)
        return;
    if (auto *state = dynamic_cast<PPTSyncCommand *>(cmd.get())) {
        SetInitCmd(*state);
        ApplyInitSyncCmd();
    }
    CoursewareBaseWidget::HandleInitSyncCmd(cmd);
}

void PPTWebEngineView::HandleSyncCmd(std::shared_ptr<BaseCmd> cmd)
{
    if (!cmd)
        return;
    if (auto *state = dynamic_cast<PPTSyncCommand *>(cmd.get())) {
        // Before the load, a newer position replaces the snapshot's, so the page opens at the
        // latest place known.
        if (m_loaded)
            HandlePPTSyncCmd(state);
        else
            SetInitCmd(*state);
    }
    CoursewareBaseWidget::HandleSyncCmd(cmd);
}

void PPTWebEngineView::HandlePPTSyncCmd(PPTSyncCommand *cmd)
{
    qInfo().nospace() << "receive ppt sync msg, slide: " << cmd->slide << ", step: " << cmd->step;
    if (cmd->step == -1 || cmd->slide == -1)
        return;
    const PPTSyncCommand last = m_syncInfo.lastRecivedCmd();
    const bool same =
        PPTSyncInfo::isKnown(last) && last.slide == cmd->slide && last.step == cmd->step;
    // A position equal to the last received one starts no second move, except in a zip deck, which
    // runs each one.
    if (isZipDeck() || !same) {
        m_syncInfo.setLastRecivedCmd(*cmd);
        runGotoCommand(cmd->slide, cmd->step, false);
    }
    m_pageToolbar->setCurrentPage(cmd->slide);
}

void PPTWebEngineView::SetInitCmd(const PPTSyncCommand &cmd)
{
    // The snapshot's position stays the one to go to until a known one replaces it.
    if (!PPTSyncInfo::isKnown(cmd))
        return;
    m_target = cmd;
    m_syncInfo.setInitCmd(cmd);
}

void PPTWebEngineView::ApplyInitSyncCmd()
{
    if (!m_loaded || !PPTSyncInfo::isKnown(m_target))
        return;
    // The player opens at this position, so no change of position need follow, and
    // m_applyingTarget, once set, would hold back syncs while waiting for one.
    if (m_target.slide == 1 && m_target.step == 0)
        return;
    m_applyingTarget = true;
    runCommand(PPTScriptCommandFactory::Goto, false, m_target.slide, m_target.step);
}

// Gives up a target still being applied, so that the player's own position counts again.
void PPTWebEngineView::SetPPTSyncEnd()
{
    m_applyingTarget = false;
    m_target = invalidTarget();
}

void PPTWebEngineView::SetBoardSlide(int slide)
{
    m_pageToolbar->setCurrentPage(slide);
    board()->setPage(slide - 1);
}

bool PPTWebEngineView::CanSyncTriggerEvent()
{
    return !m_applyingTarget && isSelfTeacher();
}

void PPTWebEngineView::HandleTriggerSyncCmd(const PPTTriggerSyncCommand *cmd)
{
    if (!cmd)
        return;
    // The flag is a set of bits: 1 plays, 2 pauses, and 4 runs the trigger whose number is in
    // value. For media, value is the position in milliseconds. Pause comes before play, so a flag
    // of 3 leaves the medium playing.
    if (cmd->flag & 2) {
        SetPPTMediaState(cmd->element_id, false, cmd->value);
        m_syncInfo.setMediaCommand(*cmd);
    }
    if (cmd->flag & 1) {
        SetPPTMediaState(cmd->element_id, true, cmd->value);
        m_syncInfo.setMediaCommand(*cmd);
    }
    if (cmd->flag & 4)
        PPTTriggerEvent(cmd->value);
}

void PPTWebEngineView::HandleTriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    HandleTriggerSyncCmd(dynamic_cast<const PPTTriggerSyncCommand *>(cmd.get()));
}

void PPTWebEngineView::HandleH5TriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    HandleH5TriggerSyncCmd(dynamic_cast<const PPTH5TriggerSyncCommand *>(cmd.get()));
}

void PPTWebEngineView::HandleH5TriggerSyncCmd(const PPTH5TriggerSyncCommand *cmd)
{
    if (!cmd || !m_webView)
        return;
    if (cmd->to_uid != 0 && cmd->to_uid != localUid())
        return;
    // Kept for OnPPTLoadingEnd(), which runs them once the player is there.
    if (!m_loaded) {
        m_pendingH5Triggers.append(*cmd);
        return;
    }
    runScript(PPTPlayerScript::activeClick(cmd->slide, cmd->xpath));
    m_pageToolbar->setCurrentPage(cmd->slide);
}

void PPTWebEngineView::SetPPTMediaState(const QString &id, bool is_play, double pos)
{
    runScript(PPTPlayerScript::setMediaState(id, is_play, pos));
}

void PPTWebEngineView::PPTTriggerEvent(int trigger_id)
{
    runScript(PPTPlayerScript::runTrigger(trigger_id));
}

void PPTWebEngineView::PPTPlay()
{
    runScript(PPTPlayerScript::play());
}

void PPTWebEngineView::PPTPause()
{
    runScript(PPTPlayerScript::pause());
}

// Tells the room what a medium does. Only the teacher's client sends, and not while a target is
// being applied, so media that start in the other clients are not reported again. pos is in
// seconds and goes out in milliseconds: 12.5 becomes 12500.
void PPTWebEngineView::SyncVideoState(const QString &id, bool is_play, double pos)
{
    if (m_applyingTarget || !isSelfTeacher())
        return;
    PPTTriggerSyncCommand media;
    media.to_uid = 0;
    media.cw_id = GetId();
    media.element_id = id;
    media.flag = is_play ? 1 : 2;
    media.value = int(pos * 1000);
    m_syncInfo.setMediaCommand(media);
    ZoneFrameWrapper::GetInstance()->SendCtrlMsg(0, 0, &media);
}

void PPTWebEngineView::SyncTriggerEvent(int trigger_id)
{
    if (!m_info.operable)
        return;
    PPTTriggerSyncCommand trigger;
    trigger.to_uid = 0;
    trigger.cw_id = GetId();
    // With this flag, value carries the trigger's number and not a time.
    trigger.flag = 4;
    trigger.value = trigger_id;
    ZoneFrameWrapper::GetInstance()->SendCtrlMsg(0, 0, &trigger);
}

void PPTWebEngineView::stopMediaAndSync()
{
    const PPTTriggerSyncCommand last = m_syncInfo.lastMediaCommand();
    if (last.cw_id <= 0 || last.flag == 0 || last.element_id.isEmpty())
        return;
    qInfo() << "stopMediaAndSync";
    SetPPTMediaState(last.element_id, false, last.value);
    if (!m_applyingTarget && isSelfTeacher())
        SyncVideoState(last.element_id, false, last.value / 1000);
}

// Window hooks.

void PPTWebEngineView::SetOperable(bool operable)
{
    m_pageToolbar->setEnabled(operable);
    // Other decks keep the page disabled even for a user who may operate them, because the overlay
    // and the board take their input.
    if ((m_initInfo.event_trigger || isZipDeck()) && m_webView)
        m_webView->setEnabled(operable);
    CoursewareBaseWidget::SetOperable(operable);
}

void PPTWebEngineView::OnCWConverted(QString url)
{
    CoursewareBaseWidget::OnCWConverted(url);
    cacheSolver()->onCoursewareUpdated(&m_info);
}

void PPTWebEngineView::OnBringToFront()
{
    CoursewareBaseWidget::OnBringToFront();
    // The page is created when the window first comes to the front. While the download view is
    // shown, that is left to OpenFileOnDownloadSucceed().
    if (!m_switcher->isSwitchInState() && m_downloadStatusView->isHidden())
        m_switcher->switchIn();
}

void PPTWebEngineView::OnBringToBackground()
{
    CoursewareBaseWidget::OnBringToBackground();
    stopMediaAndSync();
}

void PPTWebEngineView::OnCacheMiss()
{
    if (!m_downloadStatusView->isHidden())
        m_downloadStatusView->hide();
    // A deck whose package cannot be had plays from the network.
    if (m_switcher->isSwitchInState() && m_webView)
        loadNetworkUrl(m_info.cw_conv_url);
}

void PPTWebEngineView::OpenFileOnDownloadSucceed(QString file_path)
{
    // The path is used as the package folder. Without a page, switchIn() creates one, and its
    // startupWebView() goes to the cache by itself.
    if (m_switcher->isSwitchInState())
        loadLocalHtml(file_path);
    else
        m_switcher->switchIn();
}

CWMetaSyncCmd PPTWebEngineView::CWMetaData() const
{
    CWMetaSyncCmd meta = CoursewareBaseWidget::CWMetaData();
    meta.cw_package_url = m_info.cw_package_url;
    return meta;
}

void PPTWebEngineView::OnTitleChange(QString) {}

void PPTWebEngineView::OnLoadFinished(bool succeed)
{
    if (succeed || !m_webView)
        return;
    // Built on the first failure and then reused, so the reload signal is connected once. A retry
    // loads the network address, even for a deck with a package.
    if (!m_loadFailPanel) {
        m_loadFailPanel = new LoadFailPanel(m_contentFrame);
        // Hidden first: a retry that fails at once shows it again.
        connect(m_loadFailPanel, &LoadFailPanel::signal_reload, this, [this] {
            m_loadFailPanel->hide();
            loadNetworkUrl(m_info.cw_conv_url);
        });
    }
    m_loadFailPanel->resize(m_contentFrame->size());
    m_loadFailPanel->show();
    m_loadFailPanel->raise();
}

// A right click in the page steps back. Nothing lies before slide 1, step 0, and below slide 1 no
// position has been reported yet.
void PPTWebEngineView::OnWebViewContextMenuEvent()
{
    if (m_currentSlide < 1 || (m_currentSlide == 1 && m_currentStep == 0))
        return;
    runCommand(PPTScriptCommandFactory::Prev, true);
}

void PPTWebEngineView::OnPageChanged(int page)
{
    // The window also sets the page bar itself to follow the player; a page that is already
    // current must not start a move.
    if (page == m_currentSlide)
        return;
    const int slide = qMin(qMax(page, 1), m_initInfo.total_slides);
    runCommand(PPTScriptCommandFactory::Goto, true, slide, 0);
}

// Input.

bool PPTWebEngineView::eventFilter(QObject *watched, QEvent *event)
{
    // The content frame is watched for its size, the overlay and the board for input. Events of
    // the overlay still go on to the base class; those of the board stop here when
    // selectToolStep() returns true.
    if (watched == m_contentFrame && event->type() == QEvent::Resize) {
        UpdateWebViewState();
        if (m_loadFailPanel)
            m_loadFailPanel->resize(m_contentFrame->size());
    } else if (watched == m_inputOverlay && takesSteps()) {
        if (event->type() == QEvent::KeyRelease)
            stepByKey(static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::MouseButtonRelease)
            stepByButton(static_cast<QMouseEvent *>(event)->button());
    } else if (m_boardView && (watched == m_boardView || watched == m_boardView->viewport()) &&
               takesSteps() && m_boardView->getAction() == BoardActionSelect) {
        if (selectToolStep(event))
            return true;
    }
    return CoursewareBaseWidget::eventFilter(watched, event);
}

namespace {

// The keys that step the deck: Enter of the keypad is none of them.
bool isNextKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Right || key == Qt::Key_Down;
}

bool isPreviousKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up;
}

} // namespace

bool PPTWebEngineView::takesSteps() const
{
    // isHidden() asks for the overlay's own state, so a hidden parent window does not change the
    // answer.
    return !m_inputOverlay->isHidden() && m_info.operable && !m_playing;
}

// Returns whether the key is a stepping key, so that the caller can keep it from the board, even
// if no step came of it.
bool PPTWebEngineView::stepByKey(int key)
{
    if (isNextKey(key))
        next();
    else if (isPreviousKey(key))
        runCommand(PPTScriptCommandFactory::Prev, true);
    return isNextKey(key) || isPreviousKey(key);
}

void PPTWebEngineView::stepByButton(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        next();
    else if (button == Qt::RightButton)
        runCommand(PPTScriptCommandFactory::Prev, true);
}

// The board lies over the overlay and, with the select tool (the tool after a picture or a
// medium was placed), takes its input. A click there that starts on nothing the board takes for
// itself (an object, a medium, a stroke it selects) while nothing is selected, and moves no
// further than a click, steps the deck as on the overlay; so do the keys while no text is edited
// (the board itself would only scroll by them).
bool PPTWebEngineView::selectToolStep(QEvent *event)
{
    BoardScene *scene = m_boardView->getScene();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPointF at = m_boardView->mapToScene(press->pos());
        // Judged at the press, because the board may change its selection before the release.
        m_blankPress = scene->selectedItems().isEmpty() && !scene->isObjectUnderSelect(at);
        m_pressAt = press->pos();
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *release = static_cast<QMouseEvent *>(event);
        // With a drag distance of 10, a press at (100, 100) released at (104, 103) has moved 7 and
        // counts as a click; released at (106, 105) it has moved 11 and does not.
        if (m_blankPress &&
            (release->pos() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            stepByButton(release->button());
        m_blankPress = false;
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (scene->focusItem())
            return false;
        // The press is swallowed without a step, so that the board does not scroll; the step comes
        // with the release.
        if (event->type() == QEvent::KeyPress)
            return isNextKey(key->key()) || isPreviousKey(key->key());
        return stepByKey(key->key());
    }
    default:
        return false;
    }
}

void PPTWebEngineView::mousePressEvent(QMouseEvent *event)
{
    CoursewareBaseWidget::mousePressEvent(event);
    // After the base focused the window: keys must reach the overlay.
    m_inputOverlay->setFocus(Qt::OtherFocusReason);
}

} // namespace LS
