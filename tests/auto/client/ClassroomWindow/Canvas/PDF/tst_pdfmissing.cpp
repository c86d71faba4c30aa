#include "Base/InstallSettings.h"
#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"

#include <QTemporaryDir>
#include <QtTest>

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

private:
    QTemporaryDir m_frameworks;
    int m_notices = 0;
};

QObject *createPDFMissingTest()
{
    return new PDFMissingTest;
}

#include "tst_pdfmissing.moc"
