/*
 * Gathers the calls that classroom tools make to the room and the course service, along with
 * random draws and user names. Room calls go through the ZoneFrameWrapper singleton and turn its
 * result codes into plain values such as false, 0 or a fallback name. HTTP actions use a fresh
 * helper object that deletes itself after the answer. The random source is one shared function
 * that can be replaced, and chooseUser() draws from it too.
 */
#include "Helper.h"

#include "ClassroomWindow/ChatDisplayView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/GadgetHttpHelper.h"

#include "IZoneFrame.h"

#include <QDebug>
#include <QRandomGenerator>

namespace LS {
namespace {

constexpr quint32 kWholeRoom = 0;
constexpr quint16 kPriority = 0;

std::function<quint32()> &randomSource()
{
    // A function-local static is built on first use, so it is ready whatever the order in which
    // other statics start.
    static std::function<quint32()> source;
    return source;
}

} // namespace

namespace Helper {

int chooseUser(const QList<int> &uids)
{
    const int n = uids.size();
    if (n == 0)
        return -1;
    if (n == 1)
        return uids.first();
    // Sum of the weights n, n - 1, …, 1; three uids give 6.
    const quint32 total = quint32(n) * quint32(n + 1) / 2;
    quint32 r = randomNumber() % total;
    // Walks the weights until r falls inside one. With three uids weighing 3, 2 and 1, r = 4
    // passes the first, becomes 1 and picks the second.
    for (int k = 0; k < n; ++k) {
        const quint32 weight = quint32(n - k);
        if (r < weight)
            return uids.at(k);
        r -= weight;
    }
    // r starts below the sum of the weights, so the loop has returned by now; this only closes the
    // function.
    return uids.last();
}

bool sendGadgetsRtcMessage(const BaseCmd *cmd)
{
    return ZoneFrameWrapper::GetInstance()->SendCtrlMsg(kWholeRoom, kPriority, cmd) != -1;
}

void sendGadgetsHttpRequest(const std::function<void(GadgetHttpHelper *)> &request,
                            const std::function<void()> &onOk,
                            const std::function<void()> &onError)
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom) {
        // Tool actions belong to an open class; without one there is nobody to record them.
        qWarning() << "sendGadgetsHttpRequest: no open class";
        if (onError)
            onError();
        return;
    }
    auto helper = new GadgetHttpHelper(classroom->GetCourseInfo().course_id);
    // An empty function is not connected, as calling it would throw.
    if (onOk)
        QObject::connect(helper, &GadgetHttpHelper::gadgetOperationOk, helper, onOk);
    if (onError)
        QObject::connect(helper, &GadgetHttpHelper::gadgetOperationError, helper, onError);
    // The helper has no parent, so these two connections are what frees it. The request must
    // therefore end in one of the two signals.
    QObject::connect(helper, &GadgetHttpHelper::gadgetOperationOk, helper, &QObject::deleteLater);
    QObject::connect(helper, &GadgetHttpHelper::gadgetOperationError, helper,
                     &QObject::deleteLater);
    // Runs last, so that even an answer given at once finds its handlers connected.
    request(helper);
}

quint32 randomNumber()
{
    const std::function<quint32()> &source = randomSource();
    return source ? source() : QRandomGenerator::global()->generate();
}

void setRandomSource(const std::function<quint32()> &source)
{
    randomSource() = source;
}

QString displayUserName(const QString &name)
{
    return name.simplified();
}

quint32 getUserId()
{
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    Zontra::UserInfo self;
    // The room reports success as 0.
    if (!zone || zone->get_local_user(self) != 0)
        return 0;
    return self.uid;
}

QString getUserName(int uid)
{
    if (uid == -1)
        return QString();
    Zontra::UserInfo info;
    if (!ZoneFrameWrapper::GetInstance()->GetUserInfo(unsigned(uid), info))
        return QStringLiteral("UID:%1").arg(uid);
    return displayUserName(QString::fromStdString(info.name));
}

int getUserIdentity(int uid)
{
    Zontra::UserInfo info;
    // -1 stands for nobody and is caught before the cast, which would make it a huge unsigned uid.
    if (uid == -1 || !ZoneFrameWrapper::GetInstance()->GetUserInfo(unsigned(uid), info))
        return ChatDisplayView::StudentIdentity;
    switch (RoomRole(info.role)) {
    case RoomRole::Teacher:
        return ChatDisplayView::TeacherIdentity;
    case RoomRole::Staff:
        return ChatDisplayView::AssistantIdentity;
    default:
        return ChatDisplayView::StudentIdentity;
    }
}

bool sendChatMessage(const QString &text)
{
    ChatEvent event;
    event.to_uid = 0;
    event.ver = 1;
    event.uid = qint32(getUserId());
    event.SetMsg(text);
    const int result = ZoneFrameWrapper::GetInstance()->SendChatMsg(kWholeRoom, kPriority, &event);
    if (result != 0)
        qWarning() << "chat line not sent:" << result;
    // Only 0 counts as sent here, whereas sendGadgetsRtcMessage() accepts any result but -1.
    return result == 0;
}

} // namespace Helper

namespace RtcHelper {

int getUserId()
{
    return int(Helper::getUserId());
}

int getUserCount()
{
    return ZoneFrameWrapper::GetInstance()->GetStudentCount();
}

QString getUserName(int uid)
{
    return Helper::getUserName(uid);
}

} // namespace RtcHelper
} // namespace LS
