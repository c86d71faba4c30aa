/*
 * Loads the recogniser plugin at run time and checks its answers for drawn strokes, unusable
 * models, odd input and its life cycle. initTestCase() resolves the two entry points that create
 * and destroy recognisers; the tests build their own recogniser from them, so no state passes from
 * one row to the next. The data functions pair a stroke or input with a model folder and the
 * expected shape code and vertices. Printed text is captured around the calls, either to compare
 * it exactly or to show it when a check fails.
 */
#include "RecognizerTestSupport.h"

#include <QLibrary>
#include <QTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace RecognizerTest;
using LS::Plugin::IRecognizer;
using LS::Plugin::RecognizerInput;
using LS::Plugin::RecognizerOutput;

// The test data tables store their cells as QVariant, so types used as columns must be known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(QPainterPath)
Q_DECLARE_METATYPE(LS::Plugin::RecognizerInput)

namespace {

// Board shape codes the recogniser answers with.
const int kNone = -1;
const int kLine = 1;
// Expected with two vertices, the tail and the tip; the barb is not reported. The stroke
// (100,300), (300,100), (240,100) must give just its first two points.
const int kArrow = 2;
// Expected with two vertices, the top-left and bottom-right corners of the bounding box. The
// circle in the box at 120,120 with sides of 160 gives (120,120) and (280,280).
const int kEllipse = 3;
// Two opposite corners are expected here as well, which is enough only for sides parallel to the
// axes. Tilted rectangles are expected as closed polylines with all four corners.
const int kRectangle = 4;
// The vertices list each corner once, without repeating the first at the end, and the tests accept
// them in any order.
const int kClosedPolyline = 51;
const int kOpenPolyline = 52;

// The macro must expand to a string literal, because it is joined to the separator at compile
// time. The name may carry a trailing separator of its own, which is kept.
QString modelFolder(const QString &name)
{
    return QStringLiteral(LS_RECOGNIZER_MODEL_DIR "/") + name;
}

// The stroke is 200 long and is sampled at 0, 2, ... 198, so its last point is (298,100). That is
// why the expected line ends at 298 and not at 300.
QPainterPath line()
{
    return polyline({{100, 100}, {300, 100}});
}

// The path returns to its first corner, but the sampled stroke stops just short of it: the length
// is about 599.7 and the last sample lies at 598, less than 2 units from the start. The closed
// shapes here rely on such a small gap.
QPainterPath triangle()
{
    return polyline({{200, 100}, {300, 273}, {100, 273}, {200, 100}});
}

QPainterPath rectangle()
{
    return polyline({{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}});
}

QPainterPath circle()
{
    return ellipseArc({120, 120, 160, 160}, 0, 360);
}

// The ends, (100,100) and (250,200), are about 180 units apart, so the stroke counts as open.
QPainterPath scribble()
{
    return polyline({{100, 100}, {130, 200}, {160, 100}, {190, 200}, {220, 100}, {250, 200}});
}

} // namespace

class tst_RecognizerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void recognisesStrokes_data();
    void recognisesStrokes();
    void refusesUnusableModels_data();
    void refusesUnusableModels();
    void handlesUnusualInput_data();
    void handlesUnusualInput();
    void followsTheLifecycle();

private:
    using Recognizer = std::unique_ptr<IRecognizer, DestroyRecognizerFunction>;
    // Makes a recogniser and loads the named model; an empty name skips init() altogether, which
    // is how the rows without a model run. What loading printed goes to `printed` if given, and
    // the caller then has to notice a failure itself. Without it a failed load is only warned
    // about, and the recogniser is returned all the same.
    Recognizer create(const QString &model, QString *printed = nullptr);

    QLibrary m_library;
    // Null until initTestCase() has resolved them, and usable only while the library stays loaded.
    CreateRecognizerFunction m_create = nullptr;
    DestroyRecognizerFunction m_destroy = nullptr;
};

void tst_RecognizerPlugin::initTestCase()
{
    m_library.setFileName(QStringLiteral(LS_RECOGNIZER_PLUGIN));
    // A failure in initTestCase() makes Qt Test skip the test functions, so they can call both
    // entry points without checking them again.
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_create = reinterpret_cast<CreateRecognizerFunction>(m_library.resolve("createRecognizer"));
    m_destroy = reinterpret_cast<DestroyRecognizerFunction>(m_library.resolve("destroyRecognizer"));
    QVERIFY(m_create);
    QVERIFY(m_destroy);
}

