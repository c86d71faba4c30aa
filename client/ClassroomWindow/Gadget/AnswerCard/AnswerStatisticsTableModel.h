#pragma once

#include "Http/Gadget/GadgetRecords.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QTime>
#include <QVector>

namespace LS {

// The answers of one question per participant: name, time taken and answer. A row is
// added once the participant has answered and stays as it was then.
class AnswerStatisticsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct StatisticsData
    {
        quint32 uid = 0;
        QString name;
        QTime time;
        QString answer;
    };

    static constexpr int kTimeRole = Qt::UserRole + 1;

    explicit AnswerStatisticsTableModel(QObject *parent = nullptr);

    void update(int question, const LS::AnswerCardGadgetStatus &status);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant
    headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

private:
    QSet<quint32> m_uids;
    QVector<StatisticsData> m_rows;
};

} // namespace LS
