/*
 * Drives an update from check to result. The first show schedules CheckUpdate, which reads the
 * update-information file and passes it to StartUpdate to find the first patch newer than the
 * installed version. The update then either downloads and opens a full installer or walks the
 * patches from currentIndex, unpacking each and running its script, one download at a time. Each
 * step starts the next from a download signal, sharing updateInfo, currentIndex and m_transfer.
 * UpdateResult ends a patch run, and its button starts the client or checks again.
 */
#include "Updater.h"

#include "MyProgress.h"
#include "ZipUtility.h"

#include "Base/AppChannel.h"
#include "Base/AppIdentity.h"
#include "Base/CHttpTransfer.h"
#include "Base/FileUtility.h"
#include "Base/LocaleText.h"
#include "Base/SingleApplication.h"
#include "Base/update/UpdateDefine.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace LS {

namespace {

constexpr int kFirstCheckDelayMs = 500;
// Limit for an update script to finish; RunScript kills it after 30 seconds.
constexpr int kScriptTimeoutMs = 30000;
constexpr int kClientWatchMs = 500;
// Taken as the installed version when the version file cannot be opened.
const char kDefaultVersion[] = "2.0.2.20";

// The system's opener for a downloaded full installer.
QString PlatformOpenCommand()
{
    return QStringLiteral("xdg-open");
}

// A patch carries hidden files like any other, so its folders go with everything in them.
void RemoveTree(const QString &path)
{
    if (!QDir(path).removeRecursively())
        qWarning() << "cannot remove" << path;
}

// Accepts exactly 32 hexadecimal digits in either case; an empty text does not match.
bool IsMd5Text(const QString &text)
{
    static const QRegularExpression md5(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return md5.match(text).hasMatch();
}

} // namespace

// Prepares the paths and the form but starts no check; that waits for the first showEvent.
Updater::Updater(const UpdaterInitData &data, QWidget *parent)
    : QMainWindow(parent)
    , m_strInstallPath(data.appDir)
    , updateInfoPath(data.updateInfoPath)
    , networkManager(new QNetworkAccessManager(this))
{
    // The folder may arrive in quotes: "/opt/a/" has 9 characters with them and 7 after the cut.
    // The size test keeps a lone quote, which both starts and ends the text, from being cut.
    const QChar quote(QLatin1Char('"'));
    if (m_strInstallPath.size() >= 2 && m_strInstallPath.startsWith(quote) &&
        m_strInstallPath.endsWith(quote)) {
        m_strInstallPath = m_strInstallPath.mid(1, m_strInstallPath.size() - 2);
    }
    qDebug() << "m_strInstallPath is :" << m_strInstallPath;

    // Joined without a separator, so the folder must end with one: /opt/app/bin/ leads to
    // /opt/app/Resources/version.
    versionFile = m_strInstallPath + QStringLiteral("../Resources/version");
    baseUrl = UpdateUtility::UpdateBaseUrl();
    patchDir = UpdateUtility::UpdatePatchDir();
    if (!QDir(patchDir).exists())
        QDir().mkpath(patchDir);

    InitUI();
}

Updater::~Updater()
{
    if (!m_transfer)
        return;
    // Cancelling a download reports a failure: it must not reach a window being destroyed.
    disconnect(m_transfer, nullptr, this, nullptr);
    // Deleted here, while the network manager still exists; as a child of the window it is
    // destroyed only after this body.
    delete m_transfer;
}

void Updater::InitUI()
{
    ui.setupUi(this);
    setWindowTitle(text("IDS_APP_NAME"));
    setWindowIcon(QIcon(QStringLiteral(":/Updater/Resources/Icon/logo.ico")));
    // Replaces all window flags. Without a frame there is no title bar, hence the form's own
    // buttons and the mouse handlers for dragging.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    ui.stackedWidget->setCurrentWidget(ui.stCheckUpdate);
    ui.lbName->setText(text("IDS_APP_NAME"));
    // Overrides the height of 8 given by the form.
    ui.progressBar->setFixedHeight(4);
    ui.progressBar->setRange(0, 100);
    ui.progressBar->setValue(0);

    connect(ui.btnMin, &QPushButton::clicked, this, &Updater::OnMinBtnClicked);
    connect(ui.btnClose, &QPushButton::clicked, this, &Updater::OnCloseBtnClicked);
    connect(ui.btnNotUpdate, &QPushButton::clicked, this, &Updater::OnNotUpdateBtnClicked);
    connect(ui.btnUpdate, &QPushButton::clicked, this, &Updater::OnUpdateBtnClicked);
    connect(ui.btnReCheckUpdate, &QPushButton::clicked, this, &Updater::OnReCheckBtnClicked);
    connect(ui.btnResult, &QPushButton::clicked, this, &Updater::OnUpdateReusultBtnClicked);
    initAppMsg();

    // Closing the window also deletes it, and the destructor then drops a running download.
    setAttribute(Qt::WA_DeleteOnClose);
    SetCheckUpdateState();
}

// Listens for messages passed on by the single-instance object, if there is one. The unique
// connection keeps a repeated call from handling a message twice.
void Updater::initAppMsg()
{
    if (SingleApplication *single = SingleApplication::GetSingleApp()) {
        connect(single, &SingleApplication::messageAvailable, this, &Updater::OnAppMessage,
                Qt::UniqueConnection);
    }
}

void Updater::OnAppMessage(const QString &message)
{
    if (message != QLatin1String(APP_SHOW_MSG))
        return;
    qDebug() << "app_show received";
    // A minimised window has to be restored; show alone would leave it minimised.
    if (isMinimized()) {
        showNormal();
        return;
    }
    show();
    activateWindow();
}

void Updater::showEvent(QShowEvent *event)
{
    // Show events also come when the window returns from being hidden, but only the first may
    // start the check.
    if (firstShow) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // Half a second lets the window appear before the check, which can end the program when
        // there is nothing to update.
        timer->setInterval(kFirstCheckDelayMs);
        connect(timer, &QTimer::timeout, this, &Updater::CheckUpdate);
        timer->start();
        firstShow = false;
    }
    QMainWindow::showEvent(event);
}

