#include <QApplication>
#include <QtTest>

#include <memory>

QObject *createMediaOverlayTest();

// Audio and video courseware: the media toolbar and overlay.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    int failed = 0;
    for (auto create : {createMediaOverlayTest}) {
        std::unique_ptr<QObject> test(create());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed;
}
