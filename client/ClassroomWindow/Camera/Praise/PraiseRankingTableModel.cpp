/*
 * Holds the praised participants, fed by two sources: the full state from the course service and
 * running totals signalled by the classroom. Whenever counts change, rank() runs before views are
 * notified, so they read counts and ranks that agree. Names and avatar addresses follow in a
 * separate profile reply, and newUserAdded passes the addresses on. While a state request is out,
 * live totals are also kept in m_seenWhileLoading and merged into the reply. The parent widget's
 * visibility decides whether a new participant's profile is requested at once or waits for
 * onTableViewShow().
 */
#include "PraiseRankingTableModel.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/User/AvatarSettingHttpHelper.h"
#include "UserConfig.h"

#include <QColor>
#include <QDebug>
#include <QHash>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <QWidget>

namespace LS {
PraiseRankingTableModel::PraiseRankingTableModel(QSortFilterProxyModel *proxy, QObject *parent)
    : QAbstractItemModel(parent)
    , m_proxy(proxy)
    , m_course(new CourseHttpHelper(this))
    , m_profiles(new AvatarSettingHttpHelper(this))
{
    connect(m_course, &CourseHttpHelper::getPraiseReply, this,
            &PraiseRankingTableModel::slotGetPraiseReply);
    // A failed praise state leaves the table as the room's praises made it.
    connect(m_course, &CourseHttpHelper::getPraiseNetError, this, [this] { stopLoading(); });
    connect(m_profiles, &AvatarSettingHttpHelper::signal_fetchUserInfoResponse, this,
            &PraiseRankingTableModel::slotFetchPraiseUserInfo);
    // The connection is made only here, so live praises reach the model only if the classroom
    // exists at construction.
    if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom()) {
        connect(classroom, &ClassroomWindow::signal_userPraiseCountChanged, this,
                &PraiseRankingTableModel::onUserPraised);
    }
}

void PraiseRankingTableModel::refreshRanking(const QString &courseId)
{
    GetPraiseRequest request;
    request.course_id = courseId;
    // Raised before the request goes out, so each praise from now on is remembered for the merge.
    m_loading = true;
    m_course->getPraiseRequest(request);
}

void PraiseRankingTableModel::slotGetPraiseReply(QSharedPointer<GetPraiseResponse> response)
{
    if (!ZoneFrameWrapper::GetInstance() || !response)
        return;
    // A refusal carries no praises: the table keeps what it shows rather than claim
    // that nobody was praised.
    if (response->code != 0) {
        qWarning() << "PraiseRankingTableModel: praise state refused, code" << response->code;
        stopLoading();
        return;
    }
    beginResetModel();
    m_rows.clear();
    for (const PraiseInfo &item : qAsConst(response->praises)) {
        // Only praised participants get a row; a zero count would otherwise take a rank.
        if (item.praise != 0)
            m_rows.append(newRow(uint(item.uid), item.praise));
    }
    // The state may have left the service before praises that the room has already
    // brought: those counts are newer.
    for (auto it = m_seenWhileLoading.constBegin(); it != m_seenWhileLoading.constEnd(); ++it) {
        // The larger count wins. If the reply says 3 and the room reported 4 meanwhile, the row
        // shows 4; if the reply already says 5, it stays 5. A participant the reply lacks gets a
        // row of their own.
        const int found = rowOf(it.key());
        if (found < 0)
            m_rows.append(newRow(it.key(), it.value()));
        else
            m_rows[found].count = qMax(m_rows[found].count, it.value());
    }
    // Must follow the merge, because it empties m_seenWhileLoading.
    stopLoading();
    // Inside the reset, so views that reread the table afterwards find finished ranks.
    rank();
    endResetModel();
    // The rows were rebuilt without avatar addresses, so profiles are requested for all of them,
    // known ones included.
    fetchAllPraiseUserInfo();
}

