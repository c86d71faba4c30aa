/*
 * Turns clicks in the navigation column into signals and leaves switching pages, logging out and
 * the about view to whoever listens. NavType ties the parts together: it identifies a button,
 * indexes the button array and is the value sent on a page change.
 */
#pragma once

#include "MainWindow/NavType.h"

#include <QFrame>
#include <QString>

namespace LS {

class DownloadHelper;
class NavMenuWidget;
class NavNamedButton;
class RoundCornerMark;
class RoundImgLabel;
class UserSettingWidget;

// The main window's left column: the user's avatar (which opens the settings
// panel), the page buttons with their marks, and the options menu.
class NavWidget : public QFrame
{
    Q_OBJECT
public:
    explicit NavWidget(QWidget *parent = nullptr);
    ~NavWidget() override;

    void SetUserAvatar();
    void setAvatarPath(QString path);
    void DownloadAvatar(QString url);
    void setLoinAvatarInfo(QString path);
    void ensureNeedShowDeviceMark();
    // The create functions can be called again at no cost: they build their object once and
    // afterwards keep the existing one.
    void createNavMenu();
    void createUserSetting();
    void ShowAvatarSettingDlg();
    RoundCornerMark *createCourseMark();
    RoundCornerMark *createDeviceMark();
    RoundCornerMark *getCourseMark();
    RoundCornerMark *getDeviceMark();

    // Null for a value outside NavType, so check the result when the type comes from elsewhere.
    NavNamedButton *button(NavType type) const;
    NavNamedButton *currentButton() const { return m_currentBtn; }
    RoundImgLabel *avatar() const { return m_avatar; }
    NavMenuWidget *menu() const { return m_menu; }
    // Null until the avatar is first clicked or createUserSetting is called, whereas menu() is set
    // by the constructor.
    UserSettingWidget *userSetting() const { return m_userSetting; }
    QString avatarPath() const { return m_avatarPath; }

signals:
    // Sent only when the page really changes, not on a press of the current page's button. The
    // value is a NavType.
    void btnClicked(int nav_type);
    void menuAboutBtnClicked();
    void menuLogoutBtnClicked();
    void courseMarkClicked();

public slots:
    void onDeviceDetectedFlagChanged();

private slots:
    void navBtnClicked(LS::NavNamedButton *group);
    void menuBtnClicked(const LS::NavNamedButton *btn);
    void OnDownloadAvatarFailed();
    void OnDownloadAvatarSucceed(QString avatar_local_path);
    void onCourseCornerNeedChanged(int inc);
    void onCourseCornerNeedReset(int count);
    void onCourseMarkClicked();
    void onAutoGLOpened();
    void onAutoGLClosed();
    void onHighDpiScalingOpened();
    void onHighDpiScalingClosed();
    void onMenuClearCacheBtnClicked();
    void onClearCacheFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NavNamedButton *makeButton(NavType type, const char *objectName, const char *tipId, int side);
    QString localAvatarPath(const QString &url) const;
    void toast(const QString &text);
    void confirmRestart(const char *textId, void (*store)());

    DownloadHelper *m_downloader = nullptr;
    RoundImgLabel *m_avatar = nullptr;
    // One slot per NavType value, 4 + 1 = 5. An enum entry added after NavOptionMenu would fall
    // outside the array.
    NavNamedButton *m_buttons[NavOptionMenu + 1] = {};
    // Points to one of the page buttons, never to the options button, which opens a menu and is no
    // page.
    NavNamedButton *m_currentBtn = nullptr;
    RoundCornerMark *m_courseMark = nullptr;
    RoundCornerMark *m_deviceMark = nullptr;
    // This and the settings panel have no Qt parent; the destructor releases both.
    NavMenuWidget *m_menu = nullptr;
    UserSettingWidget *m_userSetting = nullptr;
    QString m_avatarUrl;
    QString m_avatarPath;
};

} // namespace LS
