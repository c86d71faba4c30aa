#include "CustomQApplication.h"

#include <QTest>

#include <memory>

QObject *createBoardModelTest();
QObject *createBoardSceneTest();
QObject *createSmartPenTest();
QObject *createBoardWritingTest();
QObject *createBoardRebuildTest();
QObject *createRecognizerBridgeTest();
QObject *createBoardObjectsTest();
QObject *createBoardMediaTest();

// The whiteboard engine's tests share one executable: its encodings and counters, its
// scene, views and markers, smart pens, then its strokes and graph events, the room's
// strokes put back, and the recogniser bridge, the standard objects, and audio and video.
int main(int argc, char **argv)
{
    // The client's own application object: labels and tips as the program shows them.
    LS::CustomQApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    for (auto create : {createBoardModelTest, createBoardSceneTest, createSmartPenTest,
                        createBoardWritingTest, createBoardRebuildTest, createRecognizerBridgeTest,
                        createBoardObjectsTest, createBoardMediaTest}) {
        std::unique_ptr<QObject> test(create());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed;
}
