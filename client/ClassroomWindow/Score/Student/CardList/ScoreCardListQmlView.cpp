/*
 * Fills a QML card scene with one item per score and passes the scene's two signals on as Qt
 * signals; when the scene has no root object, inserting does nothing.
 */
#include "ScoreCardListQmlView.h"

#include <QQuickItem>
#include <QVariant>

namespace LS {

ScoreCardListQmlView::ScoreCardListQmlView(const QVector<uint> &scores, QWidget *parent)
    : QmlWidget(QStringLiteral("Score/ScoreCardListView.qml"), parent)
{
    insertItems(scores);
    connectRootSignal("signalCardFlipped(int)", "cardFlipped(int)");
    connectRootSignal("cardClicked()", "playMusic()");
}

void ScoreCardListQmlView::insertItems(const QVector<uint> &scores)
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    for (uint score : scores)
        QMetaObject::invokeMethod(root, "insertItem", Q_ARG(QVariant, QVariant(score)));
}

} // namespace LS
