#pragma once

#include <QTableView>

#include <cstdint>

namespace LS {

class PraiseRankingDownloadSequence;
class ScoreUserGiftTableDelegate;
class ScoreUserGiftTableModel;

// The gift table: avatar, name and gift state of each student in the room.
class ScoreUserGiftTableView : public QTableView
{
    Q_OBJECT

public:
    explicit ScoreUserGiftTableView(QWidget *parent = nullptr);

    ScoreUserGiftTableModel *giftModel() const { return m_model; }
    PraiseRankingDownloadSequence *avatarDownloader() const { return m_downloader; }

signals:
    void remindChooseGift(uint32_t uid);

private slots:
    void onModelReset();

private:
    PraiseRankingDownloadSequence *m_downloader;
    ScoreUserGiftTableModel *m_model;
    ScoreUserGiftTableDelegate *m_delegate;
};

} // namespace LS