void Updater::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        // The distance from window corner to cursor stays fixed during a drag: window at (100,
        // 100), press at (130, 110) gives (30, 10), so a cursor at (200, 150) moves the window to
        // (170, 140).
        dragOffset = event->globalPos() - pos();
    }
    QMainWindow::mousePressEvent(event);
}

void Updater::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
    QMainWindow::mouseReleaseEvent(event);
}

void Updater::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging)
        move(event->globalPos() - dragOffset);
    QMainWindow::mouseMoveEvent(event);
}

void Updater::OnMinBtnClicked()
{
    showMinimized();
}

void Updater::OnCloseBtnClicked()
{
    qDebug() << "Updater::btnCloseClicked";
    close();
}

void Updater::OnNotUpdateBtnClicked()
{
    qDebug() << "not update know.";
    StartMainProcAndExit();
}

void Updater::OnReCheckBtnClicked()
{
    qDebug() << "btnReCheckUpdate.";
    CheckUpdate();
}

// After a success the button starts the client. After a failure it returns to the first page and
// checks again from the start, reading the version file anew.
void Updater::OnUpdateReusultBtnClicked()
{
    if (updateSucceeded) {
        StartMainProcAndExit();
        return;
    }
    ui.stackedWidget->setCurrentWidget(ui.stCheckUpdate);
    CheckUpdate();
}

// Hides all three buttons, so nothing can be clicked until the check has decided which ones apply.
void Updater::SetCheckUpdateState()
{
    ui.lbUpdateInfo->setText(text("IDS_CHECKING_UPDATE"));
    ui.btnNotUpdate->hide();
    ui.btnUpdate->hide();
    ui.btnReCheckUpdate->hide();
}

void Updater::SetUpdateFailedState()
{
    ui.lbUpdateInfo->setText(text("IDS_CHECK_UPDATE_FAILED"));
    ui.btnNotUpdate->hide();
    ui.btnUpdate->hide();
    ui.btnReCheckUpdate->show();
}

// Shows the outcome page and records it in updateSucceeded, which decides what the page's button
// does.
void Updater::UpdateResult(bool ok)
{
    updateSucceeded = ok;
    QString icon;
    if (ok) {
        qDebug() << "FolimoUpdate::updateResult succ.";
        ui.lbUpdateResult->setText(text("IDS_UPDATE_SUCCEED"));
        ui.lbResultText->setText(text("IDS_UPDATE_COMPLETE").arg(text("IDS_APP_NAME")));
        ui.btnResult->setText(text("IDS_EXPERIENCE_IMMEDIATELY"));
        icon = QStringLiteral("bg_succ.png");
    } else {
        qCritical() << "FolimoUpdate::updateResult failed.";
        ui.lbUpdateResult->setText(text("IDS_UPDATE_FAILED"));
        ui.lbResultText->setText(text("IDS_RE_UPDATE"));
        ui.btnResult->setText(text("IDS_CONFIRM"));
        icon = QStringLiteral("bg_failed.png");
    }
    // The selector names the label, so the image applies to it alone.
    ui.lbResultIcon->setStyleSheet(
        QStringLiteral("QLabel#lbResultIcon{background-image: url(:/Updater/Resources/image/") +
        icon + QStringLiteral(");}"));
    ui.btnResult->show();
    ui.stackedWidget->setCurrentWidget(ui.stUpdateResult);
}

