/*
 * Runs the card's life cycle for the teacher: setup window, prepare request, statistics window,
 * end, then close or restart. Each step is first requested from the service through the proxy, and
 * the room hears of it through the sync helper only when the service reports success. The correct
 * answers are kept from the prepare step, or taken from the fetched status, until the end
 * publishes them. At most one setup and one statistics window are tracked, and their pointers
 * decide what may open next.
 */
#include "AnswerCardTeacher.h"

#include "AnswerHttpProxy.h"
#include "AnswerSettingWidget.h"
#include "AnswerStatisticsWidget.h"
#include "AnswerSyncHelper.h"

#include "Common/Sync/BaseCmd.h"

namespace LS {

AnswerCardTeacher::AnswerCardTeacher(QObject *parent) : AnswerCard(parent)
{
    connect(m_proxy, &AnswerHttpProxy::prepareCardResp, this,
            &AnswerCardTeacher::onPrepareCardFinished);
    connect(m_proxy, &AnswerHttpProxy::prepareCardNetError, this,
            &AnswerCardTeacher::onPrepareCardNetError);
    connect(m_proxy, &AnswerHttpProxy::endAnswerResp, this,
            &AnswerCardTeacher::onEndAnswerFinished);
    connect(m_proxy, &AnswerHttpProxy::endAnswerNetError, this,
            &AnswerCardTeacher::onEndAnswerFailed);
    connect(m_proxy, &AnswerHttpProxy::destroyGadgetSucceed, this,
            &AnswerCardTeacher::onAnswerClosed);
    connect(m_proxy, &AnswerHttpProxy::destroyGadgetFailed, this,
            &AnswerCardTeacher::onAnswerCloseFailed);
}

void AnswerCardTeacher::showAnswerCard()
{
    // With a setup or statistics window open a card is already being handled, so the tool box
    // opens nothing more.
    if (!m_settingWidget && !m_statisticsWidget)
        showSettingWidget();
}

void AnswerCardTeacher::showSettingWidget()
{
    if (m_settingWidget)
        return;
    auto *widget = new AnswerSettingWidget(windowParent());
    m_settingWidget = widget;
    // Clears the pointer when the window goes away by itself, since showAnswerCard would otherwise
    // still take it as open. The comparison protects a newer window from the late destruction of
    // an older one.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        if (m_settingWidget == widget)
            m_settingWidget = nullptr;
    });
    connect(m_settingWidget, &AnswerSettingWidget::prepareAnswer, this,
            &AnswerCardTeacher::onPrepareCard);
    m_settingWidget->show();
}

void AnswerCardTeacher::onPrepareCard(const AnswerCard::PrepareData &data)
{
    AnswerCardPrepareRequest request;
    request.options = data.options;
    request.results = data.results;
    m_proxy->prepareCard(request);
    // Kept until the reply comes: onPrepareCardFinished reads it back as the card to announce. The
    // proxy reports even a local failure through the event loop, so this line has run before any
    // such report.
    m_sync->storePrepareCardData(data);
}

void AnswerCardTeacher::onPrepareCardFinished(int code)
{
    if (!m_settingWidget)
        return;
    if (code != 0) {
        // The setup window stays open after a refusal, so the teacher can try again with the same
        // entries.
        m_settingWidget->onPrepareFailed();
        return;
    }
    const AnswerCard::PrepareData data = m_sync->stroedPrepareData();
    m_options = data.options;
    m_results = data.results;
    m_sync->syncPrepareCard();
    m_settingWidget->close();
    m_settingWidget = nullptr;
    // Fetches without the usual delay, because the statistics window is opened only by the status
    // this brings back.
    m_proxy->fetchAnswerCardStatus(true);
}

void AnswerCardTeacher::onPrepareCardNetError()
{
    if (m_settingWidget)
        m_settingWidget->onPrepareFailed();
}

