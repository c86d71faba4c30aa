/*
 * Checks how many frames the renderer prepares ahead of a view's position. The cache size comes
 * from LS_CACHE_SIZE: main exports it to the environment and expectedCacheSize turns the same text
 * into the number the tests expect. Neither test shows its view, so no painting moves the position
 * while they poll the renderer.
 */
#include "Common/BatchRenderer.h"
#include "Common/LottieView.h"

#include <QApplication>
#include <QTest>

using LS::LottieView;

class tst_LottieCache : public QObject
{
    Q_OBJECT

private slots:
    void preparesCacheSizeFramesAhead();
    void shortAnimationIsPreparedOnce();
};

namespace {

int expectedCacheSize()
{
    // Text that is not a number, zero and negative values all give 2.
    bool ok = false;
    const int value = QByteArray(LS_CACHE_SIZE).toInt(&ok);
    return ok && value > 0 ? value : 2;
}

} // namespace

void tst_LottieCache::preparesCacheSizeFramesAhead()
{
    LottieView view(QStringLiteral(":/TestLottie/rate25.json"), {}, nullptr);
    BatchRenderer *renderer = BatchRenderer::instance();
    const int size = expectedCacheSize();
    for (int frame = 0; frame < size; ++frame)
        QTRY_VERIFY_WITH_TIMEOUT(renderer->getFrame(&view, frame), 5000);
    // Gives the render thread time to go one frame too far, which the next check would catch.
    QTest::qWait(100);
    QVERIFY(!renderer->getFrame(&view, size));
}

void tst_LottieCache::shortAnimationIsPreparedOnce()
{
    // Four frames: a cache of five can never be filled.
    LottieView view(QStringLiteral(":/TestLottie/steps.json"), {}, nullptr);
    BatchRenderer *renderer = BatchRenderer::instance();
    const int prepared = qMin(expectedCacheSize(), 4);
    for (int frame = 0; frame < prepared; ++frame)
        QTRY_VERIFY_WITH_TIMEOUT(renderer->getFrame(&view, frame), 5000);
    QVERIFY(renderer->gotoFrame(&view, 1));
    QTRY_VERIFY_WITH_TIMEOUT(renderer->getFrame(&view, 1), 5000);
}

int main(int argc, char **argv)
{
    qputenv("QLOTTIE_RENDER_CACHE_SIZE", LS_CACHE_SIZE);
    QApplication app(argc, argv);
    tst_LottieCache test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lottiecache.moc"
