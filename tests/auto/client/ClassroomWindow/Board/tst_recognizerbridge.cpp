/*
 * Draws strokes, hands them to Recognizer, which loads the built plug-in library, and checks the
 * shape number and vertices that come back. The shape tests first put a model into a temporary
 * Resources folder, or take it away, then start a MessageLog and only then create a Recognizer,
 * because the model is looked up and the messages are logged during the load. The remaining tests
 * watch the library itself: shared between living recognisers, unloaded with the last one, and the
 * answers given with an unreadable model or no library. Folders and the run-wide log are shared,
 * so the order of the slots matters.
 */
#include "Base/InstallSettings.h"
#include "ClassroomWindow/Canvas/Recognizer/Recognizer.h"
#include "ClassroomWindow/Canvas/Recognizer/RecognizerPlugin.h"

#include <QFile>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace LS;

// QTest data columns keep their values by metatype, so QPainterPath must be declared as one before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

QPainterPath polyline(const QVector<QPointF> &points)
{
    // The first point starts the path, so points must not be empty; a closed shape has to repeat
    // its first point at the end.
    QPainterPath path(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

QPainterPath ellipse(const QRectF &box)
{
    QPainterPath path;
    // Moves to the start of the arc first; without this, arcTo would add a line from (0, 0) to the
    // ellipse to the stroke.
    path.arcMoveTo(box, 0);
    path.arcTo(box, 0, 360);
    return path;
}

// The critical lines the bridge logs while a test runs.
// What is logged while one lives, and what was logged in the whole run.
class MessageLog
{
public:
    MessageLog()
    {
        lines().clear();
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    int count(QtMsgType type, const QString &text) const { return countIn(lines(), type, text); }
    static int countInRun(QtMsgType type, const QString &text)
    {
        return countIn(run(), type, text);
    }

private:
    using Lines = QVector<QPair<QtMsgType, QString>>;
    // The message handler is a plain function pointer without an object, so the lines live in
    // function statics and not in members.
    static Lines &lines()
    {
        static Lines all;
        return all;
    }
    static Lines &run()
    {
        static Lines all;
        return all;
    }
    static int countIn(const Lines &from, QtMsgType type, const QString &text)
    {
        return int(std::count_if(from.begin(), from.end(), [&](const QPair<QtMsgType, QString> &l) {
            return l.first == type && l.second.contains(text);
        }));
    }
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        lines().append({type, message});
        run().append({type, message});
    }
    QtMessageHandler m_previous = nullptr;
};

// Closed polylines may start at any corner.
bool verticesMatch(const QVector<QPointF> &actual,
                   const QVector<QPointF> &expected,
                   qreal tolerance,
                   bool ordered)
{
    if (actual.size() != expected.size())
        return false;
    const auto near = [&](const QPointF &a, const QPointF &b) {
        // The tolerance holds for each axis on its own and includes its limit: with 4.0, (204, 96)
        // still matches (200, 100).
        return qAbs(a.x() - b.x()) <= tolerance && qAbs(a.y() - b.y()) <= tolerance;
    };
    for (int i = 0; i < expected.size(); ++i) {
        const bool found =
            ordered ? near(actual.at(i), expected.at(i))
                    : std::any_of(actual.begin(), actual.end(),
                                  [&](const QPointF &p) { return near(p, expected.at(i)); });
        if (!found)
            return false;
    }
    return true;
}

QString describe(const QVector<QPointF> &vertices)
{
    QStringList points;
    for (const QPointF &p : vertices)
        points << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return points.join(QLatin1Char(' '));
}

bool pluginMapped()
{
    // Linux lists the files mapped into the process here, so this shows whether the library is
    // really gone and not just what Recognizer says about it. A list that cannot be opened counts
    // as not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libLSRecognizerPlugin.so");
}

const QString kMissing = QStringLiteral("[Plugin] Recognizer Module Missing!");
const QString kInitFailed = QStringLiteral("[Plugin] Recognizer Module Initialization Failed!");
const QString kNoModel = QStringLiteral("[Plugin] No shape model installed");

} // namespace

// The board's side of the recogniser, through the plug-in the build made.
class tst_RecognizerBridge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void kindsAndVertices_data();
    void kindsAndVertices();
    void lengthBoundsAndSampling_data();
    void lengthBoundsAndSampling();
    void sharingAndUnloading();
    void brokenModel();
    void missingLibrary();

private:
    // The model the next load finds in the Resources folder; none for an empty name.
    bool useModel(const QString &name);

    QTemporaryDir m_resources;
    QTemporaryDir m_emptyFrameworks;
};

void tst_RecognizerBridge::initTestCase()
{
    QVERIFY(m_resources.isValid());
    InstallSettings::SetResourcesDir(m_resources.path());
    InstallSettings::SetFrameworksDir(QStringLiteral(LS_RECOGNIZER_PLUGIN_DIR));
    QVERIFY(QFile::exists(RecognizerPlugin::libraryPath()));
    QCOMPARE(RecognizerPlugin::modelFolder(), m_resources.path() + "/Assets/Recognizer/");
}

