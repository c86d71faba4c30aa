/*
 * Gathers the answers to one question into rows and serves them to a Qt view. update() takes a
 * full status each time and appends the participants who have no row yet, with m_uids recording
 * who has one. The times pass through the static helpers of AnswerStatisticsWidget, which hold
 * them between 00:01 and 99:59. data() then reads the stored rows and never goes back to the
 * status.
 */
#include "AnswerStatisticsTableModel.h"

#include "AnswerStatisticsWidget.h"

#include "Base/Locale.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include "IZoneFrame.h"

#include <QApplication>
#include <QColor>
#include <QFont>

namespace LS {
namespace {

constexpr int kColumns = 3;

// The room's name while the participant is in the room, else the name of the key.
QString displayName(const GadgetStudentKey &key)
{
    // The bridge hands names over in the form every view shows; the key's own name came back
    // from the service and was written by the same hands.
    Zontra::UserInfo user;
    if (ZoneFrameWrapper::GetInstance()->GetUserInfo(key.uid, user))
        return QString::fromStdString(user.name);
    return ForeignText::name(key.name);
}

} // namespace

AnswerStatisticsTableModel::AnswerStatisticsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Pass the same question in each call: m_uids does not note which question a row belongs to, so a
// participant listed for one question would be skipped for another.
void AnswerStatisticsTableModel::update(int question, const AnswerCardGadgetStatus &status)
{
    QVector<StatisticsData> collected;
    for (auto it = status.user_answers_map.constBegin(); it != status.user_answers_map.constEnd();
         ++it) {
        // Answers are indexed by question, so a participant with two answers has rows for
        // questions 0 and 1 and is passed over for question 2.
        if (m_uids.contains(it.key().uid) || it.value().size() <= question)
            continue;
        StatisticsData row;
        row.uid = it.key().uid;
        row.name = displayName(it.key());
        row.time =
            AnswerStatisticsWidget::getRealDisplayTime(AnswerStatisticsWidget::durationToTime(
                AnswerStatisticsWidget::answerDurationMs(status, it.value(), question)));
        row.answer = it.value().at(question).answer;
        collected.append(row);
    }
    // Leaving before the reset matters, because a reset makes attached views drop their scroll
    // position and other state even when no row is new.
    if (collected.isEmpty())
        return;
    beginResetModel();
    for (const StatisticsData &row : qAsConst(collected)) {
        // Two keys with the same uid in one status both pass the first test, since m_uids is
        // filled only in this loop. The first in map order is kept.
        if (m_uids.contains(row.uid))
            continue;
        m_rows.append(row);
        m_uids.insert(row.uid);
    }
    endResetModel();
}

QVariant AnswerStatisticsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0 ||
        index.column() >= kColumns)
        return QVariant();
    const StatisticsData &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return row.name;
        case 1:
            return AnswerStatisticsWidget::timeText(row.time);
        default:
            return row.answer;
        }
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setPointSize(14);
        return font;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        return QColor(46, 61, 75);
    case kTimeRole:
        return AnswerStatisticsWidget::timeText(row.time);
    default:
        return QVariant();
    }
}

QVariant
AnswerStatisticsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // The order has to match the columns in data(), and the length has to match kColumns.
    static const char *const kHeaders[] = {"IDS_NAME", "IDS_TIME", "IDS_ANSWER"};
    if (section < 0 || section >= kColumns)
        return QVariant();
    return Locale::GetInstance()->GetStringFromID(QLatin1String(kHeaders[section]));
}

int AnswerStatisticsTableModel::rowCount(const QModelIndex &parent) const
{
    // Rows of a table have no children, so a valid parent must report zero.
    return parent.isValid() ? 0 : m_rows.size();
}

int AnswerStatisticsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

} // namespace LS
