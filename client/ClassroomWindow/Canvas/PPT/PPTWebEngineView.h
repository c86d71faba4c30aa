#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "Command/PPTScriptCommandFactory.h"
#include "Command/PPTSyncInfo.h"
#include "Common/Sync/CWStateSyncCmd.h"

#include <QMetaType>
#include <QVector>

QT_BEGIN_NAMESPACE
class QFrame;
class QWebChannel;
QT_END_NAMESPACE

namespace LS {

class CustomWebEngineView;
class LayerBoardView;
class LoadFailPanel;
class PageToolbarView;
class PPTScriptCommand;
class PPTWebEngineRecoveryHelper;
class PPTWebEngineSwitcher;
class WebEngineJsContext;

// The slide-deck courseware window. The deck plays in a web player page whose messages
// arrive through "context" and which is moved by scripts; a transparent paged board lies
// over it, the page bar is its bottom bar. The page exists only once the window has been
// in front (or its package is ready); its position follows the room's state record.
class PPTWebEngineView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    struct PPTInitInfo
    {
        int total_slides = 0;
        int width = 0;
        int height = 0;
        int total_time = 0;
        bool event_trigger = false;
        int version = 0;
    };
    struct PPTProgressInfo
    {
        int slide = 0;
        int step = 0;
        bool report_progress = false;
    };
    // More slides than this from a page are taken as this many.
    static constexpr int kMaxSlides = 1000;

    PPTWebEngineView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
    ~PPTWebEngineView() override;

    int currentSlide() const { return m_currentSlide; }
    int currentStep() const { return m_currentStep; }
    bool isPlaying() const { return m_playing; }
    bool isLoaded() const { return m_loaded; }
    bool isApplyingTarget() const { return m_applyingTarget; }
    const QVector<int> &clickCounts() const { return m_clickCounts; }
    PPTInitInfo initInfo() const { return m_initInfo; }
    const PPTSyncInfo &syncInfo() const { return m_syncInfo; }
    CustomWebEngineView *webView() const { return m_webView; }
    PageToolbarView *pageToolbar() const { return m_pageToolbar; }
    LayerBoardView *board() const;
    QWidget *inputOverlay() const { return m_inputOverlay; }
    PPTWebEngineSwitcher *switcher() const { return m_switcher; }
    PPTScriptCommand *currentCommand() const { return m_currentCommand; }
    bool isZipDeck() const;

    // Used by the switcher and the recovery helper.
    void createWebView();
    void startupWebView();
    void destroyWebView();
    void UpdateWebViewState();
    void runGotoCommand(int slide, int step, bool needSync);
    void runCommand(PPTScriptCommandFactory::CommandType type,
                    bool needSync,
                    int slide = -1,
                    int step = -1);

    void loadLocalHtml(const QString &dir);
    void loadNetworkUrl(const QString &url);

    void HandlePPTSyncCmd(PPTSyncCommand *cmd);
    void HandleTriggerSyncCmd(const PPTTriggerSyncCommand *cmd);
    void HandleH5TriggerSyncCmd(const PPTH5TriggerSyncCommand *cmd);
    // The canvas's entries: records of other kinds are dropped.
    void HandleTriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd);
    void HandleH5TriggerSyncCmd(const std::shared_ptr<BaseCmd> &cmd);
    void SetPPTMediaState(const QString &id, bool is_play, double pos);
    void PPTTriggerEvent(int trigger_id);
    void SyncVideoState(const QString &id, bool is_play, double pos);
    void SyncTriggerEvent(int trigger_id);
    void stopMediaAndSync();
    void PPTPlay();
    void PPTPause();

    bool CanSyncTriggerEvent();
    void SetPPTSyncEnd();
    void SetBoardSlide(int slide);
    void SetInitCmd(const PPTSyncCommand &cmd);
    void ApplyInitSyncCmd();
    // Once the page has reported a slide and a step.
    bool IsStateReady() const override;