void tst_RecognizerBridge::cleanupTestCase()
{
    InstallSettings::SetResourcesDir(QString());
    InstallSettings::SetFrameworksDir(QString());
}

bool tst_RecognizerBridge::useModel(const QString &name)
{
    const QString folder = RecognizerPlugin::modelFolder();
    // QFile::copy does not overwrite, so the model of the row before has to go first; for an empty
    // name this removal is the whole job.
    QFile::remove(folder + "shape.tflite");
    if (name.isEmpty())
        return true;
    return QDir().mkpath(folder) &&
           QFile::copy(QStringLiteral(LS_RECOGNIZER_MODEL_DIR "/") + name + "/shape.tflite",
                       folder + "shape.tflite");
}

void tst_RecognizerBridge::kindsAndVertices_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QPainterPath>("stroke");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("vertices");
    QTest::addColumn<qreal>("tolerance");

    const QPainterPath triangle = polyline({{200, 100}, {300, 273}, {100, 273}, {200, 100}});
    const QPainterPath rectangle =
        polyline({{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}});
    // Geometry alone: lines, arrows and two-segment polylines.
    QTest::newRow("line, no model") << QString() << polyline({{100, 100}, {300, 100}}) << 1
                                    << QVector<QPointF>{{100, 100}, {298, 100}} << 1.0;
    QTest::newRow("arrow, no model") << QString() << polyline({{100, 300}, {300, 100}, {240, 100}})
                                     << 2 << QVector<QPointF>{{100, 300}, {300, 100}} << 6.0;
    // The stroke is 200 + 150 = 350 long and its last sample lies at 348, which is 148 down the
    // second side, hence y = 248.
    QTest::newRow("bend, no model")
        << QString() << polyline({{100, 100}, {300, 100}, {300, 250}}) << 52
        << QVector<QPointF>{{100, 100}, {300, 100}, {300, 248}} << 6.0;
    // A closed stroke needs the model: without one it comes back as -1 with no vertices, though
    // the same stroke is 51 in the next row.
    QTest::newRow("triangle, no model") << QString() << triangle << -1 << QVector<QPointF>() << 0.0;
    // With a model: closed shapes, vertices in the stroke's own coordinates.
    QTest::newRow("triangle") << "class0" << triangle << 51
                              << QVector<QPointF>{{200, 100}, {300, 273}, {100, 273}} << 4.0;
    QTest::newRow("rectangle") << "class1" << rectangle << 4
                               << QVector<QPointF>{{100, 100}, {300, 200}} << 2.0;
    QTest::newRow("rectangle far from the origin")
        << "class1" << rectangle.translated(5000, 3000) << 4
        << QVector<QPointF>{{5100, 3100}, {5300, 3200}} << 2.0;
    QTest::newRow("ellipse") << "class3" << ellipse({80, 140, 240, 120}) << 3
                             << QVector<QPointF>{{80, 140}, {320, 260}} << 3.0;
}

void tst_RecognizerBridge::kindsAndVertices()
{
    QFETCH(QString, model);
    QFETCH(QPainterPath, stroke);
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, vertices);
    QFETCH(qreal, tolerance);
    QVERIFY(useModel(model));
    // The log starts before the recogniser so that it catches the messages of the load, and as it
    // is destroyed after it, also those of the unload.
    MessageLog log;
    Recognizer recognizer;
    // No model ships: its absence is the usual case, said once a run as information.
    QCOMPARE(MessageLog::countInRun(QtCriticalMsg, kInitFailed), 0);
    // These counts cover the whole run. They hold because brokenModel, which does cause the
    // critical message, is declared later and QTest runs the slots in that order.
    QCOMPARE(MessageLog::countInRun(QtWarningMsg, kInitFailed), 0);
    QVERIFY(MessageLog::countInRun(QtInfoMsg, kNoModel) <= 1);
    const RecognizerResult result = recognizer.recognize(stroke);
    QCOMPARE(result.type, type);
    // Type 51 is the closed polyline whose first corner is not fixed; for the other types the
    // order of the vertices counts.
    QVERIFY2(verticesMatch(result.vertices, vertices, tolerance, type != 51),
             qPrintable(describe(result.vertices)));
}

void tst_RecognizerBridge::lengthBoundsAndSampling_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QPainterPath>("stroke");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("vertices");
    // A straight line ends at its last sample: every 2 units below the length rounded up.
    // The library works in whole units from the box's corner, which is added back.
    const QPointF start(20.5, 40);
    const auto line = [&](qreal length) { return polyline({start, start + QPointF(length, 0)}); };
    // A stroke that is too short gives the same answer as one not recognised: -1 and no vertices.
    QTest::newRow("49.9 long: not asked") << QString() << line(49.9) << -1 << QVector<QPointF>();
    QTest::newRow("50 long: 25 samples, 0 to 48")
        << QString() << line(50) << 1 << QVector<QPointF>{start, start + QPointF(48, 0)};
    QTest::newRow("101.2 long: sampled up to 100")
        << QString() << line(101.2) << 1 << QVector<QPointF>{start, start + QPointF(100, 0)};
    // The longest strokes: rectangles of 5000 and 5000.5 around.
    const auto rectangle = [&](qreal width) {
        // The way round is 2 * (width + 1000): a width of 1500 gives exactly 5000, and 1500.25
        // gives 5000.5, just over the limit.
        return polyline({start, start + QPointF(width, 0), start + QPointF(width, 1000),
                         start + QPointF(0, 1000), start});
    };
    QTest::newRow("5000 long: asked")
        << "class1" << rectangle(1500) << 4 << QVector<QPointF>{start, start + QPointF(1500, 1000)};
    QTest::newRow("5000.5 long: not asked")
        << "class1" << rectangle(1500.25) << -1 << QVector<QPointF>();
}

