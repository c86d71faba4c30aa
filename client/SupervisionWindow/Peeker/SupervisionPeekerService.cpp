/*
 * Keeps a video peeker in step with the page of classes on show. Page signals from the manager
 * bring a list of classes, which becomes an array of host ids for the peeker's start when none
 * exists, or for its update when one does. A start needs a page with classes and a known host, and
 * these may come in either order: m_page holds the latest list so that initHostInfo can start with
 * it. A failed start is tried again at the next page change.
 */
#include "SupervisionPeekerService.h"

#include "SupervisionWindow/SupervisionCourseManager.h"
#include "SupervisionWindow/SupervisionScalingSupport.h"

#include "Common/TimeCalibrator.h"
#include "Common/ToastWidget.h"
#include "UserConfig.h"

#include "Base/DebugUtility.h"
#include "Base/Locale.h"

#include <QDateTime>
#include <QDebug>
#include <QWidget>

#include <algorithm>

namespace LS {
namespace {

const int kToastMs = 3000;

// The count goes out as 16 bits, hence the cap at 0xFFFF. With a page size of 8, three classes
// give 3 and ten give 8, so the count never exceeds the array.
uint16_t peerCount(const QList<SupervisionCourseInfo> &courses, const std::vector<uint32_t> &uids)
{
    return uint16_t(std::min<size_t>({size_t(courses.size()), uids.size(), 0xFFFF}));
}

} // namespace

SupervisionPeekerService::SupervisionPeekerService(SupervisionCourseManager *manager,
                                                   QObject *parent)
    : QObject(parent)
{
    connect(manager, &SupervisionPageManager::pageMateUpdated, this,
            &SupervisionPeekerService::onPagedMateChanged);
    // This signal and the next one differ only in the flush flag that reaches the peeker's update.
    connect(
        manager, &SupervisionPageManager::currentPageUpdated, this,
        [this](const QList<SupervisionCourseInfo> &courses) { updatedUserPeeker(courses, true); });
    connect(
        manager, &SupervisionPageManager::currentPageUpdatedWithoutAdvance, this,
        [this](const QList<SupervisionCourseInfo> &courses) { updatedUserPeeker(courses, false); });
}

// The peeker's thread calls into this object and its video sink: it ends first.
SupervisionPeekerService::~SupervisionPeekerService()
{
    if (m_peeker)
        destroyService();
}

// The array is always one full page long, with 0 in the unused places. With a page size of 4,
// hosts 7 and 9 give 7, 9, 0, 0; classes beyond the page size are left out.
std::vector<uint32_t>
SupervisionPeekerService::uidArray(const QList<SupervisionCourseInfo> &courses)
{
    const int size = SupervisionScalingSupport::pageSize();
    std::vector<uint32_t> uids(size_t(size), 0);
    const int filled = std::min(size, courses.size());
    for (int i = 0; i < filled; ++i)
        uids[size_t(i)] = courses.at(i).host_uid;
    return uids;
}

// The user's own id is used when there is one; otherwise the current time in whole seconds stands
// in.
uint32_t SupervisionPeekerService::generateUniquePeekerId()
{
    if (const UserConfig *user = UserConfig::Get())
        return user->GetUid();
    return uint32_t(TimeCalibrator::currentDateTime().toSecsSinceEpoch());
}

void SupervisionPeekerService::initHostInfo(const QString &address)
{
    // The split is at the first colon: "media:9000" gives the host "media" and the port 9000. A
    // port that is not a number becomes 0.
    const int colon = address.indexOf(QLatin1Char(':'));
    bool ok = false;
    const QString host = colon < 0 ? address : address.left(colon);
    int port = (colon < 0 ? address : address.mid(colon + 1)).toInt(&ok);
    if (!ok)
        port = 0;
    qLogAssert(colon > 0 && ok && port > 0 && port <= 0xFFFF,
               QStringLiteral("SupervisionPeekerService::initHostInfo: wrong address"));
    // The same address again must not interrupt a running stream.
    if (host == m_host && port == m_port)
        return;
    m_host = host;
    m_port = port;
    // A peeker streams from the host it was started with.
    if (m_peeker)
        destroyService();
    // Starts with the page last seen. If that page is empty nothing starts, and a later page
    // change does it.
    initPeeker(m_page);
}

bool SupervisionPeekerService::createPeeker()
{
    m_peeker = Zontra::create_peeker();
    if (!m_peeker)
        return false;
    // Registered before the start, so that events of the first connection already find their
    // receiver.
    m_peeker->register_event(this);
    return true;
}

void SupervisionPeekerService::reportPeekerFailure(const char *what, int code)
{
    qWarning().nospace() << "SupervisionPeekerService: " << what << " failed, code " << code
                         << "; the tiles stay without pictures";
    // Each page change may try again and fail again, so the log gets every failure but the user
    // sees one toast until a start succeeds.
    if (m_failureShown)
        return;
    m_failureShown = true;
    ToastWidget::Display(qobject_cast<QWidget *>(parent()),
                         Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_NET_ERROR")),
                         kToastMs);
}

// Callers make sure that no peeker is running. The page is stored before the checks, so one that
// arrives ahead of the host is not lost.
void SupervisionPeekerService::initPeeker(QList<SupervisionCourseInfo> courses)
{
    m_page = courses;
    if (courses.isEmpty() || !hostKnown())
        return;
    if (!createPeeker()) {
        reportPeekerFailure("create_peeker", 0);
        return;
    }
    const std::vector<uint32_t> uids = uidArray(courses);
    qLogAssert(!m_host.isEmpty() && m_port > 0,
               QStringLiteral("SupervisionPeekerService::initPeeker: wrong address"));
    // Held in a local variable because start gets a bare pointer into these bytes.
    const QByteArray host = m_host.toLocal8Bit();
    // The filter is handed over only here: one registered while a peeker runs takes effect at the
    // next start.
    const int result = m_peeker->start(generateUniquePeekerId(), host.constData(), uint16_t(m_port),
                                       peerCount(courses, uids), uids.data(), m_filter);
    if (result != 0) {
        // Nothing streams; the next page change starts afresh.
        destroyService();
        reportPeekerFailure("the peeker's start", result);
        return;
    }
    m_failureShown = false;
}

// An empty page does not end a running peeker; it gets a count of 0.
void SupervisionPeekerService::updatedUserPeeker(QList<SupervisionCourseInfo> info, bool flush)
{
    if (!m_peeker) {
        initPeeker(info);
        return;
    }
    m_page = info;
    const std::vector<uint32_t> uids = uidArray(info);
    m_peeker->update(flush, peerCount(info, uids), uids.data());
}

void SupervisionPeekerService::onPagedMateChanged(int, int, QList<SupervisionCourseInfo> courses)
{
    if (m_peeker)
        updatedUserPeeker(courses, true);
    else
        initPeeker(courses);
}

// Host and page are kept. The null pointer is what sends the next page change through initPeeker.
void SupervisionPeekerService::destroyService()
{
    Zontra::destroy_peeker();
    m_peeker = nullptr;
}

void SupervisionPeekerService::on_connect_notify(uint32_t)
{
    qDebug() << "SupervisionPeekerService::on_connect_notify";
}

// Only emits, because touching members from the library's thread would race with this object's
// own.
void SupervisionPeekerService::on_disconnect_notify()
{
    emit disconnected();
}

void SupervisionPeekerService::on_clean_pic_notify() {}

void SupervisionPeekerService::on_stop_notify(uint32_t uid, uint32_t roomId)
{
    emit singleUserPeekStopped(uid, roomId);
}

} // namespace LS
