/*
 * Holds the drawing settings, the permission checks and the id supplies that board code draws on.
 * Questions about users are answered from the zone bridge's current user data, with -1 standing
 * for the local user, while teachers once seen are also remembered. Object ids come from blocks:
 * one is used up while the next is requested early and parked. Objects waiting for a z value stand
 * in a queue, and reset() puts the whole state back to its start.
 */
#include "BoardGlobalData.h"

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "UserConfig.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <map>

namespace LS {
namespace {

const int kDefaultTextSize = 50;
const int kDefaultWritingWidth = 4;
const int kHighestObjectId = 0xFFFF;

const QColor &defaultTextColor()
{
    static const QColor color = castToColor(BoardColorBlue);
    return color;
}

const QColor &defaultWritingColor()
{
    static const QColor color = castToColor(BoardColorBlue);
    return color;
}

} // namespace

BoardGlobalData::BoardGlobalData()
    : m_textSize(kDefaultTextSize)
    , m_writingWidth(kDefaultWritingWidth)
    , m_textColor(defaultTextColor())
    , m_writingColor(defaultWritingColor())
{
    // Remembering teachers as they are added lets teacherIds() still name one whom the user map no
    // longer lists; entries go only in reset().
    connect(ZoneFrameWrapper::GetInstance(), &ZoneFrameWrapper::signal_on_remote_user_add, this,
            [this](const Zontra::UserInfo &user) {
                if (IsTeacher(user.role))
                    m_teachersSeen.insert(int(user.uid));
            });
}

BoardGlobalData::~BoardGlobalData() = default;

int BoardGlobalData::getUserId() const
{
    const UserConfig *config = UserConfig::Get();
    return config ? static_cast<int>(config->GetUid()) : 0;
}

bool BoardGlobalData::isMe(int uid) const
{
    return uid == getUserId();
}

bool BoardGlobalData::findUser(int uid, Zontra::UserInfo &out) const
{
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // Both -1 and the user's own id read the local record; cast to unsigned, -1 would ask for user
    // 4294967295.
    if (uid == -1 || isMe(uid))
        return bridge->GetLocalUserInfo(out);
    return bridge->GetUserInfo(static_cast<unsigned>(uid), out);
}

bool BoardGlobalData::isTeacher(int uid) const
{
    Zontra::UserInfo user;
    return findUser(uid, user) && IsTeacher(user.role);
}

bool BoardGlobalData::isAllAuthorized(int uid) const
{
    Zontra::UserInfo user;
    return findUser(uid, user) && HasStateBit(user.state, UserStateBit::Board);
}

bool BoardGlobalData::isEditable(int creatorId) const
{
    // A local teacher may edit everything, anyone else only what they created.
    return isTeacher(-1) || isMe(creatorId);
}

bool BoardGlobalData::mayErase(int uid, quint64 strokeUniqueId) const
{
    // The check for -1 comes first because isTeacher(-1) would answer for the local user.
    return mayErase(uid, strokeUniqueId, uid != -1 && isTeacher(uid));
}

// Takes the teacher answer from the caller, so it needs no user lookup. For stroke id 0x500000007
// the low 32 bits are 7: user 7 may erase it, user 8 only as a teacher.
bool BoardGlobalData::mayErase(int uid, quint64 strokeUniqueId, bool uidIsTeacher)
{
    // -1 names the local user in the queries, never a member who sent something.
    if (uid == -1)
        return false;
    // The low half of a stroke's unique id is its writer.
    return quint32(strokeUniqueId) == quint32(uid) || uidIsTeacher;
}

QSet<int> BoardGlobalData::teacherIds()
{
    std::map<uint32_t, Zontra::UserInfo> users;
    if (ZoneFrameWrapper::GetInstance()->GetUserMap(users)) {
        for (const auto &user : users) {
            if (!isMe(int(user.first)) && IsTeacher(user.second.role))
                m_teachersSeen.insert(int(user.first));
        }
    }
    QSet<int> teachers = m_teachersSeen;
    // The own id may have been remembered under an earlier role, so it is taken out first and put
    // back only if the current role is teacher.
    teachers.remove(getUserId());
    // The local user's role is its own, as isTeacher reads it.
    if (isTeacher(-1))
        teachers.insert(getUserId());
    return teachers;
}

bool BoardGlobalData::mayPoint(int uid) const
{
    return uid != -1 && (isTeacher(uid) || isAllAuthorized(uid));
}

QString BoardGlobalData::getUserNameById(int uid) const
{
    Zontra::UserInfo user;
    if (!findUser(uid, user))
        return QString();
    return QString::fromStdString(user.name);
}

quint32 BoardGlobalData::newUnitId()
{
    return static_cast<quint32>(++m_unitIdBase);
}

void BoardGlobalData::setUnitIdBase(int base)
{
    // The base never moves back, or ids already given out would repeat: at 12, a base of 9 leaves
    // it at 12 and the next id is 13.
    m_unitIdBase = qMax(m_unitIdBase, base);
    m_unitIdBaseAwaited = false;
}

int BoardGlobalData::lastObjectIdOfBlock() const
{
    // Ids past 65535 would wrap into other users' blocks.
    return qMin(m_objectIdLimit, kHighestObjectId);
}

// m_objectIdBase is the last id handed out, and the limit itself is still usable: base 100 with
// limit 200 yields 101 to 200.
bool BoardGlobalData::hasObjectIdsLeft() const
{
    return isObjectIdBaseLimitValid() && m_objectIdBase >= 0 &&
           m_objectIdBase < lastObjectIdOfBlock();
}

// Returns 0 when no id can be given. Callers must treat that as a failure, since real ids start at
// 1.
quint16 BoardGlobalData::newObjectId()
{
    if (!hasObjectIdsLeft()) {
        // With no parked block, a new one is requested only if a block was set before; until the
        // first arrives, this just returns 0.
        if (m_nextObjectIdBase == -1 || m_nextObjectIdLimit == -1) {
            if (isObjectIdBaseLimitValid())
                requestNextObjectIdBlock();
            return 0;
        }
        useObjectIdBlock(m_nextObjectIdBase, m_nextObjectIdLimit);
        // The parked block may itself be empty or start past the highest id.
        if (!hasObjectIdsLeft())
            return 0;
    }
    ++m_objectIdBase;
    // For a block from 100 to 200 the reserve is 10, so the request goes out once id 190 is taken.
    if (lastObjectIdOfBlock() - m_objectIdBase <= m_objectIdReserve)
        requestNextObjectIdBlock();
    return static_cast<quint16>(m_objectIdBase);
}

void BoardGlobalData::requestNextObjectIdBlock()
{
    // The flag stays set while a block is parked, so no further one is requested until
    // useObjectIdBlock() switches over.
    if (m_objectIdBlockRequested)
        return;
    m_objectIdBlockRequested = true;
    qInfo() << "Board object ids running out at" << m_objectIdBase << "of" << m_objectIdLimit
            << "- asking for the next block";
    ZoneFrameWrapper::GetInstance()->RequestBoardObjectIdBlock();
}

void BoardGlobalData::useObjectIdBlock(int base, int limit)
{
    m_objectIdBase = base;
    m_objectIdLimit = limit;
    // At least 1, so that even a block of fewer than ten ids asks ahead.
    m_objectIdReserve = qMax(1, (limit - base) / 10);
    m_nextObjectIdBase = -1;
    m_nextObjectIdLimit = -1;
    m_objectIdBlockRequested = false;
}

void BoardGlobalData::setObjectIdBaseLimitValue(int base, int limit)
{
    // The block asked for ahead of time waits until the current one is used up.
    if (m_objectIdBlockRequested && hasObjectIdsLeft()) {
        m_nextObjectIdBase = base;
        m_nextObjectIdLimit = limit;
        return;
    }
    // Taken at once when nothing was requested or the current block has run out.
    useObjectIdBlock(base, limit);
}

// Replaces the current block even if it has ids left, and drops a parked block and the mark of a
// pending request.
void BoardGlobalData::restoreObjectIdBaseLimitValue(int base, int limit)
{
    useObjectIdBlock(base, limit);
}

bool BoardGlobalData::isObjectIdBaseLimitValid() const
{
    return m_objectIdBase != -1 && m_objectIdLimit != -1;
}

void BoardGlobalData::setWritingWidth(int width)
{
    if (width == m_writingWidth)
        return;
    m_writingWidth = width;
    emit writingWidthChanged();
}

void BoardGlobalData::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    emit textColorChanged();
}

