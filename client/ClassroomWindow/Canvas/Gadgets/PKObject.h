#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace LS {

class PKKVHandler;
class PKMainWidget;
class PKMetaSyncCmd;

// Drives the group contest on one client and binds it to the canvas: keeps the contest's
// state, shows its panel and, at the end, the result. The canvas makes one when it first
// needs one and hands it the store's contest keys.
class PKObject : public QObject
{
    Q_OBJECT
public:
    explicit PKObject(QWidget *canvas);
    ~PKObject() override;

    virtual void startupPK();
    virtual void closePK();
    // The contest's description went from the room: the contest ends here as everywhere.
    virtual void closePKFromRoom();
    virtual void onUserPraised(uint uid);

    void onUserInfoPackageUpdated(int number, const QByteArray &bytes);
    void onMetaUpdated(const PKMetaSyncCmd &cmd);
    void showPKProgressWidget();
    void destroyProgressWidget();
    void movePKWidget();
    void onCanvasResize();
    bool isPKAvailable() const;
    void clearKV();

    PKKVHandler *handler() const { return m_handler; }
    PKMainWidget *mainWidget() const { return m_mainWidget; }

protected:
    // The canvas this contest is placed on; null when the controller has another parent.
    QWidget *canvas() const;
    bool panelOnCanvas() const;

    PKKVHandler *m_handler;
    QPointer<PKMainWidget> m_mainWidget;
};

} // namespace LS
