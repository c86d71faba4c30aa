#pragma once

#include "Common/QmlWidget.h"

#include <QVector>

namespace LS {

// Hosts the row of score cards; reports each card turned over and each click.
class ScoreCardListQmlView : public QmlWidget
{
    Q_OBJECT
public:
    ScoreCardListQmlView(const QVector<uint> &scores, QWidget *parent);

    void insertItems(const QVector<uint> &scores);

signals:
    void cardFlipped(int score);
    void playMusic();
};

} // namespace LS