// The first status with a card opens the statistics window and later ones refresh it. A status
// without a card opens nothing and leaves an existing window alone.
void AnswerCardTeacher::onAnswerCardStatusUpdated(const AnswerCardGadgetStatus &status)
{
    if (status.card_flag != CardNone) {
        if (m_statisticsWidget)
            m_statisticsWidget->onStatusUpdated(status);
        else
            showStatisticsWidget(status);
    }
    // A teacher who came back into the room publishes the results the service kept.
    if (m_results.isEmpty())
        m_results = status.card_result;
}

void AnswerCardTeacher::showStatisticsWidget(const AnswerCardGadgetStatus &status)
{
    if (m_statisticsWidget)
        return;
    auto *widget = new AnswerStatisticsWidget(status, windowParent());
    m_statisticsWidget = widget;
    connect(widget, &QObject::destroyed, this, [this, widget] {
        if (m_statisticsWidget == widget)
            m_statisticsWidget = nullptr;
    });
    connect(m_statisticsWidget, &AnswerStatisticsWidget::endAnswer, this,
            &AnswerCardTeacher::onEndAnswer);
    connect(m_statisticsWidget, &AnswerStatisticsWidget::closed, this,
            &AnswerCardTeacher::onCloseAnswer);
    connect(m_statisticsWidget, &AnswerStatisticsWidget::restart, this,
            &AnswerCardTeacher::onRestartAnswer);
    m_statisticsWidget->show();
}

void AnswerCardTeacher::processSync(const AnswerCardSyncCmd &cmd)
{
    // Many students may commit at nearly the same time, so the delayed fetch is used, which merges
    // their commands into one request per timer interval.
    if (cmd.type == AnswerCardCommitted)
        m_proxy->fetchAnswerCardStatus(false);
}

void AnswerCardTeacher::onEndAnswer()
{
    m_proxy->endAnswer();
}

void AnswerCardTeacher::onEndAnswerFinished(int code)
{
    if (code != 0) {
        onEndAnswerFailed();
        return;
    }
    if (m_statisticsWidget)
        m_statisticsWidget->onEndAnswerFinished();
    // The results go out only now that the service has ended the card; until then a failure leaves
    // the students' cards running.
    m_sync->syncEndAnswer(m_results);
    // No more answers are expected after the end, so the periodic status fetch can rest.
    m_proxy->stopRequestTiemr();
}

void AnswerCardTeacher::onEndAnswerFailed()
{
    if (m_statisticsWidget)
        m_statisticsWidget->onEndAnswerFailed();
}

void AnswerCardTeacher::onCloseAnswer()
{
    m_proxy->destroyAnswerCard();
}

void AnswerCardTeacher::onRestartAnswer()
{
    m_proxy->destroyAnswerCard();
    // Restarting takes two steps: the old card must first be gone from the service, and
    // onAnswerClosed then reads this flag to open a new setup window.
    m_restart = true;
}

// Runs once the service has removed the card, for a plain close as well as for a restart.
void AnswerCardTeacher::onAnswerClosed()
{
    if (m_statisticsWidget)
        m_statisticsWidget->onDestroyFinished();
    // Has to be null for showAnswerCard to offer a new setup and for the next status to create a
    // fresh window.
    m_statisticsWidget = nullptr;
    m_sync->syncCloseAnswer();
    // The next card brings its own results.
    m_options.clear();
    // Without this the next status would find a filled list and keep the old card's results.
    m_results.clear();
    if (m_restart) {
        showSettingWidget();
        m_restart = false;
    }
}

void AnswerCardTeacher::onAnswerCloseFailed()
{
    if (m_statisticsWidget)
        m_statisticsWidget->onDestroyFailed();
}

void AnswerCardTeacher::destroy()
{
    if (m_settingWidget)
        m_settingWidget->close();
    if (m_statisticsWidget)
        m_statisticsWidget->close();
    // Both pointers are cleared right away, without waiting for the windows' destruction, so
    // showAnswerCard can open a new setup at once.
    m_settingWidget = nullptr;
    m_statisticsWidget = nullptr;
}

} // namespace LS
