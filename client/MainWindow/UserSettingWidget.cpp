/*
 * Builds a fixed-size panel with the user's picture, nick name and account, and carries out the
 * two edits it offers. For either edit a button hides the panel and opens a dialog on the main
 * window, the chosen value goes to the HTTP helper, and the helper's response signal brings the
 * result back here. Widgets and stored user data change only on a successful response, after which
 * listeners get a signal. The picture comes from a local file when one exists; otherwise the
 * default picture stands in while a download runs.
 */
#include "UserSettingWidget.h"

#include "MainWindow/FileChooser.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/NickSettingDialog.h"

#include "Common/PlainLabel.h"
#include "Common/RoundImgLabel.h"
#include "Common/ToastWidget.h"
#include "GlobalConfig.h"
#include "Http/Download/DownloadHelper.h"
#include "Http/User/AvatarSettingHttpHelper.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

#include <QBitmap>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

namespace LS {
namespace {

const char kDefaultAvatar[] = ":/Image/Content/Nav/default_avatar.png";
const char kBackground[] = ":/Image/Content/Nav/background_316x227.png";
const int kToastMs = 3000;

} // namespace

UserSettingWidget::UserSettingWidget(QWidget *parent) : QFrame(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(316, 227);
    // The panel's outline (with its pointer to the avatar) also without a compositor.
    setMask(QBitmap::fromImage(QImage(QString::fromLatin1(kBackground)).createAlphaMask()));

    // Without a user the panel stays empty: the child pointers, m_profile included, remain null
    // and no signal is connected.
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return;

    m_background = new QFrame(this);
    m_background->setObjectName(QStringLiteral("UserSettingWidget"));
    m_background->setGeometry(0, 0, 316, 227);
    m_background->lower();

    m_avatar = new RoundImgLabel(this);
    m_avatar->setFixedSize(60, 60);
    m_avatar->setRound(6, 6);
    m_avatar->move(28, 34);

    m_nickRow = new QWidget(this);
    auto *nickLayout = new QHBoxLayout(m_nickRow);
    nickLayout->setContentsMargins(0, 0, 0, 0);
    nickLayout->setSpacing(8);
    m_nickLabel = PlainLabel(user->GetNickName(), m_nickRow);
    m_nickLabel->setObjectName(QStringLiteral("UserSettingNickName"));
    m_editBtn = new QPushButton(m_nickRow);
    m_editBtn->setObjectName(QStringLiteral("UserSetting_editBtn"));
    m_editBtn->setCursor(Qt::PointingHandCursor);
    nickLayout->addWidget(m_nickLabel);
    nickLayout->addWidget(m_editBtn);
    placeNickRow();

    m_accountLabel = new QLabel(user->GetAccount(), this);
    m_accountLabel->setObjectName(QStringLiteral("UserSettingAccount"));
    m_accountLabel->move(108, 70);
    m_accountLabel->adjustSize();

    m_uploadBtn = new QPushButton(text("IDS_CLICK_TO_MODIFY"), this);
    m_uploadBtn->setObjectName(QStringLiteral("UserSettingUploadBtn"));
    m_uploadBtn->setFlat(true);
    m_uploadBtn->setCursor(Qt::PointingHandCursor);
    m_uploadBtn->move(34, 104);
    m_uploadBtn->adjustSize();

    m_divider = new QFrame(this);
    m_divider->setObjectName(QStringLiteral("UserSettingWidgetSpliter"));
    m_divider->setGeometry(28, 147, 260, 2);

    // The helper must exist before createConnections, which connects to its signals, and m_avatar
    // before initAvatar, which sets its picture.
    m_profile = new AvatarSettingHttpHelper(this);
    initAvatar();
    createConnections(m_editBtn, m_uploadBtn);
}

// No layout of the panel manages the row, so it has to be resized by hand whenever the name
// changes. The left edge stays at x = 108, in line with the account label.
void UserSettingWidget::placeNickRow()
{
    m_nickLabel->adjustSize();
    m_nickRow->adjustSize();
    m_nickRow->move(108, 39);
}

// Ends in one of three ways: the local copy is shown, the default picture is shown for good
// because there is no address or no local path, or the default is shown until onDownloadSucceed
// replaces it.
void UserSettingWidget::initAvatar()
{
    if (!UserConfig::Get())
        return;
    const QString url = UserConfig::Get()->GetPhotoUrl();
    const QString localPath = UserConfig::UrlToLocalPath(QUrl(url));
    if (!localPath.isEmpty() && QFileInfo::exists(localPath)) {
        showAvatar(localPath);
        return;
    }
    showAvatar(QString::fromLatin1(kDefaultAvatar));
    if (url.isEmpty() || localPath.isEmpty())
        return;
    // Created once and kept, so that a repeated call does not connect onDownloadSucceed a second
    // time.
    if (!m_downloader) {
        m_downloader = new DownloadHelper(this);
        connect(m_downloader, &DownloadHelper::signal_downloadFileSucceed, this,
                &UserSettingWidget::onDownloadSucceed);
    }
    m_downloader->DownloadFile(url, localPath);
}

// The constructor already calls this. The connections are not unique ones, so a second call with
// the same buttons would make each click run its slot twice.
void UserSettingWidget::createConnections(QPushButton *editBtn, QPushButton *uploadBtn)
{
    connect(editBtn, &QPushButton::clicked, this, &UserSettingWidget::onChangeNickClicked);
    connect(uploadBtn, &QPushButton::clicked, this, &UserSettingWidget::onChangeAvatarClicked);
    connect(m_profile, &AvatarSettingHttpHelper::signal_updateNicknameResponse, this,
            &UserSettingWidget::onNickNameUpdated);
    // The network error is passed straight on as this widget's own signal; the name on show is
    // left as it is.
    connect(m_profile, &AvatarSettingHttpHelper::signal_updateNicknameNetError, this,
            &UserSettingWidget::updateNickNameFailed);
    connect(m_profile, &AvatarSettingHttpHelper::signal_uploadAvatarResponse, this,
            &UserSettingWidget::onAvatarUpdated);
    connect(m_profile, &AvatarSettingHttpHelper::signal_uploadAvatarNetError, this,
            &UserSettingWidget::updateAvatarFailed);
}

// Path and label are set together, so that avatarPath() names the picture on show.
void UserSettingWidget::showAvatar(const QString &path)
{
    m_avatarPath = path;
    m_avatar->SetImgPath(path);
}

void UserSettingWidget::toast(const char *id)
{
    ToastWidget::Display(this, text(id), kToastMs);
}

void UserSettingWidget::onChangeNickClicked()
{
    MainWindow *mainWindow = MainWindow::GetMainWindow();
    if (!mainWindow)
        return;
    auto *dialog = new NickSettingDialog(mainWindow);
    dialog->setNickName(m_nickLabel->text());
    connect(dialog, &NickSettingDialog::ok, this, &UserSettingWidget::commitNick);
    // Tied to the dialog's destruction and not to ok, so that cancelling also brings the panel
    // back. A dialog that is merely hidden and never deleted would leave the panel hidden.
    connect(dialog, &QObject::destroyed, this, &QWidget::show);
    // The dialog masks the main window; the panel comes back when it goes.
    hide();
    dialog->show();
}

// Only sends the request. The label and the stored name change in onNickNameUpdated, once the
// service has accepted the name.
void UserSettingWidget::commitNick(QString nick)
{
    m_profile->UpdateNickName(nick);
}

void UserSettingWidget::onNickNameUpdated(QSharedPointer<UpdateNickResponse> response,
                                          QString nickName)
{
    if (response->code != 0) {
        // The detail is preferred and msg is the fallback: with an empty detail and the msg "name
        // taken", the text shown ends in ", name taken".
        const QString reason = response->detail.isEmpty() ? response->msg : response->detail;
        emit updateNickNameRefused(text("IDS_UPDATE_NAME_FAILED") + QStringLiteral(", ") + reason);
        return;
    }
    // Stored where the class-entry check and the remembered login read the name.
    if (UserConfig *user = UserConfig::Get())
        user->SetNickName(nickName);
    GlobalConfig::GetInstance()->setNickNameInfo(nickName);
    m_nickLabel->setText(nickName);
    placeNickRow();
    emit nickNameUpdated();
}

void UserSettingWidget::onChangeAvatarClicked()
{
    MainWindow *mainWindow = MainWindow::GetMainWindow();
    if (!mainWindow)
        return;
    QFileDialog *dialog = createFileChooser(mainWindow);
    // fileSelected comes only when exactly one file was chosen.
    connect(dialog, &QFileDialog::fileSelected, this, &UserSettingWidget::uploadAvatar);
    connect(dialog, &QObject::destroyed, this, &QWidget::show);
    hide();
    dialog->show();
}

// Checks from cheap to costly: the file opens, its size fits, the bytes read fit, and the bytes
// decode as a picture. The first check that fails shows a toast and nothing is sent.
void UserSettingWidget::uploadAvatar(QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        toast("IDS_OPEN_FILE_FAILED");
        return;
    }
    // The limit itself is allowed: 2097152 bytes pass, 2097153 do not. Testing the size first
    // avoids reading a huge file.
    if (file.size() > kMaxAvatarBytes) {
        toast("IDS_FILE_TOO_BIG");
        return;
    }
    // The bytes checked are the bytes sent, even if the file changes meanwhile.
    const QByteArray bytes = file.read(kMaxAvatarBytes + 1);
    // The read asks for one byte more than the limit, so a file that grew after the size check
    // yields 2097153 bytes and is refused instead of being cut off unnoticed.
    if (bytes.size() > kMaxAvatarBytes) {
        toast("IDS_FILE_TOO_BIG");
        return;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, QFileInfo(filePath).suffix().toLatin1());
    // The picture is really decoded, because a matching suffix says nothing about the content.
    if (reader.read().isNull()) {
        toast("IDS_INVALID_FORMAT");
        return;
    }
    m_profile->UploadAvatar(filePath, bytes);
}

void UserSettingWidget::onAvatarUpdated(QSharedPointer<UploadAvatarResponse> response,
                                        QString filePath)
{
    // With no user there is nowhere to store the address, so the answer is dropped without any
    // signal.
    UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    // A refusal, or an answer without an address, leaves the old picture in force.
    if (response->code != 0 || response->url.isEmpty()) {
        emit updateAvatarFailed();
        return;
    }
    // The picture is shown from the local file, so no download is needed; the stored address
    // serves later calls of initAvatar.
    showAvatar(filePath);
    user->SetPhotoUrl(response->url);
    emit avatarUpdated(response->url, filePath);
}

// Completes what initAvatar began: the downloaded file takes the place of the default picture.
void UserSettingWidget::onDownloadSucceed(QString path)
{
    showAvatar(path);
}

} // namespace LS