void BoardGlobalData::setWritingColor(const QColor &color)
{
    if (color == m_writingColor)
        return;
    m_writingColor = color;
    emit writingColorChanged();
}

void BoardGlobalData::switchToMode(bool flag)
{
    // The fields are set directly, so no change signals go out.
    m_textSize = kDefaultTextSize;
    m_writingWidth = kDefaultWritingWidth;
    m_textColor = castToColor(flag ? BoardColorRed : BoardColorBlue);
    m_writingColor = m_textColor;
}

void BoardGlobalData::insertPendingZObject(BoardStandardObject *object)
{
    if (!object)
        return;
    m_pendingZObjects.append(object);
    // The captured pointer is only compared, never dereferenced. An object queued twice is also
    // connected twice, and each call removes one entry.
    connect(object, &BoardObject::destroyed, this, [this, object] {
        for (int i = 0; i < m_pendingZObjects.size(); ++i) {
            if (m_pendingZObjects.at(i) == object) {
                m_pendingZObjects.removeAt(i);
                return;
            }
        }
    });
    // An object deleted without destroy() leaves only a null entry behind.
    connect(object, &QObject::destroyed, this,
            [this] { m_pendingZObjects.removeAll(QPointer<BoardStandardObject>()); });
}

void BoardGlobalData::updatePendingZObject(int z)
{
    if (m_pendingZObjects.isEmpty())
        return;
    // Values are matched by order alone: each z goes to the object at the head of the queue.
    const QPointer<BoardStandardObject> object = m_pendingZObjects.takeFirst();
    if (!object)
        return;
    object->setZ(z);
    // Emitted after setZ(), so that listeners read the new z.
    emit object->modified();
}