void Updater::StartMainProcAndExit()
{
    UpdateUtility::StartMainProc(m_strInstallPath);
    ExitProcess();
}

void Updater::ExitProcess()
{
    SingleApplication::DestroySingleApp();
    // Leaves the event loop before anything else of the window runs; main returns 0.
    hide();
    QCoreApplication::exit(0);
}

// Reads the update information from a local file, not from the network. A file that cannot be
// opened or parsed leaves only the re-check button.
void Updater::CheckUpdate()
{
    qDebug() << "check update";
    SetCheckUpdateState();
    QFile file(updateInfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        SetUpdateFailedState();
        return;
    }
    const QByteArray json = file.readAll();
    file.close();
    UpdateInfo info;
    if (!UpdateUtility::ParseUpdateInfo(json, info)) {
        SetUpdateFailedState();
        return;
    }
    StartUpdate(info);
}

QString Updater::GetLocalVersion() const
{
    QFile file(versionFile);
    if (!file.open(QIODevice::ReadOnly))
        return QLatin1String(kDefaultVersion);
    // As with the style sheet, content from the first NUL byte on is dropped.
    QByteArray content = file.readAll();
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    return QString::fromUtf8(content);
}

// Looks for the first patch newer than the installed version and picks the way to update. With no
// such patch the client is started and the updater ends.
void Updater::StartUpdate(const UpdateInfo &info)
{
    const QString localVersion = GetLocalVersion();
    currentIndex = -1;
    // A member copy, because the downloads use it long after the caller's object is gone.
    updateInfo = info;
    for (int i = 0; i < updateInfo.patches.size(); ++i) {
        if (UpdateUtility::CompareVersion(updateInfo.patches.at(i).version, localVersion) == 1) {
            currentIndex = i;
            break;
        }
    }
    if (currentIndex < 0) {
        qDebug() << "no update";
        ui.lbUpdateInfo->setText(text("IDS_NO_UPDATE"));
        UpdateUtility::StartMainProc(m_strInstallPath);
        ExitProcess();
        return;
    }

    qDebug() << "find new version";
    ui.lbUpdateInfo->setText(text("IDS_FIND_UPDATE"));
    // A pending full update is tested first, so it wins over a forced one. Both start without
    // asking; otherwise the user chooses.
    if (IsHaveTotalUpdate()) {
        useInstaller = true;
        OnUpdateBtnClicked();
    } else if (IsHaveForceUpdate()) {
        OnUpdateBtnClicked();
    } else {
        ui.btnNotUpdate->show();
        ui.btnUpdate->show();
    }
}

bool Updater::IsHaveTotalUpdate() const
{
    return AnyPendingPatch(&UpdateEntry::totalUpdate);
}

bool Updater::IsHaveForceUpdate() const
{
    return AnyPendingPatch(&UpdateEntry::forceUpdate);
}

// Whether a patch from the current one on carries the given flag.
bool Updater::AnyPendingPatch(bool UpdateEntry::*flag) const
{
    if (currentIndex < 0)
        return false;
    // Patches before currentIndex are ignored, so a flag on an already installed version has no
    // effect.
    for (int i = currentIndex; i < updateInfo.patches.size(); ++i) {
        if (updateInfo.patches.at(i).*flag)
            return true;
    }
    return false;
}

// Reached from the button, from StartUpdate and from the client watch. While the client runs it
// only shows a notice and waits; the watch calls it again later.
void Updater::OnUpdateBtnClicked()
{
    qDebug() << "update now.";
    if (AppChannel::IsAppRunning(QLatin1String(MAIN_APP_IDENTIFIER))) {
        ui.lbUpdateInfo->setText(text("IDS_APP_NAME") + text("IDS_APP_RUNNING"));
        WaitForClientEnd();
        return;
    }
    if (m_clientWatch)
        m_clientWatch->stop();
    const QString uploader = QLatin1String(UPLOADER_IDENTTIFIER);
    if (AppChannel::IsAppRunning(uploader))
        AppChannel::SendAppMsg(uploader, QLatin1String(APP_EXIT_MSG));
    ui.stackedWidget->setCurrentWidget(ui.stUpdating);
    if (useInstaller)
        DownLoadInstaller();
    else
        DownLoadPatchs();
}

