#pragma once

#include <QFrame>
#include <QSharedPointer>

class QLabel;
class QPushButton;

namespace LS {

class AvatarSettingHttpHelper;
class DownloadHelper;
class RoundImgLabel;
struct UpdateNickResponse;
struct UploadAvatarResponse;

// The small panel under the avatar of the navigation bar: the user's picture,
// nick name and account, with the commands to change the name and the picture.
class UserSettingWidget : public QFrame
{
    Q_OBJECT
public:
    explicit UserSettingWidget(QWidget *parent = nullptr);

    void initAvatar();
    void createConnections(QPushButton *editBtn, QPushButton *uploadBtn);

    RoundImgLabel *avatar() const { return m_avatar; }
    QLabel *nickNameLabel() const { return m_nickLabel; }
    QPushButton *editBtn() const { return m_editBtn; }
    QPushButton *uploadBtn() const { return m_uploadBtn; }
    QString avatarPath() const { return m_avatarPath; }

    // Pictures larger than this are refused before anything is sent.
    static constexpr qint64 kMaxAvatarBytes = 2097152;

signals:
    void nickNameUpdated();
    void updateNickNameFailed();
    // The service refused the name; text is ready to show.
    void updateNickNameRefused(QString text);
    void avatarUpdated(QString url, QString path);
    void updateAvatarFailed();

public slots:
    void onChangeNickClicked();
    void commitNick(QString nick);
    void onNickNameUpdated(QSharedPointer<LS::UpdateNickResponse> response, QString nickName);
    void onChangeAvatarClicked();
    void uploadAvatar(QString filePath);
    void onAvatarUpdated(QSharedPointer<LS::UploadAvatarResponse> response, QString filePath);
    void onDownloadSucceed(QString path);

private:
    void showAvatar(const QString &path);
    void placeNickRow();
    void toast(const char *id);

    QFrame *m_background = nullptr;
    RoundImgLabel *m_avatar = nullptr;
    QWidget *m_nickRow = nullptr;
    QLabel *m_nickLabel = nullptr;
    QPushButton *m_editBtn = nullptr;
    QLabel *m_accountLabel = nullptr;
    QPushButton *m_uploadBtn = nullptr;
    QFrame *m_divider = nullptr;
    AvatarSettingHttpHelper *m_profile = nullptr;
    DownloadHelper *m_downloader = nullptr;
    QString m_avatarPath;
};

} // namespace LS
