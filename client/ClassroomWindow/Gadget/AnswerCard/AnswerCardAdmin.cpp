/*
 * Turns the teacher's card into a follower that opens no setup window. Received commands drive it:
 * a prepared card triggers a status fetch, and the status then opens the inherited statistics
 * window, which is switched to read-only.
 */
#include "AnswerCardAdmin.h"

#include "AnswerHttpProxy.h"
#include "AnswerStatisticsWidget.h"

#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Gadget/GadgetHttpHelper.h"

#include "IZoneFrame.h"

namespace LS {

AnswerCardAdmin::AnswerCardAdmin(QObject *parent) : AnswerCardTeacher(parent)
{
    m_gadgetHelper = new GadgetHttpHelper(QString(), this);
    connect(m_gadgetHelper, &GadgetHttpHelper::answercardStatusUpdated, this,
            &AnswerCardAdmin::onAnswerCardStatusUpdated);
}

void AnswerCardAdmin::initStatus(const AnswerCardGadgetStatus &status, QWidget *widget)
{
    AnswerCardTeacher::initStatus(status, widget);
    if (Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
        m_gadgetHelper->setCourseId(QString::fromStdString(zone->get_course_id()));
}

void AnswerCardAdmin::showAnswerCard() {}

void AnswerCardAdmin::processSync(const AnswerCardSyncCmd &cmd)
{
    switch (cmd.type) {
    case AnswerCardClosed:
        destroy();
        break;
    case AnswerCardEnded:
        if (m_statisticsWidget)
            m_statisticsWidget->stopTiming();
        break;
    case AnswerCardPrepared:
        m_gadgetHelper->fetchAllGadgetStatus();
        break;
    default:
        break;
    }
    // The base still has to see the command, since it answers a committed answer with a delayed
    // status fetch.
    AnswerCardTeacher::processSync(cmd);
}

void AnswerCardAdmin::showStatisticsWidget(const AnswerCardGadgetStatus &status)
{
    // The inherited status slot calls this override, so the window is locked as soon as the base
    // has created it.
    AnswerCardTeacher::showStatisticsWidget(status);
    if (m_statisticsWidget)
        m_statisticsWidget->setOptionable(false);
}

} // namespace LS
