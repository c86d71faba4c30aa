/*
 * Checks stroke classification at three levels: corner finding with the picture drawn from a
 * stroke, recognition from stroke to result, and the model wrapper fed with pictures directly.
 * Painter paths are sampled and turned into the integer parameters the classifiers take, so a case
 * is written as a short list of vertices. The model-backed cases load their models from folders
 * below LS_RECOGNIZER_MODEL_DIR, and a failed load ends the case before an answer is read. The
 * cases share no state; each builds its own objects.
 */
#include "RecognizerTestSupport.h"

#include "Recognition.h"
#include "Shape.h"
#include "ShapeClassifyTFlite.h"

#include <QTest>

#include <opencv2/core.hpp>

using namespace RecognizerTest;

namespace {

std::string modelFolder(const char *name)
{
    return std::string(LS_RECOGNIZER_MODEL_DIR "/") + name;
}

// Coordinates and sizes are cut to int, so 199.7 would become 199; the corner checks allow 6 units
// either way.
CShape::Params params(const QPainterPath &path)
{
    const LS::Plugin::RecognizerInput input = sample(path);
    CShape::Params params;
    params.width = int(input.width);
    params.height = int(input.height);
    for (const LS::Plugin::RecognizerPoint &p : input.points)
        params.points.push_back({int(p.x), int(p.y)});
    return params;
}

QPainterPath box(qreal width, qreal height)
{
    return polyline({{0, 0}, {width, 0}, {width, height}, {0, height}, {0, 0}});
}

} // namespace

class tst_RecognizerShape : public QObject
{
    Q_OBJECT

private slots:
    void findsOneCornerPerBend();
    void refusesStrokesItCannotDraw();
    void tellsCirclesFromEllipses_data();
    void tellsCirclesFromEllipses();
    void binarisesThePicture_data();
    void binarisesThePicture();
    void answersNothingWithoutModelOrPicture();
};

void tst_RecognizerShape::findsOneCornerPerBend()
{
    // The path turns at (200, 0) and (200, 150); its two ends are not bends.
    Shape shape;
    // Several windows deviate around each bend; each run gives one corner.
    QCOMPARE(shape.classify(params(polyline({{0, 0}, {200, 0}, {200, 150}, {400, 150}}))),
             CShape::NONE);
    const std::vector<CShape::MPoint> &corners = shape.corners();
    // A failed comparison leaves the function, so the indexed reads below run only with both
    // corners present.
    QCOMPARE(corners.size(), size_t(2));
    QVERIFY(std::abs(corners[0].x - 200) <= 6 && std::abs(corners[0].y) <= 6);
    QVERIFY(std::abs(corners[1].x - 200) <= 6 && std::abs(corners[1].y - 150) <= 6);
    QCOMPARE(shape.picture().rows, 32);
    QCOMPARE(shape.picture().cols, 32);
}

void tst_RecognizerShape::refusesStrokesItCannotDraw()
{
    Shape shape;
    // A width without any points must not be enough to produce a picture.
    CShape::Params empty;
    empty.width = 100;
    QCOMPARE(shape.classify(empty), CShape::NONE);
    QVERIFY(shape.picture().empty());
    CShape::Result result;
    shape.get_response(CShape::TRIANGLE, result);
    QCOMPARE(result.type, CShape::NONE);
    QVERIFY(result.vertices.empty());

    // The outline itself is valid, so the refusal can come only from the negative width.
    CShape::Params inverted = params(box(100, 80));
    inverted.width = -20;
    QCOMPARE(shape.classify(inverted), CShape::NONE);
    QVERIFY(shape.picture().empty());
}

void tst_RecognizerShape::tellsCirclesFromEllipses_data()
{
    // The box is 100 wide in every row, so a height of 82 gives the ratio 0.82.
    QTest::addColumn<qreal>("height");
    QTest::addColumn<int>("type");
    // Short side over long side of the stroke's box: 0.8 is still an ellipse.
    QTest::newRow("0.8") << 80.0 << int(CShape::ELLIPSE);
    QTest::newRow("0.82") << 82.0 << int(CShape::CIRCLE);
    QTest::newRow("0.5") << 50.0 << int(CShape::ELLIPSE);
}

void tst_RecognizerShape::tellsCirclesFromEllipses()
{
    QFETCH(qreal, height);
    QFETCH(int, type);

    Recognition recognition;
    QVERIFY(recognition.init(modelFolder("class3")));
    CShape::Result result;
    QCOMPARE(recognition.recognition(params(box(100, height)), result), 1);
    QCOMPARE(int(result.type), type);
    QCOMPARE(result.vertices.size(), size_t(2));
}

void tst_RecognizerShape::binarisesThePicture_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("type");

    // Both models get one row on either side of the threshold: 127 becomes 0 and gives NONE, 128
    // becomes 1 and gives TRIANGLE.
    for (const char *model : {"binarise-float", "binarise-uint8"}) {
        QTest::addRow("%s, 127", model) << model << 127 << int(CShape::NONE);
        QTest::addRow("%s, 128", model) << model << 128 << int(CShape::TRIANGLE);
    }
}

void tst_RecognizerShape::binarisesThePicture()
{
    QFETCH(QString, model);
    QFETCH(int, value);
    QFETCH(int, type);

    ShapeClassifyTFlite classifier;
    QVERIFY(classifier.LoadModel(modelFolder(qPrintable(model))));
    // The model's first score counts the values that reach it as 1.
    const cv::Mat picture(32, 32, CV_8UC3, cv::Scalar::all(value));
    QCOMPARE(int(classifier.Detect(picture)), type);
}

void tst_RecognizerShape::answersNothingWithoutModelOrPicture()
{
    const cv::Mat picture(32, 32, CV_8UC3, cv::Scalar::all(255));
    ShapeClassifyTFlite classifier;
    {
        // The block ends this capture before the second one starts, so each sees just its own
        // message.
        StdoutCapture capture;
        QCOMPARE(classifier.Detect(picture), CShape::NONE);
        QCOMPARE(capture.finish(), QStringLiteral("retinaface detector model uninitialized.\n"));
    }
    QVERIFY(classifier.LoadModel(modelFolder("binarise-float")));
    // Shows that the loaded model does answer for this picture; the NONE below is then due to the
    // empty matrix.
    QCOMPARE(classifier.Detect(picture), CShape::TRIANGLE);
    StdoutCapture capture;
    QCOMPARE(classifier.Detect(cv::Mat()), CShape::NONE);
    QCOMPARE(capture.finish(), QStringLiteral("input empty.\n"));
}

QTEST_GUILESS_MAIN(tst_RecognizerShape)

#include "tst_recognizershape.moc"
