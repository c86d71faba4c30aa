/*
 * Forms the contest's teams, counts praise and keeps the room's store and the local copy in step.
 * On the writing side, students are drawn into teams and packed into numbered packages, and each
 * later praise rewrites one package and then the meta. On the reading side, values from the store
 * are decoded into the same members and announced by signals. The first local write ends the
 * reading side until deleateAllKV resets the state.
 */
#include "PKKVHandler.h"

#include "PKGroupMember.h"

#include "Base/DebugUtility.h"
#include "Base/ServerConfig.h"
#include "ClassroomWindow/Helper.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "UserConfig.h"

#include <QDebug>

#include <limits>

namespace LS {
namespace {

// The team of the first student of a pair: the top bit of a fresh random number.
int drawTeam()
{
    return int(Helper::randomNumber() >> 31);
}

bool isStudent(uint uid)
{
    Zontra::UserInfo info;
    return ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, info) && IsStudent(info.role);
}

} // namespace

PKKVHandler::PKKVHandler(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<PKUserInfo>("LS::PKUserInfo");
    qRegisterMetaType<PKKVPackage>("LS::PKKVPackage");
    initMeta();
}

PKKVHandler::~PKKVHandler() = default;

void PKKVHandler::initMeta()
{
    m_meta = PKMetaSyncCmd();
    m_meta.available = true;
    m_meta.user_info_length = PKUserInfo::kSize;
    m_meta.groups = {{0, 0}, {1, 0}};
}

quint32 PKKVHandler::pkMetaKey() const
{
    return SyncKeySpace::PKMeta;
}

quint32 PKKVHandler::pkGroupKey(int n) const
{
    return SyncKeySpace::PKMemberPackageKey(n);
}

void PKKVHandler::readMetaData(const PKMetaSyncCmd &cmd)
{
    if (m_ownsWrittenState)
        return;
    m_meta = cmd;
}

// Expects the meta to have been read first, since it gives the step; until then the length from
// initMeta applies. With a step of 9, records start at 0, 9, 18 and the last 2 bytes of each are
// skipped.
void PKKVHandler::readUserInfo(int number, const QByteArray &bytes)
{
    const UserConfig *user = UserConfig::Get();
    if (!user || m_ownsWrittenState)
        return;
    // The record length comes from another client: it only sets the step, and a record
    // never reads more than its fields or past the end of the value.
    const int step = m_meta.user_info_length > 0 ? m_meta.user_info_length : PKUserInfo::kSize;
    const auto known = m_packages.constFind(number);
    const bool isNew = known == m_packages.constEnd();
    PKKVPackage package = isNew ? PKKVPackage(number) : *known;
    for (int offset = 0; offset < bytes.size(); offset += step) {
        const int length = qMin(qMin(step, PKUserInfo::kSize), bytes.size() - offset);
        const PKUserInfo info = PKUserInfo::fromBytes(bytes.constData() + offset, length);
        if (info.uid == user->GetUid())
            emit localUserInfoUpdated(info);
        // A new package is collected silently and announced once as a whole; for a known one each
        // record with a changed praise count is announced by itself, and uids it does not hold are
        // not added.
        if (isNew)
            package.insert(info);
        else if (package.updateUserInfo(info.uid, info))
            emit userInfoUpdated(info);
        PKGroupMember::get()->addMember(info.uid, info.signedTeam());
    }
    // The loop worked on a copy. It goes into the map before the signal, so that a slot asking for
    // packages() finds it there.
    m_packages.insert(number, package);
    if (isNew)
        emit newPackageAdded(package);
}

void PKKVHandler::writeMeta()
{
    // Set before the write, so that a copy coming back at once is already refused by the read
    // methods.
    m_ownsWrittenState = true;
    ZoneFrameWrapper::GetInstance()->KVSet(pkMetaKey(), &m_meta);
}

void PKKVHandler::pushAllKV()
{
    // The meta goes first because readers take the length of a member record from it.
    writeMeta();
    pushUserInfo();
}