// The client that started this program may still be ending, and a user asked to close the
// client may do so: the update asked for goes on once no client runs.
void Updater::WaitForClientEnd()
{
    if (!m_clientWatch) {
        m_clientWatch = new QTimer(this);
        m_clientWatch->setInterval(kClientWatchMs);
        connect(m_clientWatch, &QTimer::timeout, this, [this] {
            if (!AppChannel::IsAppRunning(QLatin1String(MAIN_APP_IDENTIFIER)))
                OnUpdateBtnClicked();
        });
    }
    // If the client was started again in the meantime, this simply restarts the interval.
    m_clientWatch->start();
}

QString Updater::EntryFileUrl(const UpdateEntry &entry, const QString &fileName) const
{
    return baseUrl + entry.version + QLatin1Char('/') + fileName;
}

// Starts the one download in progress; onSuccess names the slot that carries on with the file. A
// refused address or a download that cannot start ends in the failure page.
void Updater::StartDownload(const QString &url, SuccessSlot onSuccess)
{
    if (!UpdateUtility::IsTrustedSource(QUrl(url))) {
        qCritical() << "refusing an update file that is neither https nor from this machine:"
                    << url;
        UpdateResult(false);
        return;
    }
    m_transfer = new CHttpTransfer(networkManager);
    // Queued, so the slot runs from the event loop after the transfer has finished emitting, and
    // may release it or start the next download.
    connect(m_transfer, &CHttpTransfer::sig_downloadSucc, this, onSuccess, Qt::QueuedConnection);
    connect(m_transfer, &CHttpTransfer::sig_downloadPro, this, &Updater::OnDownloadProgress);
    connect(m_transfer, &CHttpTransfer::sig_downloadFailed, this, &Updater::OnDownloadFailed);
    if (!m_transfer->httpDownload(url, patchDir)) {
        // Nothing will report back for a URL without a file name.
        qCritical() << "no file to download in" << url;
        ReleaseTransfer();
        UpdateResult(false);
    }
}

void Updater::ReleaseTransfer()
{
    // Deferred because this can run inside a slot called directly by the transfer's own signal,
    // where deleting it at once would pull it from under its caller.
    if (m_transfer)
        m_transfer->deleteLater();
    // Cleared so that the destructor does not delete the same transfer again.
    m_transfer = nullptr;
}

void Updater::DownLoadInstaller()
{
    qDebug() << "update::downloadInstaller";
    if (updateInfo.patches.isEmpty())
        return;
    // A full installer replaces everything, so only the last entry's is fetched, whichever pending
    // patch asked for it.
    const UpdateEntry &entry = updateInfo.patches.constLast();
    ui.lb_update_text->setText(entry.updateLog);
    StartDownload(EntryFileUrl(entry, entry.installer), &Updater::OnGetInstallerSucc);
}

// Opens the installer and closes the window; the transfer is left to the destructor.
void Updater::OnGetInstallerSucc(QString filePath)
{
    OpenInstaller(filePath);
    close();
}

void Updater::OpenInstaller(const QString &path)
{
    // Blocks until the opener command returns.
    const int result = QProcess::execute(PlatformOpenCommand(), QStringList(path));
    qDebug() << "open installer" << path << "result" << result;
}

// Handles the patch at currentIndex, or reports success once the index has passed the end. An
// entry may have a patch, a script or both, and the patch comes first; the slots that receive the
// files advance the index and call this again.
void Updater::DownLoadPatchs()
{
    qDebug() << "FolimoUpdate::downLoadPatchs";
    if (currentIndex < 0 || currentIndex >= updateInfo.patches.size()) {
        UpdateResult(true);
        return;
    }
    const UpdateEntry &entry = updateInfo.patches.at(currentIndex);
    if (entry.diffPatchSize != 0 && !entry.diffPatch.isEmpty()) {
        ui.lb_update_text->setText(entry.updateLog);
        StartDownload(EntryFileUrl(entry, entry.diffPatch), &Updater::OnGetpatchSucc);
        return;
    }
    if (entry.configUrl.isEmpty()) {
        // Neither patch nor script: the entry counts as done and the next one follows at once.
        ++currentIndex;
        DownLoadPatchs();
        return;
    }
    DownLoadConfig(EntryFileUrl(entry, entry.configUrl));
}

// Two levels above the program folder: /opt/app/bin/ gives /opt/. Unpacked patch files are copied
// relative to it.
QString Updater::BundleDir() const
{
    return m_strInstallPath + QStringLiteral("../../");
}

