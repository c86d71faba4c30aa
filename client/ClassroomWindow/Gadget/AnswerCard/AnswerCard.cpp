/*
 * Holds what the teacher, staff and student cards share: a proxy for the service, a helper for
 * room commands and the parent for their windows. Status updates from the proxy and the first
 * state passed to initStatus end in the same virtual slot, which each role implements.
 */
#include "AnswerCard.h"

#include "AnswerHttpProxy.h"
#include "AnswerSyncHelper.h"

#include "ClassroomWindow/ControlSenderPolicy.h"
#include "Common/Sync/BaseCmd.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include "IZoneFrame.h"

#include <QWidget>

namespace LS {
AnswerCard::AnswerCard(QObject *parent) : QObject(parent)
{
    m_sync = new AnswerSyncHelper(this);
    m_proxy = new AnswerHttpProxy(this);
    connect(m_proxy, &AnswerHttpProxy::answercardStatusUpdated, this,
            &AnswerCard::onAnswerCardStatusUpdated);
}

AnswerCard::~AnswerCard() = default;

void AnswerCard::initStatus(const AnswerCardGadgetStatus &status, QWidget *widget)
{
    if (Zontra::IZoneFrame *zone = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
        m_proxy->setCourseId(QString::fromStdString(zone->get_course_id()));
    // Set before the state is applied, because applying it may already open a window that takes
    // this parent.
    m_windowParent = widget;
    onAnswerCardStatusUpdated(status);
}

QWidget *AnswerCard::windowParent() const
{
    return m_windowParent;
}

bool AnswerCard::acceptsSender(const AnswerCardSyncCmd &cmd, quint32 senderUid)
{
    return ControlSenderPolicy::allows(cmd, senderUid);
}

} // namespace LS
