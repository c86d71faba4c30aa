#pragma once

#include "AnswerCard.h"

#include <QObject>

namespace LS {

// Tells the whole room what happened to the answer card (command 12).
class AnswerSyncHelper : public QObject
{
    Q_OBJECT
public:
    explicit AnswerSyncHelper(QObject *parent = nullptr);

    void storePrepareCardData(const AnswerCard::PrepareData &data) { m_data = data; }
    AnswerCard::PrepareData stroedPrepareData() const { return m_data; }

    // The stored card. Its results go out as placeholders: nobody learns the answer key
    // before the card ends.
    void syncPrepareCard();
    void syncAnswerCommitted();
    void syncEndAnswer(const QVector<QString> &results);
    void syncCloseAnswer();

    // Per question "A" for single choice and "AB" for multiple: enough to tell the two
    // apart, nothing about the key or how many options it holds.
    static QVector<QString> placeholderResults(const QVector<QString> &results);

private:
    static void send(AnswerCardSyncState state,
                     const QVector<QString> &options,
                     const QVector<QString> &results);

    AnswerCard::PrepareData m_data;
};

} // namespace LS
