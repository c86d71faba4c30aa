/*
 * Makes readers and windows in a process whose Frameworks folder is a temporary directory without
 * the plug-in. initTestCase has to set the folder and the notifier before the first reader is
 * made. The count of notices is shared by both tests, so the second still expects 1 after two more
 * windows.
 */
#include "Base/InstallSettings.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "ClassroomWindow/Canvas/PDF/PDFView.h"
#include "PdfMaker.h"

#include <QTemporaryDir>
#include <QTest>

using namespace LS;

// A process without the PDF library: one notice, and every reader null.
class PDFMissingTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_frameworks.isValid());
        InstallSettings::SetFrameworksDir(m_frameworks.path());
        PDFPlugin::setMissingNotifier([this] { ++m_notices; });
    }

    void readersAreNullAndTheNoticeComesOnce()
    {
        PDFReader first;
        PDFReader second;
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(m_notices, 1);
    }

    void windowsStayDark()
    {
        // The file is a real PDF of two pages, so a window that stays closed shows the absent
        // library and not a bad document.
        const QString path = m_frameworks.filePath(QStringLiteral("a.pdf"));
        QVERIFY(Test::makePdf(path, 2, QSizeF(400, 300)));
        CoursewareInfo info;
        info.cw_type = CW_PDF;
        for (quint16 id : {31, 32}) {
            info.cw_id = id;
            PDFView view(ClassModeLive, info, nullptr);
            view.resize(320, 200);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // The file arrives, but nothing can read it.
            view.OnDownloadSucceed(path);
            QVERIFY(!view.IsOpened());
            QVERIFY(!view.GetPDFBoard());
            const QImage image = view.grab().toImage();
            QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
            QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/pdf-view-no-plugin.png")));
            // In a view of 320 by 200 these are the middle and the corner, which have different
            // colours.
            QCOMPARE(image.pixelColor(160, 100), QColor(QStringLiteral("#3c3c3c")));
            QCOMPARE(image.pixelColor(0, 0), QColor(QStringLiteral("#4f5058")));
        }
        QCOMPARE(m_notices, 1);
    }

private:
    QTemporaryDir m_frameworks;
    int m_notices = 0;
};

QObject *createPDFMissingTest()
{
    return new PDFMissingTest;
}

#include "tst_pdfmissing.moc"
