/*
 * Puts a gift view and a confirm button into a dialog and reports the chosen gift's id. Each
 * change of selection in the view switches the button on or off, and a click on it emits
 * chooseDone.
 */
#include "ScoreChooseGiftWidget.h"

#include "ScoreChooseGiftQmlView.h"

#include "Base/LocaleText.h"
#include "Common/CommonTitleBar.h"

#include <QDebug>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
ScoreChooseGiftWidget::ScoreChooseGiftWidget(const GetAvailableGiftListResponse &resp,
                                             QWidget *parent)
    : ShadowDlg(parent)
{
    setFixedSize(620, 420);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(text("IDS_CHOOSE_GIFT"));
    m_giftView = new ScoreChooseGiftQmlView(resp, m_contentFrame);
    m_giftView->setFixedSize(600, 295);

    m_confirm = new QPushButton(text("IDS_CONFIRM"), m_contentFrame);
    m_confirm->setObjectName(QStringLiteral("CommonBtn1"));
    m_confirm->setFixedSize(98, 36);
    // Nothing is confirmed before a gift is chosen.
    m_confirm->setEnabled(false);

    auto *column = new QVBoxLayout(m_contentFrame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleBar);
    column->addSpacing(10);
    column->addWidget(m_giftView, 0, Qt::AlignHCenter);
    column->addSpacing(13);
    column->addWidget(m_confirm, 0, Qt::AlignHCenter);
    column->addStretch();

    connect(m_giftView, &ScoreChooseGiftQmlView::selectedItemChanged, this,
            &ScoreChooseGiftWidget::onSelectedItemChanged);
    // The id is read from the view at the moment of the click, so no stored copy can fall out of
    // step with the selection.
    connect(m_confirm, &QPushButton::clicked, this,
            [this] { emit chooseDone(m_giftView->getChoosedItemId()); });
}

void ScoreChooseGiftWidget::showEvent(QShowEvent *event)
{
    qInfo() << "ScoreChooseGiftWidget::showEvent";
    ShadowDlg::showEvent(event);
}

void ScoreChooseGiftWidget::onSelectedItemChanged(QString itemId)
{
    qDebug() << "ScoreChooseGiftWidget::onSelectedItemChanged :" << itemId;
    // toLongLong gives 0 for text that is not a number, so "15" enables the button while "abc" or
    // an empty id disables it.
    m_confirm->setEnabled(itemId.toLongLong() > 0);
}

} // namespace LS
