#include "Base/InstallSettings.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"

#include <QApplication>
#include <QTest>

#include <memory>

QObject *createPDFBookTest();
QObject *createPDFViewTest();
QObject *createBookmarkTest();
QObject *createPDFMissingTest();

// PDF and word-processor documents and bookmarks share one program. The plug-in loads once
// a process, so its absence is a second run of the same program (LS_PDF_MISSING set),
// with an empty Frameworks folder.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet("LS_PDF_MISSING")) {
        std::unique_ptr<QObject> test(createPDFMissingTest());
        return QTest::qExec(test.get(), argc, argv);
    }
    LS::InstallSettings::SetFrameworksDir(QStringLiteral(LS_PDF_PLUGIN_DIR));
    int failed = 0;
    for (auto create : {createPDFBookTest, createPDFViewTest, createBookmarkTest}) {
        std::unique_ptr<QObject> test(create());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed;
}