void PraiseRankingTableModel::slotFetchPraiseUserInfo(QSharedPointer<UserInfoResponse> response)
{
    if (!response)
        return;
    if (response->code != 0) {
        HttpErrorHandler::handleError(response->code, qobject_cast<QWidget *>(QObject::parent()),
                                      QString());
        return;
    }
    // The pointers lead into the response's own list, which stays alive and unchanged for the
    // length of this call. If a uid comes twice, the later entry wins.
    QHash<uint, const UserProfileInfo *> byUid;
    for (const UserProfileInfo &info : qAsConst(response->infos))
        byUid.insert(uint(info.uid), &info);
    QList<QString> urls;
    for (Row &row : m_rows) {
        // A reply may cover a single participant; rows it does not mention keep their name and
        // avatar.
        const UserProfileInfo *info = byUid.value(row.uid);
        if (!info)
            continue;
        row.name = info->nick_name;
        row.avatarUrl = info->photo_url;
        urls.append(info->photo_url);
    }
    // Avatar and name are neighbouring columns, so one range covers both. Counts and ranks are
    // untouched here.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, AvatarColumn), index(m_rows.size() - 1, NameColumn));
    emit newUserAdded(urls);
}

void PraiseRankingTableModel::onUserPraised(int uid, int count)
{
    qInfo().nospace() << " PraiseRankingTableModel::onUserPraised uid= " << uint(uid)
                      << ",count=" << count;
    // The count is a total, not a step, so a later praise for the same uid simply replaces the
    // earlier entry.
    if (m_loading)
        m_seenWhileLoading.insert(uint(uid), count);
    const int found = rowOf(uint(uid));
    if (found >= 0) {
        m_rows[found].count = count;
        rank();
        // One new count can move other ranks, so the whole table is reported. Counts 5, 3, 3 rank
        // 1, 2, 2; when the last rises to 4, the ranks become 1, 3, 2.
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, ColumnCount - 1));
        return;
    }
    // The new row can shift the ranks of the others too, and the reset covers them along with it.
    beginResetModel();
    Row row;
    row.uid = uint(uid);
    row.name = text("IDS_UNKNOWN_USER");
    row.count = count;
    m_rows.append(row);
    rank();
    endResetModel();
    // Called after the row is in place, since a profile reply is matched against the existing
    // rows.
    maybeNeedFetchUserInfo(uint(uid));
}

// A table off screen asks when it is next shown. Visibility, not the hidden flag: the
// view was moved into its container, which clears that flag before any show.
void PraiseRankingTableModel::maybeNeedFetchUserInfo(uint uid)
{
    auto *view = qobject_cast<QWidget *>(QObject::parent());
    if (view && view->isVisible()) {
        fetchPraiseUserInfo(int(uid));
        return;
    }
    // Someone praised several times while the table is hidden is asked for once.
    if (!m_pendingUids.contains(uid))
        m_pendingUids.append(uid);
}

void PraiseRankingTableModel::onTableViewShow()
{
    if (m_pendingUids.isEmpty())
        return;
    // Everyone waiting goes out in one request, and the list is then emptied so the next show does
    // not ask again.
    requestProfiles(m_pendingUids);
    m_pendingUids.clear();
}

void PraiseRankingTableModel::fetchPraiseUserInfo(int uid)
{
    requestProfiles({uint(uid)});
}

void PraiseRankingTableModel::fetchAllPraiseUserInfo()
{
    QVector<uint> uids;
    for (const Row &row : qAsConst(m_rows))
        uids.append(row.uid);
    if (!uids.isEmpty())
        requestProfiles(uids);
}

void PraiseRankingTableModel::requestProfiles(const QVector<uint> &uids)
{
    m_profiles->fetchUserInfo(uids);
}

// The order matters: the second step looks up each row's count in the set built by the first.
void PraiseRankingTableModel::rank()
{
    initRanking();
    updateAllUserRanking();
}

