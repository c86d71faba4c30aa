#pragma once

#include "Http/Gadget/ScoreRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace LS {

class CongratulationWidget;
class ScoreHttpHelper;
class ScoreNotifier;
class ScoreSyncCmd;

// What the teacher's and the student's score flows share in class: the score service
// client, the score pushes, and the congratulations that command 13 brings, shown one
// at a time over the canvas. Any student can send command 13 as often as it likes, so
// only a few wait, and one for a student already on screen or waiting is not shown again.
class ScoreBaseObject : public QObject
{
    Q_OBJECT
public:
    explicit ScoreBaseObject(QObject *parent);
    ~ScoreBaseObject() override;

    virtual void showStartWidget() = 0;
    virtual void processSync(const LS::ScoreSyncCmd &cmd);
    // The congratulations waiting behind the one on screen.
    int waitingCongratulations() const { return m_pendingCongratulations.size(); }

public slots:
    // A group contest's result picture has run its time.
    virtual void onPKResultWidgetDestroyed();

protected:
    void showCongratulationMsg(const GetGiftItemNotifyResp &resp);
    // The open class's course; empty outside a class.
    static QString currentCourseId();

    ScoreHttpHelper *m_httpHelper = nullptr;
    ScoreNotifier *m_notifier = nullptr;
    QPointer<QWidget> m_parentWidget;

private:
    QPointer<CongratulationWidget> m_congratulation;
    quint32 m_congratulatedUid = 0; // the student of the pop-up on screen
    QList<GetGiftItemNotifyResp> m_pendingCongratulations;
};

} // namespace LS
