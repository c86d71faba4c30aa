#include <QApplication>
#include <QTest>

#include <memory>

QObject *createMediaWindowTest();
QObject *createMediaOverlayTest();

// Audio and video courseware: the window in a room (first: its room fixture sets the process's
// settings before anything reads them), then the media toolbar and overlay.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    for (auto create : {createMediaWindowTest, createMediaOverlayTest}) {
        std::unique_ptr<QObject> test(create());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed;
}
