#pragma once

#include "ClassroomWindow/Canvas/H5CW/H5CWView.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QWebChannel;
QT_END_NAMESPACE

namespace LS {

class CoursewareHostConfig;
class WebEngineJsContext;

// The web courseware the canvas opens. Its page talks to the client over the web channel
// object "context" ("kwp_cw_cmd://" commands): it may close its window, and show, page
// through and hide the board over it. Everyone but the teacher loads the page with their
// own identity in the address.
class H5OperableCourseware : public H5CWView
{
    Q_OBJECT
public:
    H5OperableCourseware(ClassMode mode, const CoursewareInfo &info, QWidget *parent);

    // The command object of a text message: the text without any "kwp_cw_cmd://", read as
    // a JSON object; empty when it is none.
    static QJsonObject commandFromText(const QString &msg);
    // An integer of a jump command; -1 when absent or not a whole number.
    static int jumpValue(const QJsonObject &command, const QString &key);

    void processJumpToBoard(int current, int total);
    void processEndJumpCommand();

    bool isBoardShown() const { return m_boardShown; }
    // Its page reports no page of its own: once loaded, its state carries only its place in
    // the z-order.
    bool IsStateReady() const override { return m_pageLoaded; }
    WebEngineJsContext *jsContext() const { return m_context; }

public slots:
    bool toolBarShouldFaded() const override;
    void loadCourseware() override;
    void OnBringToFront() override;
    void OnBringToBackground() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onCommandReceivedString(const QString &msg);
    void onCommandReceived(const QJsonValue &json);
    void setBoardViewHidden();

private:
    void runCommand(const QJsonObject &command);
    void loadWithIdentity();

    bool m_boardShown = false;
    bool m_pageLoaded = false;
    WebEngineJsContext *m_context = nullptr;
    QWebChannel *m_channel = nullptr;
    QPointer<CoursewareHostConfig> m_hostConfig;
};

} // namespace LS