void PKKVHandler::pushUserInfo()
{
    std::list<uint> uids;
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    // Without a user list nothing here has changed yet: the packages and the ownership flag stay
    // as they were.
    if (!zone || zone->get_user_list(uids) != 0 || uids.empty()) {
        qLogAssert(false, QStringLiteral("PKKVHandler::pushUserInfo empty user list"));
        return;
    }
    m_ownsWrittenState = true;
    fillGroupAndPackage(uids);
    for (const PKKVPackage &package : qAsConst(m_packages)) {
        sendUserInfoPackage(package);
        // Since readUserInfo ignores packages once this client owns the state, listeners here
        // learn of its own packages through this signal.
        emit newPackageAdded(package);
    }
}

// Splits students in pairs: the first gets a drawn team, the second the other one, so team sizes
// differ by at most one. Draws of 1 and then 0 give the teams 1, 0, 0, 1. Users who are not
// students take no place in a pair.
void PKKVHandler::fillGroupAndPackage(const std::list<uint> &uids)
{
    int pendingTeam = drawTeam();
    bool firstOfPair = true;
    PKKVPackage current(0);
    for (uint uid : uids) {
        if (!isStudent(uid))
            continue;
        int team = pendingTeam;
        if (!firstOfPair) {
            team = 1 - pendingTeam;
            pendingTeam = drawTeam();
        }
        firstOfPair = !firstOfPair;
        PKGroupMember::get()->addMember(uid, team);
        PKUserInfo info;
        info.uid = uid;
        info.team = quint8(team);
        current.insert(info);
        // Storing a package the moment it is full leaves only a partly filled one for the end: 130
        // students give package 0 with 128 and package 1 with 2.
        if (current.isFull()) {
            m_packages.insert(current.number(), current);
            current = PKKVPackage(current.number() + 1);
        }
    }
    if (!current.isEmpty())
        m_packages.insert(current.number(), current);
}

void PKKVHandler::sendUserInfoPackage(const PKKVPackage &package)
{
    int length = 0;
    const std::unique_ptr<char[]> buffer = package.generateBuffer(length);
    Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    const int result =
        zone ? zone->kv_set(pkGroupKey(package.number()), buffer.get(), uint32_t(length)) : -1;
    if (result != 0)
        qLogAssert(false, QStringLiteral("PKKVHandler::pushUserInfo set kv failed"));
}

void PKKVHandler::updateInfoOnUserPraised(uint uid)
{
    for (auto it = m_packages.begin(); it != m_packages.end(); ++it) {
        PKUserInfo info;
        if (!it->increasePraiseIfContains(uid, info))
            continue;
        m_ownsWrittenState = true;
        sendUserInfoPackage(*it);
        const int team = info.signedTeam();
        // A member without a team (-1) keeps the personal praise but adds to no team's score.
        if (team >= 0 && team < m_meta.groups.size())
            ++m_meta.groups[team].praise_count;
        writeMeta();
        emit userInfoUpdated(info);
        return;
    }
}

void PKKVHandler::deleateAllKV()
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    bridge->KVDelete(pkMetaKey());
    // The packages supply the key numbers, so they are cleared only after their keys are deleted.
    for (const PKKVPackage &package : qAsConst(m_packages))
        bridge->KVDelete(pkGroupKey(package.number()));
    initMeta();
    m_packages.clear();
    m_ownsWrittenState = false;
}

void PKKVHandler::sendPKUnavailableKV()
{
    if (ServerConfig::GetInstance()->GetEnv() != ServerConfig::PD)
        return;
    m_meta.available = false;
    writeMeta();
}

int PKKVHandler::getTeamScore(int team) const
{
    return team >= 0 && team < m_meta.groups.size() ? m_meta.groups.at(team).praise_count : 0;
}

// Scores of 3 and 5 make the second group the leader; 4 and 4 return empty at the second group,
// and so does an untouched contest at 0 : 0.
QVector<uint> PKKVHandler::victoriousTeamUids() const
{
    int highest = std::numeric_limits<int>::min();
    int leader = -1;
    bool hasLeader = false;
    for (const PKGroupItem &group : m_meta.groups) {
        if (hasLeader && group.praise_count == highest)
            return {};
        if (!hasLeader || group.praise_count > highest) {
            highest = group.praise_count;
            leader = group.id;
            hasLeader = true;
        }
    }
    QVector<uint> winners;
    if (!hasLeader)
        return winners;
    for (const PKKVPackage &package : m_packages)
        winners += package.uidToGroup(leader);
    return winners;
}

} // namespace LS
