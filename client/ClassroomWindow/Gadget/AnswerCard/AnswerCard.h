#pragma once

#include "Http/Gadget/GadgetRecords.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class QWidget;

namespace LS {

class AnswerCardSyncCmd;
class AnswerHttpProxy;
class AnswerSyncHelper;

// The card state an answer-card command carries.
enum AnswerCardSyncState {
    AnswerCardPrepared = 0,  // teacher: answering starts
    AnswerCardCommitted = 1, // student: an answer was accepted
    AnswerCardEnded = 2,     // teacher: the results are out
    AnswerCardClosed = 3,    // teacher: the card is gone
};

// The card flag of the service's state.
enum AnswerCardFlag { CardNone = 0, CardAnswering = 1, CardFinished = 2 };

// The answer card of a class as the local user takes part in it. The canvas creates one
// role object from the first card state it receives, hands it every received answer-card
// command and opens it from the tool box. The service holds the card; the commands only
// tell the others that something changed.
class AnswerCard : public QObject
{
    Q_OBJECT
public:
    // A prepared card: per question its option string (ABCD) and its result string (AC).
    struct PrepareData
    {
        QVector<QString> options;
        QVector<QString> results;
    };

    explicit AnswerCard(QObject *parent = nullptr);
    ~AnswerCard() override;

    virtual void showAnswerCard() = 0;
    // Takes the room's course and the parent of the windows, then applies the state.
    virtual void initStatus(const LS::AnswerCardGadgetStatus &status, QWidget *widget);
    virtual void processSync(const LS::AnswerCardSyncCmd &cmd) = 0;
    // Closes every window of the card.
    virtual void destroy() = 0;

    // Whether a received command may have come from that room member: a card is
    // prepared, ended and closed by the host or staff only; anybody in the room may say that an
    // answer was committed. The classroom's dispatch drops what fails this.
    static bool acceptsSender(const LS::AnswerCardSyncCmd &cmd, quint32 senderUid);

    AnswerHttpProxy *proxy() const { return m_proxy; }
    AnswerSyncHelper *syncHelper() const { return m_sync; }

protected slots:
    virtual void onAnswerCardStatusUpdated(const LS::AnswerCardGadgetStatus &status) = 0;

protected:
    QWidget *windowParent() const;

    AnswerHttpProxy *m_proxy = nullptr;
    AnswerSyncHelper *m_sync = nullptr;

private:
    QPointer<QWidget> m_windowParent;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::AnswerCard::PrepareData)
