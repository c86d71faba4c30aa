/*
 * Shows the praise ranking as a table that is re-sorted by count whenever its model resets or
 * changes. Rows run from the model through the sort proxy to this view, and the delegate is built
 * on the same proxy. A model reset also decides whether the empty-state labels show. Avatar URLs
 * announced by the model go to the download sequence, and each finished task repaints the
 * viewport.
 */
#include "PraiseRankingTableView.h"

#include "PraiseRankingDownloadSequence.h"
#include "PraiseRankingSortProxy.h"
#include "PraiseRankingTableDelegate.h"
#include "PraiseRankingTableModel.h"

#include "Base/Locale.h"
#include "ClassroomWindow/ClassroomWindow.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>

namespace LS {

// The proxy must exist before the model and the delegate, since both constructors receive it; the
// member order in the class guarantees this.
PraiseRankingTableView::PraiseRankingTableView(QWidget *parent)
    : QTableView(parent)
    , m_downloads(new PraiseRankingDownloadSequence(this))
    , m_proxy(new PraiseRankingSortProxy(this))
    , m_model(new PraiseRankingTableModel(m_proxy, this))
    , m_delegate(new PraiseRankingTableDelegate(m_proxy, this))
{
    setObjectName(QStringLiteral("PraiseRankingTableView"));
    m_proxy->setSourceModel(m_model);
    // The model has to be set before the column setup below, because a header has no sections to
    // size until a model gives it columns.
    setModel(m_proxy);
    setItemDelegate(m_delegate);

    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The four fixed columns take 80 + 52 + 150 + 55 = 337 pixels; the count column stretches over
    // what remains of the viewport.
    const int widths[] = {80, 52, 150, 55};
    for (int column = 0; column < 4; ++column) {
        horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        setColumnWidth(column, widths[column]);
    }
    horizontalHeader()->setSectionResizeMode(PraiseRankingTableModel::CountColumn,
                                             QHeaderView::Stretch);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::NoSelection);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(60);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set before sorting is enabled, because setSortingEnabled(true) sorts at once by whatever
    // column and order the indicator holds.
    horizontalHeader()->setSortIndicator(PraiseRankingTableModel::CountColumn, Qt::DescendingOrder);
    setSortingEnabled(true);

    if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom())
        m_model->refreshRanking(classroom->GetCourseInfo().course_id);

    connect(m_model, &QAbstractItemModel::modelReset, this, &PraiseRankingTableView::onModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            &PraiseRankingTableView::onModelDataChanged);
    connect(m_model, &PraiseRankingTableModel::newUserAdded, this,
            &PraiseRankingTableView::onUserAdded);
    connect(m_downloads, &PraiseRankingDownloadSequence::taskFinished, this,
            [this] { viewport()->update(); });
}

void PraiseRankingTableView::showEvent(QShowEvent *event)
{
    m_model->onTableViewShow();
    QTableView::showEvent(event);
}

void PraiseRankingTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
}

void PraiseRankingTableView::sortByCount()
{
    m_proxy->sort(PraiseRankingTableModel::CountColumn, Qt::DescendingOrder);
}

void PraiseRankingTableView::onModelReset()
{
    // The proxy attached itself to the model in setSourceModel, before this slot was connected, so
    // it has handled the reset already and its row count is the new one.
    sortByCount();
    maybeShowEmptyStateLaebl(m_proxy->rowCount());
}

void PraiseRankingTableView::onModelDataChanged()
{
    // Changed data can alter the order but not the number of rows, so the empty state is left
    // alone.
    sortByCount();
}

void PraiseRankingTableView::onUserAdded(QList<QString> avatarUrl)
{
    m_downloads->addDownloadUrls(avatarUrl);
}

void PraiseRankingTableView::maybeShowEmptyStateLaebl(int rowCount)
{
    if (rowCount >= 1) {
        // isHidden rather than isVisible: while the window itself is closed a label counts as not
        // visible, and it would then stay in place and reappear with the window.
        if (m_emptyIcon && !m_emptyIcon->isHidden())
            m_emptyIcon->hide();
        if (m_emptyText && !m_emptyText->isHidden())
            m_emptyText->hide();
        return;
    }
    if (!m_emptyIcon) {
        const QPixmap picture(QStringLiteral(":/Image/PraiseRanking/icon_empty.png"));
        m_emptyIcon = new QLabel(this);
        m_emptyIcon->setObjectName(QStringLiteral("PraiseRankingTableView_emptyIcon"));
        m_emptyIcon->setPixmap(picture);
        m_emptyIcon->setScaledContents(true);
        // With scaled contents the label draws the picture at half its pixel size, so a 200 x 160
        // image would fill 100 x 80.
        m_emptyIcon->setFixedSize(picture.size() / 2);
    }
    if (!m_emptyText) {
        m_emptyText = new QLabel(this);
        m_emptyText->setObjectName(QStringLiteral("PraiseRankingTableView_emptyText"));
        m_emptyText->setText(
            Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_NOBODY_PRAISED")));
        m_emptyText->adjustSize();
    }
    // The labels are children of the view, not of its viewport, so scrolling does not move them.
    // They need an explicit show because children added to a visible widget start hidden.
    m_emptyIcon->move(95, 138);
    m_emptyText->move(143, 300);
    m_emptyIcon->show();
    m_emptyText->show();
}

} // namespace LS
