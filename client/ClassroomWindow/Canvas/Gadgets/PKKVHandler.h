#pragma once

#include "PKKVPackage.h"
#include "PKUserInfo.h"

#include "Common/Sync/BaseCmd.h"

#include <QMap>
#include <QObject>
#include <QVector>

#include <list>

namespace LS {

// The group contest's shared state on one client: the meta record and the member
// packages, as the teacher writes them into the room's store and every client reads them
// back. Teams formed or read here reach the seats through PKGroupMember. GUI thread only.
class PKKVHandler : public QObject
{
    Q_OBJECT
public:
    explicit PKKVHandler(QObject *parent = nullptr);
    ~PKKVHandler() override;

    // Back to a running contest at 0 : 0 with 7-byte member records.
    void initMeta();
    void readUserInfo(int number, const QByteArray &bytes);
    void readMetaData(const PKMetaSyncCmd &cmd);

    // The meta, then the teams of the students present and their packages.
    void pushAllKV();
    void pushUserInfo();
    void updateInfoOnUserPraised(uint uid);
    void sendUserInfoPackage(const PKKVPackage &package);
    // Removes the meta and every package from the store and forgets them here.
    void deleateAllKV();
    // In production, marks the class's contest as done, so that no second one starts.
    void sendPKUnavailableKV();

    bool isPKAvailable() const { return m_meta.available; }
    int getTeamScore(int team) const;
    PKMetaSyncCmd metaCmd() const { return m_meta; }
    QMap<int, PKKVPackage> packages() const { return m_packages; }
    // The members of the team with the most praise; empty on a tie.
    QVector<uint> victoriousTeamUids() const;
    void fillGroupAndPackage(const std::list<uint> &uids);

    quint32 pkMetaKey() const;
    quint32 pkGroupKey(int n) const;

signals:
    void localUserInfoUpdated(LS::PKUserInfo userInfo);
    void userInfoUpdated(LS::PKUserInfo info);
    void newPackageAdded(LS::PKKVPackage package);

private:
    void writeMeta();

    PKMetaSyncCmd m_meta;
    QMap<int, PKKVPackage> m_packages;
    // Set once this client has written the state it holds: copies that come back from the
    // store are then its own earlier writes, and taking them over would undo later praise.
    bool m_ownsWrittenState = false;
};

} // namespace LS
