#include <QApplication>
#include <QtTest>

#include <memory>

QObject *createBoardModelTest();
QObject *createBoardSceneTest();
QObject *createSmartPenTest();
QObject *createBoardWritingTest();
QObject *createRecognizerBridgeTest();
QObject *createBoardObjectsTest();

// The whiteboard engine's tests share one executable: its encodings and counters, its
// scene, views and markers, smart pens, then its strokes and graph events, and the
// recogniser bridge, and the standard objects.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    for (auto create :
         {createBoardModelTest, createBoardSceneTest, createSmartPenTest, createBoardWritingTest,
          createRecognizerBridgeTest, createBoardObjectsTest}) {
        std::unique_ptr<QObject> test(create());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed;
}