signals:
    void signal_pptInitInfo(LS::PPTWebEngineView::PPTInitInfo ppt_info);
    void signal_pptLoadingStart();
    void signal_pptLoadingEnd();
    void signal_pptSlideChange(int slide);
    void signal_pptMoveToNextAnim(int step);
    void signal_pptMoveToPreAnim(int step);
    void signal_pptProgressChange();
    void signal_pptPlayingStart();
    void signal_pptPlayingEnd();
    void signal_pptSlideEnd(int slide, int pres_end);
    void signal_pptSlideOutlineLoad();
    void signal_pptMediaState(QString id, bool is_play, double pos);
    void signal_pptTriggerEvent(int trigger_id);
    void signal_pptProgressInfo(int slide, int step, bool report_progress);
    void signal_pptH5TriggerEvent(int slide, const QString &xpath);

public slots:
    void SetOperable(bool operable) override;
    void HandleInitSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void HandleSyncCmd(std::shared_ptr<BaseCmd> cmd) override;
    void Sync() override;
    void OnCWConverted(QString url) override;
    void OnBringToFront() override;
    void OnBringToBackground() override;
    void OnCacheMiss() override;
    void OpenFileOnDownloadSucceed(QString file_path) override;
    CWMetaSyncCmd CWMetaData() const override;

    void onScriptCommandFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private slots:
    void OnTitleChange(QString title);
    void OnLoadFinished(bool succeed);
    void OnWebViewContextMenuEvent();
    void OnPageChanged(int page);
    void OnRecvJSMsg(QString msg);
    void OnPPTInitInfo(LS::PPTWebEngineView::PPTInitInfo init_info);
    void OnPPTLoadingEnd();
    void OnPPTPlayingStart();
    void OnPPTPlayingEnd();
    void OnPPTMediaState(QString id, bool is_play, double pos);
    void OnPPTProgressInfo(int slide, int step, bool report_progress);
    void OnPPTTriggerEvent(int trigger_id);
    void OnPPTH5TriggerEvent(int slide, QString xpath);

private:
    void Init();
    void next();
    // Whether clicks and keys step the deck (an operable overlay page between animations).
    bool takesSteps() const;
    bool stepByKey(int key);
    void stepByButton(Qt::MouseButton button);
    bool selectToolStep(QEvent *event);
    void runScript(const QString &script);
    void makeCurrent(PPTScriptCommand *command, bool needSync);
    bool isSelfTeacher() const;
    quint32 localUid() const;
    static PPTSyncCommand invalidTarget();
    // Where the deck is, or is going while it moves to the room's position.
    PPTSyncCommand position() const;

    bool m_loaded = false;
    bool m_playing = false;
    bool m_applyingTarget = false;
    CustomWebEngineView *m_webView = nullptr;
    WebEngineJsContext *m_context = nullptr;
    QWidget *m_inputOverlay = nullptr;
    QVector<int> m_clickCounts;
    PPTInitInfo m_initInfo;
    int m_currentStep = -1;
    int m_currentSlide = -1;
    PPTSyncCommand m_target;
    PageToolbarView *m_pageToolbar = nullptr;
    LoadFailPanel *m_loadFailPanel = nullptr;
    QWebChannel *m_webChannel = nullptr;
    PPTSyncInfo m_syncInfo;
    PPTScriptCommand *m_currentCommand = nullptr;
    QVector<PPTH5TriggerSyncCommand> m_pendingH5Triggers;
    PPTWebEngineRecoveryHelper *m_recoveryHelper = nullptr;
    PPTWebEngineSwitcher *m_switcher = nullptr;
    PPTScriptCommandFactory m_commandFactory;
    QFrame *m_contentFrame = nullptr;
    // A press on the board with the select tool that may end as a step.
    QPoint m_pressAt;
    bool m_blankPress = false;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::PPTWebEngineView::PPTInitInfo)
Q_DECLARE_METATYPE(LS::PPTWebEngineView::PPTProgressInfo)
