#pragma once

#include <QWidget>

namespace LS {

class NetStatusListener;
class ReloginHttpHelper;
class TokenKeeper;

// The main window of a logged-in user.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Marks the window for a logout with the given reason and closes it.
    void doLogout(QString reason);

    bool isLogout() const { return m_logout; }
    QString logoutReason() const { return m_logoutReason; }

public slots:
    void slotForceLogout();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startSessionServices();
    void stopSessionServices();

    QMetaObject::Connection m_forceLogoutConnection;
    bool m_logout = false;
    QString m_logoutReason;
    ReloginHttpHelper *m_reloginHelper = nullptr;
    TokenKeeper *m_tokenKeeper = nullptr;
    NetStatusListener *m_netStatusListener = nullptr;
};

} // namespace LS
