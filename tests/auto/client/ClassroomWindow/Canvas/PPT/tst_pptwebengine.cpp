// The slide player in the web engine: the fixture player served from its package folder,
// its messages through "context", and the folder's walls.

#include "ClassroomWindow/Canvas/PPT/CustomWebEngineView.h"
#include "ClassroomWindow/Canvas/PPT/PPTPackageSchemeHandler.h"
#include "ClassroomWindow/Canvas/PPT/PPTPlayerMessage.h"
#include "ClassroomWindow/CoursewareSource/WebEngineJsContext.h"
#include "Common/JsLiteral.h"
#include "Common/WebEngineSetup.h"
#include "SlidePlayer/SlidePlayerFixture.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>
#include <QWebEnginePage>

using namespace LS;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        qWarning() << "no answer from the page to" << script;
    return result;
}

} // namespace

class tst_PPTWebEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playerSpeaksThroughContext();
    void packageFolderIsConfined();

private:
    QTemporaryDir m_dir;
    QString m_package;
};

void tst_PPTWebEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_package = m_dir.filePath(QStringLiteral("package"));
    QVERIFY(QDir().mkpath(m_package));
    for (const auto &file : SlidePlayerFixture::files(SlidePlayerFixture::demoDeck())) {
        QVERIFY2(!file.second.isEmpty(), qPrintable(file.first));
        QVERIFY(writeFile(m_package + QLatin1Char('/') + file.first, file.second));
    }
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("secret.txt")), "secret"));
    QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("secret.txt")),
                        m_package + QStringLiteral("/link.txt")));
}

void tst_PPTWebEngine::playerSpeaksThroughContext()
{
    CustomWebEngineView view;
    view.resize(800, 450);
    QWebChannel channel;
    WebEngineJsContext context;
    channel.registerObject(QStringLiteral("context"), &context);
    view.page()->setWebChannel(&channel);
    QVector<PPTPlayerMessage> messages;
    connect(&context, &WebEngineJsContext::recvdMsg, this, [&](const QString &text) {
        PPTPlayerMessage message;
        if (PPTPlayerMessage::parse(text, &message))
            messages.append(message);
    });

    const QUrl url = PPTPackageSchemeHandler::urlFor(m_package, QStringLiteral("index.html"));
    QCOMPARE(url.scheme(), QLatin1String(kPackageUrlScheme));
    view.load(url);
    view.show();
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty() && messages.last().type == 3, 20000);
    QCOMPARE(messages.first().type, int(PPTPlayerMessage::LoadingStart));
    QCOMPARE(messages.at(1).type, int(PPTPlayerMessage::Init));
    QCOMPARE(messages.at(1).totalSlides, 3);
    QCOMPARE(messages.at(1).width, 16);

    QCOMPARE(evaluate(view.page(), PPTPlayerScript::clickCount(1)).toInt(), 2);
    QCOMPARE(evaluate(view.page(), PPTPlayerScript::clickCount(3)).toInt(), 0);
    messages.clear();
    view.page()->runJavaScript(PPTPlayerScript::gotoStep(2, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 10000);
    QCOMPARE(messages.last().type, int(PPTPlayerMessage::ProgressInfo));
    QCOMPARE(messages.last().slide, 2);
    QCOMPARE(messages.last().step, 1);
    QCOMPARE(messages.last().reportProgress, true);

    // A hostile XPath arrives as the very text it was.
    const QString xpath = QStringLiteral("//p[@a=\"x\"]');window.hacked=1;('</script>");
    view.page()->runJavaScript(PPTPlayerScript::activeClick(2, xpath));
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(view.page(), QStringLiteral("calls[calls.length - 1]")).toString(),
        QStringLiteral("activeClick(2,%1)").arg(JsStringLiteral(xpath)), 5000);
    QVERIFY(!evaluate(view.page(), QStringLiteral("window.hacked === 1")).toBool());

    QTest::qWait(300);
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    QVERIFY(view.grab().save(QStringLiteral(LS_GRAB_DIR "/ppt_fixture_player.png")));
}

void tst_PPTWebEngine::packageFolderIsConfined()
{
    CustomWebEngineView view;
    QSignalSpy loaded(&view, &QWebEngineView::loadFinished);
    view.load(PPTPackageSchemeHandler::urlFor(m_package, QStringLiteral("index.html")));
    QVERIFY(loaded.wait(20000));
    QVERIFY(loaded.at(0).at(0).toBool());

    const auto probe = [&](const QString &address) {
        view.page()->runJavaScript(QStringLiteral("probe(%1)").arg(JsStringLiteral(address)));
        QString result;
        const bool answered = QTest::qWaitFor(
            [&] {
                result = evaluate(view.page(), QStringLiteral("window.probeResult")).toString();
                return !result.isEmpty();
            },
            10000);
        return answered ? result : QStringLiteral("no answer");
    };
    QVERIFY(
        probe(QStringLiteral("config.js")).startsWith(QLatin1String("read:window.playerConfig")));
    for (const QString &address :
         {QStringLiteral("../secret.txt"), QStringLiteral("%2e%2e/secret.txt"),
          QStringLiteral("..%2fsecret.txt"), QStringLiteral("link.txt"),
          QStringLiteral("missing.txt")}) {
        const QString result = probe(address);
        QVERIFY2(!result.contains(QLatin1String("secret")), qPrintable(address + ": " + result));
        QVERIFY2(!result.startsWith(QLatin1String("read:")), qPrintable(address + ": " + result));
    }
    // A folder nobody registered has no address at all.
    QVERIFY(PPTPackageSchemeHandler::urlFor(m_dir.filePath(QStringLiteral("none")),
                                            QStringLiteral("index.html"))
                .isEmpty());
}

int main(int argc, char **argv)
{
    PrepareWebEngine();
    QApplication app(argc, argv);
    tst_PPTWebEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pptwebengine.moc"