void tst_RecognizerPlugin::cleanupTestCase()
{
    // Recognisers run code from the library, even when they are destroyed, so all must be gone by
    // now. They are, because each is a local of a test function.
    QVERIFY(m_library.unload());
}

tst_RecognizerPlugin::Recognizer tst_RecognizerPlugin::create(const QString &model,
                                                              QString *printed)
{
    // The plugin's own destroy function is the deleter, so the object is released by the library
    // that made it.
    Recognizer recognizer(m_create(), m_destroy);
    if (recognizer && !model.isEmpty()) {
        StdoutCapture capture;
        const bool loaded = recognizer->init(modelFolder(model).toStdString());
        // Ends the capture before the warning below, so that the warning is not swallowed by it.
        const QString text = capture.finish();
        if (printed)
            *printed = text;
        else if (!loaded)
            qWarning("model %s not loaded: %s", qPrintable(model), qPrintable(text));
    }
    return recognizer;
}

void tst_RecognizerPlugin::recognisesStrokes_data()
{
    QTest::addColumn<QPainterPath>("stroke");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("vertices");
    QTest::addColumn<qreal>("tolerance");

    const QPainterPath arrow = polyline({{100, 300}, {300, 100}, {240, 100}});
    const QPainterPath bend = polyline({{100, 100}, {300, 100}, {300, 250}});
    // Has the same corners as rectangle() but begins by going down the left side. With the same
    // model the two must get different codes, so only the drawing order separates them.
    const QPainterPath verticalFirst =
        polyline({{100, 100}, {100, 200}, {300, 200}, {300, 100}, {100, 100}});
    // A true rectangle, but tilted: the first side runs (200,100) and the next (-50,100), whose
    // product is -10000 + 10000 = 0, a right angle.
    const QPainterPath halfSlope = polyline({{50, 0}, {250, 100}, {200, 200}, {0, 100}, {50, 0}});
    const QPainterPath parallelogram =
        polyline({{100, 100}, {300, 100}, {380, 250}, {180, 250}, {100, 100}});
    const QPainterPath square =
        polyline({{100, 100}, {250, 100}, {250, 250}, {100, 250}, {100, 100}});
    const QPainterPath ellipse = ellipseArc({80, 140, 240, 120}, 0, 360);
    // The ends are the rightmost point (280,200) and the bottom point (200,280), about 113 units
    // apart.
    const QPainterPath openArc = ellipseArc({120, 120, 160, 160}, 0, 270);
    const QPainterPath backAndForth = polyline({{100, 100}, {300, 100}, {100, 100}});
    const QVector<QPointF> triangleCorners{{200, 100}, {300, 273}, {100, 273}};

    // Geometry decides lines, arrows and two-segment polylines, with or without a model.
    QTest::newRow("line") << line() << "" << kLine << QVector<QPointF>{{100, 100}, {298, 100}}
                          << 1.0;
    // This stroke is 250 long, so the last sample is at 248, or 0.992 of the way: 50 + 198.4 =
    // 248.4 and 50 + 148.8 = 198.8. The model would answer a triangle, so the row shows that
    // geometry is asked first.
    QTest::newRow("line, model says triangle")
        << polyline({{50, 50}, {250, 200}}) << "class0" << kLine
        << QVector<QPointF>{{50, 50}, {248.4, 198.8}} << 1.0;
    QTest::newRow("arrow") << arrow << "" << kArrow << QVector<QPointF>{{100, 300}, {300, 100}}
                           << 6.0;
    // The length is 350 and the last sample lies at 348, which is 148 down the second side: y is
    // 100 + 148 = 248.
    QTest::newRow("two-segment polyline")
        << bend << "" << kOpenPolyline << QVector<QPointF>{{100, 100}, {300, 100}, {300, 248}}
        << 6.0;

    // Closed shapes need the model; without it they stay strokes.
    QTest::newRow("triangle, no model") << triangle() << "" << kNone << QVector<QPointF>() << 0.0;
    QTest::newRow("rectangle, no model") << rectangle() << "" << kNone << QVector<QPointF>() << 0.0;
    QTest::newRow("circle, no model") << circle() << "" << kNone << QVector<QPointF>() << 0.0;
    QTest::newRow("scribble, no model") << scribble() << "" << kNone << QVector<QPointF>() << 0.0;

    QTest::newRow("triangle") << triangle() << "class0" << kClosedPolyline << triangleCorners
                              << 4.0;
    QTest::newRow("rectangle") << rectangle() << "class1" << kRectangle
                               << QVector<QPointF>{{100, 100}, {300, 200}} << 2.0;
    QTest::newRow("square") << square << "class1" << kRectangle
                            << QVector<QPointF>{{100, 100}, {250, 250}} << 2.0;
    // A rectangle to check: its first side and its corners decide.
    QTest::newRow("rectangle begun with a vertical side")
        << verticalFirst << "class2" << kRectangle << QVector<QPointF>{{100, 100}, {300, 200}}
        << 2.0;
    QTest::newRow("rectangle begun with a horizontal side")
        << rectangle() << "class2" << kClosedPolyline
        << QVector<QPointF>{{100, 100}, {300, 100}, {300, 200}, {100, 200}} << 2.0;
    QTest::newRow("rectangle with a side of slope 1/2")
        << halfSlope << "class2" << kClosedPolyline
        << QVector<QPointF>{{50, 0}, {250, 100}, {200, 200}, {0, 100}} << 2.0;
    QTest::newRow("parallelogram")
        << parallelogram << "class2" << kClosedPolyline
        << QVector<QPointF>{{100, 100}, {300, 100}, {380, 250}, {180, 250}} << 6.0;
    QTest::newRow("circle") << circle() << "class3" << kEllipse
                            << QVector<QPointF>{{120, 120}, {280, 280}} << 2.0;
    QTest::newRow("ellipse") << ellipse << "class3" << kEllipse
                             << QVector<QPointF>{{80, 140}, {320, 260}} << 3.0;
    // These classes lead to no shape code, even for a stroke that class 3 turns into an ellipse.
    for (int index : {4, 5, 6}) {
        QTest::addRow("circle, model class %d", index)
            << circle() << QStringLiteral("class%1").arg(index) << kNone << QVector<QPointF>()
            << 0.0;
    }

    // Strokes whose ends stay apart are never closed shapes, whatever the model says.
    QTest::newRow("three-quarter arc, model says round")
        << openArc << "class3" << kNone << QVector<QPointF>() << 0.0;
    QTest::newRow("scribble, model says triangle")
        << scribble() << "class0" << kNone << QVector<QPointF>() << 0.0;
    // A flat box has corners that are not above and left of each other.
    QTest::newRow("back and forth, model says rectangle")
        << backAndForth << "class1" << kNone << QVector<QPointF>() << 0.0;

    // The score rule.
    QTest::newRow("two scores above 0.5: the first index wins")
        << rectangle() << "two-above" << kRectangle << QVector<QPointF>{{100, 100}, {300, 200}}
        << 2.0;
    // Together with the next row this fixes the threshold as strictly greater than 0.5, using one
    // stroke for both.
    QTest::newRow("a score of exactly 0.5 does not count")
        << triangle() << "exactly-half" << kNone << QVector<QPointF>() << 0.0;
    QTest::newRow("a score just above 0.5 counts")
        << triangle() << "just-above-half" << kClosedPolyline << triangleCorners << 4.0;
    // A model may have more classes than the recogniser knows: a winning index without a shape
    // gives no answer, while index 0 keeps its meaning in the next row.
    QTest::newRow("index 7 of a larger model")
        << triangle() << "nine-classes-index7" << kNone << QVector<QPointF>() << 0.0;
    QTest::newRow("index 0 of a larger model")
        << triangle() << "nine-classes-index0" << kClosedPolyline << triangleCorners << 4.0;
    QTest::newRow("32 x 32 input")
        << triangle() << "full-size" << kClosedPolyline << triangleCorners << 4.0;
}

