#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <set>

class QSortFilterProxyModel;

namespace LS {

class AvatarSettingHttpHelper;
class CourseHttpHelper;
struct GetPraiseResponse;
struct UserInfoResponse;

// The praised participants of the class with their counts and dense ranks (equal counts
// share a rank, the next smaller count takes the next number). Rows stay in arrival
// order; the view's sort proxy orders them.
class PraiseRankingTableModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column { RankColumn, AvatarColumn, NameColumn, WordsColumn, CountColumn, ColumnCount };
    enum Role {
        RankRole = Qt::UserRole,
        CountRole = Qt::UserRole + 1,
        UidRole = Qt::UserRole + 2,
        AvatarUrlRole = Qt::UserRole + 3,
        AvatarFileRole = Qt::UserRole + 4,
    };

    PraiseRankingTableModel(QSortFilterProxyModel *proxy, QObject *parent);

    // Asks the course service for the class's praises; the reply replaces every row.
    void refreshRanking(const QString &courseId);
    QSortFilterProxyModel *proxy() const { return m_proxy; }

    // The table is showing: profiles of participants praised while it was hidden.
    void onTableViewShow();
    void maybeNeedFetchUserInfo(uint uid);
    void fetchPraiseUserInfo(int uid);
    void fetchAllPraiseUserInfo();
    void initRanking();
    void updateAllUserRanking();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex
    index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;

signals:
    void newUserAdded(QList<QString> avatatUrl);

private slots:
    void slotGetPraiseReply(QSharedPointer<LS::GetPraiseResponse> response);
    void slotFetchPraiseUserInfo(QSharedPointer<LS::UserInfoResponse> response);
    void onUserPraised(int uid, int count);

private:
    struct Row
    {
        uint uid = 0;
        QString name;
        int count = 0;
        uint rank = 0;
        QString avatarUrl;
    };

    void rank();
    void requestProfiles(const QVector<uint> &uids);
    int rowOf(uint uid) const;
    Row newRow(uint uid, int count) const;
    void stopLoading();

    QSortFilterProxyModel *m_proxy;
    QVector<Row> m_rows;
    std::set<uint, std::greater<uint>> m_distinctCounts;
    CourseHttpHelper *m_course;
    AvatarSettingHttpHelper *m_profiles;
    QVector<uint> m_pendingUids;
    // Running totals of praises seen while the praise state was on its way.
    QHash<uint, int> m_seenWhileLoading;
    bool m_loading = false;
};

} // namespace LS
