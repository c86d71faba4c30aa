/*
 * Shows one team's members in a small fixed-size table fed by a model through a sorting and
 * filtering proxy. Records enter through the two row methods, which hand them to the model; the
 * model's reset and change signals then come back here and ask the proxy to sort. The proxy drops
 * members who are not in the room, so the model can hold more rows than are shown.
 */
#include "PKGroupTableView.h"

#include "PKGroupTableModel.h"
#include "PKGroupTableSortFilter.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

namespace LS {
namespace {

const QSize kSize(130, 230);
constexpr int kRowHeight = 20;
constexpr int kNameWidth = 80;
constexpr int kCountWidth = 38;

} // namespace

PKGroupTableView::PKGroupTableView(QWidget *parent)
    : QTableView(parent)
    , m_model(new PKGroupTableModel(this))
    , m_proxy(new PKGroupTableSortFilter(this))
{
    setObjectName(QStringLiteral("PKGroupTableView"));
    setFixedSize(kSize);
    setWordWrap(false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // The scroll bar's look depends on the view's name, which it did not have yet when the
    // bar was made.
    style()->unpolish(verticalScrollBar());
    style()->polish(verticalScrollBar());

    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterKeyColumn(0);
    setModel(m_proxy);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Widths are set after the model, because a header ignores sizes for sections it does not have
    // yet.
    setColumnWidth(0, kNameWidth);
    setColumnWidth(1, kCountWidth);

    connect(m_model, &QAbstractItemModel::modelReset, this, &PKGroupTableView::onModelReset);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &PKGroupTableView::onDataChanged);
}

PKGroupTableView::~PKGroupTableView() = default;

void PKGroupTableView::appendRows(const QVector<PKUserInfo> &infos)
{
    m_model->addGroupMember(infos);
}

void PKGroupTableView::updateRow(const PKUserInfo &info)
{
    m_model->updateUserPraise(info);
}

void PKGroupTableView::onModelReset()
{
    // The proxy compares the cells of column 1 by its own rank and weight roles, not by their
    // displayed text.
    m_proxy->sort(1, Qt::DescendingOrder);
}

void PKGroupTableView::onDataChanged()
{
    m_proxy->sort(1, Qt::DescendingOrder);
}

} // namespace LS
