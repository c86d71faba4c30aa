#pragma once

#include <QList>
#include <QString>
#include <QTableView>

class QLabel;

namespace LS {

class PraiseRankingDownloadSequence;
class PraiseRankingSortProxy;
class PraiseRankingTableDelegate;
class PraiseRankingTableModel;

// The ranking table: rank (medal or number), avatar, name, the words "点赞数" and the
// count, highest count first; a picture and a line of text while nobody is listed.
class PraiseRankingTableView : public QTableView
{
    Q_OBJECT

public:
    explicit PraiseRankingTableView(QWidget *parent = nullptr);

    PraiseRankingTableModel *rankingModel() const { return m_model; }
    PraiseRankingDownloadSequence *downloadSequence() const { return m_downloads; }

    void maybeShowEmptyStateLaebl(int rowCount);

protected:
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private slots:
    void onModelReset();
    void onModelDataChanged();
    void onUserAdded(QList<QString> avatarUrl);

private:
    void sortByCount();

    PraiseRankingDownloadSequence *m_downloads;
    PraiseRankingSortProxy *m_proxy;
    PraiseRankingTableModel *m_model;
    PraiseRankingTableDelegate *m_delegate;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_emptyText = nullptr;
};

} // namespace LS
