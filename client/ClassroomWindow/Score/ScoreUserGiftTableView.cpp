/*
 * Sets up the table with its model, delegate and avatar downloader and ties them together: a model
 * reset sends the photo addresses to the downloader, and a finished download repaints the
 * viewport. Remind clicks from the delegate are passed on as the view's own signal.
 */
#include "ScoreUserGiftTableView.h"

#include "ScoreUserGiftTableDelegate.h"
#include "ScoreUserGiftTableModel.h"

#include "ClassroomWindow/Camera/Praise/PraiseRankingDownloadSequence.h"

#include <QHeaderView>

namespace LS {

ScoreUserGiftTableView::ScoreUserGiftTableView(QWidget *parent)
    : QTableView(parent), m_downloader(new PraiseRankingDownloadSequence(this))
{
    setObjectName(QStringLiteral("ScoreUserGiftTableView"));
    m_model = new ScoreUserGiftTableModel(this);
    // Has to come before the column setup below, as the header has no sections to size until a
    // model is set; columnCount is 3 even without rows.
    setModel(m_model);
    m_delegate = new ScoreUserGiftTableDelegate(m_model, this);
    setItemDelegate(m_delegate);

    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One per column in the model's order, together 376 px.
    const int widths[] = {88, 155, 133};
    for (int column = 0; column < ScoreUserGiftTableModel::ColumnCount; ++column) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        setColumnWidth(column, widths[column]);
    }
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(60);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    connect(m_model, &QAbstractItemModel::modelReset, this, &ScoreUserGiftTableView::onModelReset);
    connect(m_delegate, &ScoreUserGiftTableDelegate::remindChooseGift, this,
            &ScoreUserGiftTableView::remindChooseGift);
    // A picture that arrives is shown at once rather than at the next repaint.
    connect(m_downloader, &PraiseRankingDownloadSequence::taskFinished, this,
            [this] { viewport()->update(); });
}

void ScoreUserGiftTableView::onModelReset()
{
    m_downloader->addDownloadUrls(m_model->getAllAvatarUrl());
}

} // namespace LS