void PraiseRankingTableModel::initRanking()
{
    // Rebuilt from scratch because a changed count may leave its old value without a row. The set
    // sorts from largest to smallest and keeps equal counts once.
    m_distinctCounts.clear();
    for (const Row &row : qAsConst(m_rows))
        m_distinctCounts.insert(uint(row.count));
}

// One plus the number of distinct counts above the row's own.
void PraiseRankingTableModel::updateAllUserRanking()
{
    for (Row &row : m_rows) {
        // Counts 9, 9, 5 give the set {9, 5}: both nines are at distance 0 and rank 1, the five is
        // at distance 1 and rank 2.
        const auto at = m_distinctCounts.find(uint(row.count));
        row.rank = uint(std::distance(m_distinctCounts.begin(), at)) + 1;
    }
}

void PraiseRankingTableModel::stopLoading()
{
    // Dropped on failure as well; the rows already hold these totals, since onUserPraised()
    // applies them at once.
    m_seenWhileLoading.clear();
    m_loading = false;
}

// Named as the room knows the participant until the profile arrives.
PraiseRankingTableModel::Row PraiseRankingTableModel::newRow(uint uid, int count) const
{
    Row row;
    row.uid = uid;
    Zontra::UserInfo user;
    // When the room does not know the uid or has an empty name for it, the unknown-user text is
    // used.
    if (ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, user))
        row.name = QString::fromStdString(user.name);
    if (row.name.isEmpty())
        row.name = text("IDS_UNKNOWN_USER");
    row.count = count;
    return row;
}

int PraiseRankingTableModel::rowOf(uint uid) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].uid == uid)
            return i;
    }
    // Callers take a negative result as "not listed yet" and append a row.
    return -1;
}

QVariant PraiseRankingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() >= m_rows.size() ||
        index.column() >= ColumnCount)
        return QVariant();
    const Row &row = m_rows[index.row()];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Ranks 1 to 3 fall through to an empty value, because the delegate draws a medal there.
        // The trailing spaces keep the right-aligned number off the cell's edge.
        if (column == RankColumn && row.rank >= 4)
            return QString(QString::number(row.rank) + QStringLiteral("    "));
        if (column == NameColumn)
            return row.name;
        if (column == WordsColumn)
            return text("IDS_PRAISE_COUNT");
        if (column == CountColumn)
            return row.count;
        return QVariant();
    case Qt::TextAlignmentRole:
        if (column == RankColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole:
        if (column == RankColumn || column == NameColumn)
            return QColor(26, 61, 75);
        if (column == WordsColumn)
            return QColor(127, 137, 154);
        if (column == CountColumn)
            return QColor(26, 165, 255);
        return QVariant();
    case RankRole:
        return column == RankColumn ? QVariant(row.rank) : QVariant();
    case CountRole:
        // Count and uid are answered for every column, so the sort proxy can compare rows
        // whichever column it sorts by.
        return row.count;
    case UidRole:
        return row.uid;
    case AvatarUrlRole:
        return row.avatarUrl.isEmpty() ? QVariant() : QVariant(row.avatarUrl);
    case AvatarFileRole: {
        // Named after the whole address, as the download queue stores it.
        const QString path =
            row.avatarUrl.isEmpty() ? QString() : UserConfig::UrlToLocalPath(QUrl(row.avatarUrl));
        // Without a path the delegate falls back to the default avatar.
        return path.isEmpty() ? QVariant() : QVariant(path);
    }
    default:
        return QVariant();
    }
}

int PraiseRankingTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has rows, and index() likewise refuses a valid
    // parent.
    return parent.isValid() ? 0 : m_rows.size();
}

int PraiseRankingTableModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return ColumnCount;
}

QModelIndex PraiseRankingTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PraiseRankingTableModel::parent(const QModelIndex &child) const
{
    Q_UNUSED(child)
    return QModelIndex();
}

} // namespace LS