QStringList BoardGlobalData::getAITestDirectoryList()
{
    // Read on first use; while the list stays empty, each call tries the file again.
    if (m_aiTestDirectoryList.isEmpty())
        loadAITestFile();
    return m_aiTestDirectoryList;
}

void BoardGlobalData::loadAITestFile()
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/AI.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // readLine keeps the line break, so only the end of the file reads as empty.
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine())
        m_aiTestDirectoryList.append(QString::fromLocal8Bit(line).trimmed());
    file.close();
    if (!m_aiTestDirectoryList.isEmpty())
        m_aiTestDirectory = m_aiTestDirectoryList.first();
}

void BoardGlobalData::reset()
{
    m_textSize = kDefaultTextSize;
    m_writingWidth = kDefaultWritingWidth;
    m_textColor = defaultTextColor();
    m_writingColor = defaultWritingColor();
    m_unitIdBase = 0;
    m_unitIdBaseAwaited = false;
    // Without a valid block, newObjectId() returns 0 and requests nothing until a block is set
    // again.
    m_objectIdBase = -1;
    m_objectIdLimit = -1;
    m_objectIdReserve = 0;
    m_nextObjectIdBase = -1;
    m_nextObjectIdLimit = -1;
    m_objectIdBlockRequested = false;
    // Connections made for queued objects remain, but their handlers then find nothing to remove.
    m_pendingZObjects.clear();
    m_aiTestDirectory.clear();
    m_aiTestDirectoryList.clear();
    m_teachersSeen.clear();
}

} // namespace LS
