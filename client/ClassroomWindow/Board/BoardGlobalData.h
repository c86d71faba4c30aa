#pragma once

#include "ClassroomWindow/Board/Singleton.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace Zontra {
struct UserInfo;
}

namespace LS {

class BoardStandardObject;

// The local user's board settings and identity, the counters of new stroke and object
// ids, and the objects waiting for a z-order value. GUI thread only.
class BoardGlobalData : public QObject, public Utility::Singleton<BoardGlobalData>
{
    Q_OBJECT
    friend class Utility::Singleton<BoardGlobalData>;

public:
    int getUserId() const;
    bool isMe(int uid) const;
    // Room role and state of a user; -1 stands for the local user.
    bool isTeacher(int uid) const;
    bool isAllAuthorized(int uid) const;
    // The teacher may edit everything, anybody else only what they created.
    bool isEditable(int creatorId) const;
    // The same rule for another member: an erasure from `uid` counts for its own strokes,
    // and for anybody's when `uid` is the teacher.
    bool mayErase(int uid, quint64 strokeUniqueId) const;
    // The rule for a caller that knows whether `uid` is a teacher.
    static bool mayErase(int uid, quint64 strokeUniqueId, bool uidIsTeacher);
    // The members, the local user among them, whose erasures count for anybody's strokes:
    // for checks made away from the GUI thread. A member seen as a teacher in this class
    // stays one after it leaves: its erasures in the room's record count as they did live.
    QSet<int> teacherIds();
    // A member's pointer is shown when that member's toolbar offers it: the teacher's, or
    // a user's authorised on the board.
    bool mayPoint(int uid) const;
    QString getUserNameById(int uid) const;

    quint32 newUnitId();
    // The highest stroke id of the local user in the room; the base never goes down, so
    // no id this user has used comes again.
    void setUnitIdBase(int base);
    // The room's strokes are on their way: until setUnitIdBase no stroke may be numbered.
    void awaitUnitIdBase() { m_unitIdBaseAwaited = true; }
    bool isUnitIdBaseAwaited() const { return m_unitIdBaseAwaited; }

    // The next id of the granted object-id block, (base, limit] within 1..65535; 0 when
    // no block is known or it is used up. Asks for the next block once before it runs out.
    quint16 newObjectId();
    // A block granted while the current one still has ids is kept for when it runs out.
    void setObjectIdBaseLimitValue(int base, int limit);
    // The block as the room holds it after an entry: it replaces the block in use, a block
    // kept for later and a request still open, whose grant went with the connection.
    void restoreObjectIdBaseLimitValue(int base, int limit);
    bool isObjectIdBaseLimitValid() const;

    int getTextSize() const { return m_textSize; }
    void setTextSize(int size) { m_textSize = size; }
    int getWritingWidth() const { return m_writingWidth; }
    void setWritingWidth(int width);
    QColor getTextColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor getWritingColor() const { return m_writingColor; }
    void setWritingColor(const QColor &color);
    // Defaults of the toolbar's operating mode; emits nothing.
    void switchToMode(bool flag);

    void insertPendingZObject(BoardStandardObject *object);
    // A granted z-order value goes to the oldest object still waiting.
    void updatePendingZObject(int z);

    // Folders for the stroke pictures of the recognition test, from "AI.txt".
    QStringList getAITestDirectoryList();
    bool isAITestAvailable() const { return !m_aiTestDirectoryList.isEmpty(); }
    QString getAITestDirectory() const { return m_aiTestDirectory; }
    void setAITestDirectory(const QString &directory) { m_aiTestDirectory = directory; }
    void loadAITestFile();

    void reset();

signals:
    void textColorChanged();
    void writingWidthChanged();
    void writingColorChanged();

private:
    BoardGlobalData();
    ~BoardGlobalData() override;

    bool findUser(int uid, Zontra::UserInfo &out) const;
    int lastObjectIdOfBlock() const;
    bool hasObjectIdsLeft() const;
    void requestNextObjectIdBlock();
    void useObjectIdBlock(int base, int limit);

    int m_textSize;
    int m_writingWidth;
    QColor m_textColor;
    QColor m_writingColor;
    int m_unitIdBase = 0;
    bool m_unitIdBaseAwaited = false;
    int m_objectIdBase = -1;
    int m_objectIdLimit = -1;
    // Ids left in the block when the next one is asked for.
    int m_objectIdReserve = 0;
    int m_nextObjectIdBase = -1;
    int m_nextObjectIdLimit = -1;
    bool m_objectIdBlockRequested = false;
    // Guarded: an object deleted outright must never receive a grant.
    QList<QPointer<BoardStandardObject>> m_pendingZObjects;
    QString m_aiTestDirectory;
    QStringList m_aiTestDirectoryList;
    QSet<int> m_teachersSeen;
};

} // namespace LS
