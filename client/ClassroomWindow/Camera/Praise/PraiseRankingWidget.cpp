/*
 * Builds the fixed-size window around the ranking table: a title bar on top, the table in a
 * container below it. All the work happens in the constructor; the table looks after its own data.
 */
#include "PraiseRankingWidget.h"

#include "PraiseRankingTableView.h"

#include "Base/Locale.h"
#include "Common/CommonTitleBar.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace LS {

PraiseRankingWidget::PraiseRankingWidget(QWidget *parent)
    : ShadowDlg(parent), m_tableView(new PraiseRankingTableView(this))
{
    setFixedSize(410, 558);
    // For anyone but the teacher the buttons stay as ShadowDlg set them up.
    if (ZoneFrameWrapper::GetInstance()->IsSelfTeacher())
        SetDisplayBtns(CloseBtn);

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_RANKING")));

    auto *container = new QFrame(m_contentFrame);
    container->setObjectName(QStringLiteral("PraiseRankingWidget_container"));
    container->setFixedSize(400, 515);
    auto *row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_tableView);

    auto *column = new QVBoxLayout(m_contentFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addWidget(container, 0, Qt::AlignHCenter);
    // The stretch takes the spare height, so the title bar and the container stay packed at the
    // top.
    column->addStretch();
}

} // namespace LS