void tst_RecognizerPlugin::recognisesStrokes()
{
    QFETCH(QPainterPath, stroke);
    QFETCH(QString, model);
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, vertices);
    QFETCH(qreal, tolerance);

    QString printed;
    // Passing `printed` keeps a failed load silent here; its text is shown if the type turns out
    // wrong.
    Recognizer recognizer = create(model, &printed);
    QVERIFY(recognizer);
    QPointF origin;
    const RecognizerInput input = sample(stroke, &origin);
    RecognizerOutput output;
    StdoutCapture capture;
    QVERIFY(recognizer->execute(input, output));
    printed += capture.finish();

    const QString got = describe(output.vertices, origin);
    // The type is checked before the vertices, because it decides how they are to be read. The
    // message carries the vertices in path coordinates and all that was printed.
    QVERIFY2(output.type == type,
             qPrintable(QStringLiteral("type %1 %2 %3").arg(output.type).arg(got, printed)));
    // Only a closed polyline may start at any corner; for the others the order has a meaning, such
    // as tail before tip. Where no shape is expected the list is empty, and the answer must then
    // have no vertices either.
    QVERIFY2(verticesMatch(output.vertices, origin, vertices, tolerance, type != kClosedPolyline),
             qPrintable(got));
}

void tst_RecognizerPlugin::refusesUnusableModels_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("classifierMessage");

    // No model ships: its absence is the usual case, said once in the client's log, not here.
    QTest::newRow("missing") << "missing" << QString() << QString();
    // The client hands the folder over with its trailing separator.
    QTest::newRow("missing, folder ending in a separator") << "missing/" << QString() << QString();
    // A model that is there and fails is a fault, and each stroke the classifier should have
    // judged says so.
    const QString uninitialised = QStringLiteral("retinaface detector model uninitialized.\n");
    // The message holds the full path of the model file inside its folder, so it is built per
    // model. The texts are compared whole, including the line break.
    const QString loadFailure = QStringLiteral("Failed to load model: %1/shape.tflite\n");
    for (const char *name : {"corrupt", "empty"}) {
        QTest::newRow(name) << name << loadFailure.arg(modelFolder(QLatin1String(name)))
                            << uninitialised;
    }
    QTest::newRow("two inputs") << "two-inputs"
                                << "Graph needs to have 1 and only 1 input!\n"
                                << uninitialised;
    QTest::newRow("8-bit signed input") << "int8-input"
                                        << "Should not reach here!\n"
                                        << uninitialised;
    const QString unusable = QStringLiteral("Failed to allocate tensors!\n");
    QTest::newRow("one channel") << "one-channel" << unusable << uninitialised;
    QTest::newRow("flat input") << "flat-input" << unusable << uninitialised;
    QTest::newRow("two pictures") << "two-pictures" << unusable << uninitialised;
    QTest::newRow("three-dimensional output") << "three-dim-output" << unusable << uninitialised;
}