void tst_RecognizerBridge::lengthBoundsAndSampling()
{
    QFETCH(QString, model);
    QFETCH(QPainterPath, stroke);
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, vertices);
    QVERIFY(useModel(model));
    MessageLog log;
    Recognizer recognizer;
    const RecognizerResult result = recognizer.recognize(stroke);
    QCOMPARE(result.type, type);
    // Samples are 2 apart, so a tolerance of 1.0 tells the expected last sample from its
    // neighbours: 98 instead of 100 would fail.
    QVERIFY2(verticesMatch(result.vertices, vertices, 1.0, true),
             qPrintable(describe(result.vertices)));
}

void tst_RecognizerBridge::sharingAndUnloading()
{
    QVERIFY(useModel(QString()));
    MessageLog log;
    // Holds only when the recognisers of the earlier tests are gone, as the library stays loaded
    // while one of them lives.
    QVERIFY(!Recognizer::isPluginLoaded());
    auto first = std::make_unique<Recognizer>();
    auto second = std::make_unique<Recognizer>();
    // One library, one recogniser, initialised once.
    QVERIFY(Recognizer::isPluginLoaded());
    QVERIFY(pluginMapped());
    QCOMPARE(MessageLog::countInRun(QtInfoMsg, kNoModel), 1);
    const QPainterPath line = polyline({{0, 0}, {200, 0}});
    QCOMPARE(second->recognize(line).type, 1);

    first.reset();
    QVERIFY(Recognizer::isPluginLoaded());
    QCOMPARE(second->recognize(line).type, 1);
    second.reset();
    QVERIFY(!Recognizer::isPluginLoaded());
    QVERIFY(!pluginMapped());

    // A later board loads it again and initialises a new recogniser.
    Recognizer again;
    QVERIFY(pluginMapped());
    QCOMPARE(MessageLog::countInRun(QtInfoMsg, kNoModel), 1);
    QCOMPARE(again.recognize(line).type, 1);
}

void tst_RecognizerBridge::brokenModel()
{
    // A model that is there but cannot be read is a fault, told as such; recognition goes on
    // without it.
    const QString folder = RecognizerPlugin::modelFolder();
    QVERIFY(QDir().mkpath(folder));
    QFile model(folder + "shape.tflite");
    QVERIFY(model.open(QIODevice::WriteOnly));
    model.write("not a model");
    model.close();
    MessageLog log;
    {
        Recognizer recognizer;
        // An unreadable model is a critical message and a missing one only information, so just
        // one of these two counts rises.
        QCOMPARE(log.count(QtCriticalMsg, kInitFailed), 1);
        QCOMPARE(log.count(QtInfoMsg, kNoModel), 0);
        QCOMPARE(recognizer.recognize(polyline({{0, 0}, {200, 0}})).type, 1);
    }
    // Takes the unreadable file away again so that no later load finds it.
    QVERIFY(useModel(QString()));
}

void tst_RecognizerBridge::missingLibrary()
{
    InstallSettings::SetFrameworksDir(m_emptyFrameworks.path());
    MessageLog log;
    {
        Recognizer first;
        Recognizer second;
        QCOMPARE(log.count(QtCriticalMsg, kMissing), 1);
        // Even a straight line, which needs no model, is not recognised here, since the geometry
        // is in the library too.
        QCOMPARE(first.recognize(polyline({{0, 0}, {200, 0}})).type, -1);
        QVERIFY(first.recognize(polyline({{0, 0}, {200, 0}})).vertices.isEmpty());
    }
    // One line per load attempt.
    Recognizer later;
    // Both earlier recognisers are destroyed at the end of the block, so this one starts a new
    // attempt and adds the second line.
    QCOMPARE(log.count(QtCriticalMsg, kMissing), 2);
    QCOMPARE(log.count(QtWarningMsg, kInitFailed), 0);
    // The setting is shared by the whole program, so the real folder has to be put back.
    InstallSettings::SetFrameworksDir(QStringLiteral(LS_RECOGNIZER_PLUGIN_DIR));
}

QObject *createRecognizerBridgeTest()
{
    // The class is declared only in this source file, so other code gets the test through this
    // function; the caller owns the object.
    return new tst_RecognizerBridge;
}

#include "tst_recognizerbridge.moc"