bool Updater::CheckPatchMd5(const QString &filePath) const
{
    const QString expected = updateInfo.patches.at(currentIndex).md5File;
    if (!IsMd5Text(expected)) {
        qWarning() << "patch without a usable md5File, not checked:" << expected;
        return true;
    }
    const QString actual = FileUtility::GetFileMd5(filePath);
    if (actual.compare(expected, Qt::CaseInsensitive) == 0)
        return true;
    qCritical() << "patch md5 mismatch:" << actual << "expected" << expected;
    return false;
}

// Checks, unpacks and installs one patch, then goes on with the entry's script or the next entry.
// A failure stops the run, and patches installed before it stay in place.
void Updater::OnGetpatchSucc(QString filePath)
{
    qDebug() << "slt_GetpatchSucc filePath : " << filePath;
    ReleaseTransfer();
    if (!CheckPatchMd5(filePath)) {
        UpdateResult(false);
        return;
    }
    // Tested for being empty before removal because QDir takes an empty path as the current
    // directory.
    QString outDir;
    const bool ok =
        ZipUtility::ZipUncompress(filePath, outDir) && FileUtility::UpdateFile(outDir, BundleDir());
    if (!ok) {
        qCritical() << "zipUncompress or updateFile failed.";
        // What was unpacked is of no use once the update failed; the archive stays.
        if (!outDir.isEmpty())
            RemoveTree(outDir);
        UpdateResult(false);
        return;
    }
    qDebug() << "zipUncompress and updateFile succ.";
    RemoveTree(patchDir);
    const UpdateEntry &entry = updateInfo.patches.at(currentIndex);
    if (!entry.configUrl.isEmpty()) {
        DownLoadConfig(EntryFileUrl(entry, entry.configUrl));
        return;
    }
    // Advanced only when the entry has no script; otherwise OnGetconfigSucc does it after the
    // script has run.
    ++currentIndex;
    DownLoadPatchs();
}

void Updater::DownLoadConfig(QString configUrl)
{
    qDebug() << "FolimoUpdate::downLoadConfig configUrl = " << configUrl;
    StartDownload(configUrl, &Updater::OnGetconfigSucc);
}

// Runs a downloaded script by its file ending and waits for it, blocking the window meanwhile.
// Returns true for exit code 0 and also for an ending without a runner, so that such a file does
// not stop the update.
bool Updater::RunScript(const QString &filePath)
{
    QString program;
    QStringList arguments;
    if (filePath.endsWith(QLatin1String(".exe"))) {
        program = filePath;
        arguments = QStringList(m_strInstallPath);
    } else if (filePath.endsWith(QLatin1String(".bat")) ||
               filePath.endsWith(QLatin1String(".vbs"))) {
        program = QStringLiteral("cmd");
        arguments = QStringList{QStringLiteral("/c"), filePath, m_strInstallPath};
    } else if (filePath.endsWith(QLatin1String(".sh"))) {
        program = QStringLiteral("/bin/sh");
        // A shell script gets no arguments, unlike the other kinds, which receive the program
        // folder.
        arguments = QStringList(filePath);
    } else {
        qWarning() << "no runner for the update script" << filePath;
        return true;
    }

    QProcess process;
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted()) {
        qCritical() << "update script could not start:" << process.errorString();
        return false;
    }
    if (!process.waitForFinished(kScriptTimeoutMs)) {
        qCritical() << "update script did not finish in time";
        process.kill();
        // Waits for the killed process to end before the QProcess object is destroyed.
        process.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCritical() << "update script failed with exit code" << process.exitCode();
        return false;
    }
    return true;
}

void Updater::OnGetconfigSucc(QString filePath)
{
    qDebug() << "Updater::slt_GetconfigSucc filePath = " << filePath;
    ReleaseTransfer();
    try {
        if (!RunScript(filePath)) {
            UpdateResult(false);
            return;
        }
    } catch (const std::exception &) {
        qCritical() << "slt_GetconfigSucc run confProcess exception.";
        UpdateResult(false);
        return;
    }
    // The entry is complete only now that its script has succeeded.
    ++currentIndex;
    DownLoadPatchs();
}

// Ends the whole run; the remaining patches are not tried until the user checks again.
void Updater::OnDownloadFailed(int code, QString errMsg)
{
    Q_UNUSED(code)
    qCritical() << "slt_DownloadFailed failed errMsg:" << errMsg;
    ReleaseTransfer();
    UpdateResult(false);
}

void Updater::OnDownloadProgress(int percent)
{
    // The bar's range is 0 to 100, and QProgressBar ignores a value outside it.
    ui.progressBar->setValue(percent);
    ui.lbUpdatePercent->setText(text("IDS_APP_UPDATING"));
}

} // namespace LS
