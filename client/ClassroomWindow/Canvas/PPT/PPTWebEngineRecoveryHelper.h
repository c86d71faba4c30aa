#pragma once

#include <QMetaObject>
#include <QObject>

namespace LS {

class CustomWebEngineView;
class PPTWebEngineView;

// Brings the slide page back after its renderer process died: reloads it and, once the
// player has loaded again, moves it to the last known position without telling the room.
class PPTWebEngineRecoveryHelper : public QObject
{
    Q_OBJECT
public:
    explicit PPTWebEngineRecoveryHelper(PPTWebEngineView *window);

    void connectWebView(CustomWebEngineView *view);
    bool isRecovering() const { return m_recovering; }

public slots:
    void startRecovery();
    void onPPTReloadFinished();
    void sync();

private:
    PPTWebEngineView *m_window;
    bool m_recovering = false;
    QMetaObject::Connection m_loadingEnd;
};

} // namespace LS