void tst_RecognizerPlugin::refusesUnusableModels()
{
    QFETCH(QString, model);
    QFETCH(QString, message);
    QFETCH(QString, classifierMessage);

    // Does not use create(), because both the result of init() and the exact text are checked
    // here.
    Recognizer recognizer(m_create(), m_destroy);
    StdoutCapture capture;
    const bool loaded = recognizer->init(modelFolder(model).toStdString());
    QCOMPARE(capture.finish(), message);
    QVERIFY(!loaded);

    // Geometry still works; the classifier answers nothing.
    RecognizerOutput lineOutput;
    QVERIFY(recognizer->execute(sample(line()), lineOutput));
    // A line needs no classifier, so it must be found although loading has just failed.
    QCOMPARE(lineOutput.type, kLine);
    RecognizerOutput triangleOutput;
    // Started only after the line was recognised, so the text compared below comes from the
    // triangle alone.
    StdoutCapture classifierCapture;
    QVERIFY(recognizer->execute(sample(triangle()), triangleOutput));
    QCOMPARE(classifierCapture.finish(), classifierMessage);
    QCOMPARE(triangleOutput.type, kNone);
    QVERIFY(triangleOutput.vertices.empty());
}

void tst_RecognizerPlugin::handlesUnusualInput_data()
{
    QTest::addColumn<RecognizerInput>("input");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<QPointF>>("vertices");

    // Builds a level row of points by hand, bypassing sample(), so that count, position and
    // spacing are exact. The width is the distance between the first and last point: 13 points
    // with step 2 span 24.
    const auto horizontal = [](int count, double x0, double y, double step) {
        RecognizerInput input;
        for (int i = 0; i < count; ++i)
            input.points.push_back({x0 + i * step, y});
        input.width = (count - 1) * step;
        return input;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // This row and the next mark the limit: 12 points are too few for any answer, 13 give a line
    // from 0 to 12 * 2 = 24.
    QTest::newRow("12 points") << horizontal(12, 0, 0, 2) << kNone << QVector<QPointF>();
    QTest::newRow("13 points") << horizontal(13, 0, 0, 2) << kLine
                               << QVector<QPointF>{{0, 0}, {24, 0}};
    // The last point is at 10.9 + 50 * 2 = 110.9, and the answer must be 110 and 5. Rounding would
    // give 111 and 6, which the zero tolerance rejects.
    QTest::newRow("fractions are cut off")
        << horizontal(51, 10.9, 5.9, 2) << kLine << QVector<QPointF>{{10, 5}, {110, 5}};

    RecognizerInput notANumber = horizontal(30, 0, 0, 2);
    // The bad value sits in the middle of the stroke, so looking at the end points alone would
    // miss it.
    notANumber.points[7].y = nan;
    QTest::newRow("a coordinate that is not a number") << notANumber << kNone << QVector<QPointF>();
    RecognizerInput huge = horizontal(30, 0, 0, 2);
    huge.width = 1e300;
    QTest::newRow("a width beyond any board") << huge << kNone << QVector<QPointF>();
    RecognizerInput negative = horizontal(30, 0, 0, 2);
    negative.width = -40;
    QTest::newRow("a negative width") << negative << kNone << QVector<QPointF>();
    // The points reach 29 * 100000 = 2900000 while the width claims 10. Unlike the bad widths
    // above, this mismatch must still give the line.
    RecognizerInput outside = horizontal(30, 0, 0, 100000);
    outside.width = 10;
    QTest::newRow("points far outside the box")
        << outside << kLine << QVector<QPointF>{{0, 0}, {2900000, 0}};
}

void tst_RecognizerPlugin::handlesUnusualInput()
{
    QFETCH(RecognizerInput, input);
    QFETCH(int, type);
    QFETCH(QVector<QPointF>, vertices);

    Recognizer recognizer = create(QStringLiteral("class0"));
    RecognizerOutput output;
    StdoutCapture capture;
    QVERIFY(recognizer->execute(input, output));
    capture.finish();
    QCOMPARE(output.type, type);
    // The input was not shifted by sample(), so the origin is (0,0), and a tolerance of 0 demands
    // exact coordinates.
    QVERIFY2(verticesMatch(output.vertices, {}, vertices, 0, true),
             qPrintable(describe(output.vertices, {})));
}

void tst_RecognizerPlugin::followsTheLifecycle()
{
    // Destroying nothing must be harmless.
    m_destroy(nullptr);

    const auto recognise = [](IRecognizer &recognizer, const QPainterPath &stroke) {
        RecognizerOutput output;
        // A refused execute() becomes -100, which is none of the shape codes. Comparing with kNone
        // therefore also proves that the call succeeded.
        return recognizer.execute(sample(stroke), output) ? output.type : -100;
    };

    Recognizer recognizer(m_create(), m_destroy);
    QVERIFY(recognizer->init(modelFolder(QStringLiteral("class0")).toStdString()));
    QCOMPARE(recognise(*recognizer, triangle()), kClosedPolyline);

    // A later model replaces the first, and a failed load leaves none.
    QVERIFY(recognizer->init(modelFolder(QStringLiteral("class1")).toStdString()));
    // The same triangle now counts as a rectangle, which shows that the second model is the one
    // being asked.
    QCOMPARE(recognise(*recognizer, triangle()), kRectangle);
    {
        StdoutCapture capture;
        QVERIFY(!recognizer->init(modelFolder(QStringLiteral("missing")).toStdString()));
    }
    {
        StdoutCapture capture;
        QCOMPARE(recognise(*recognizer, triangle()), kNone);
    }

    // After uninit nothing is recognised and nothing can be loaded.
    recognizer->uninit();
    // A line is found even by a recogniser that never loaded a model, so getting nothing here is
    // the effect of uninit() and not of the missing model.
    QCOMPARE(recognise(*recognizer, line()), kNone);
    QVERIFY(!recognizer->init(modelFolder(QStringLiteral("class0")).toStdString()));
    // A second uninit() must be accepted, and so must the destruction that follows at the end of
    // the function.
    recognizer->uninit();
}

// Runs with a QCoreApplication, so no display is needed; painter paths are pure geometry and work
// without one.
QTEST_GUILESS_MAIN(tst_RecognizerPlugin)

#include "tst_recognizerplugin.moc"
