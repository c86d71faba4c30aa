#pragma once

#include <QMetaObject>
#include <QObject>

namespace LS {

class PPTWebEngineView;

// Creates the slide window's page when the window is first needed and moves the fresh
// page to where the class is once the player has loaded; destroys it with the window.
class PPTWebEngineSwitcher : public QObject
{
    Q_OBJECT
public:
    explicit PPTWebEngineSwitcher(PPTWebEngineView *window);

    void switchIn();
    void switchOut();
    bool isSwitchInState() const { return !m_switchedOut; }

public slots:
    void onLoadFinished();
    void syncOnSwitchIn();

private:
    PPTWebEngineView *m_window;
    bool m_syncing = false;
    bool m_switchedOut = true;
    QMetaObject::Connection m_loadingEnd;
};

} // namespace LS
