/*
 * Checks the path of a video frame through the raster display: three planes, each with its own
 * stride, are copied into a buffer, converted to RGB and painted into a widget. The buffer tests
 * compare strides, sizes and bytes directly, while the widget tests call DisplayOneFrame, grab the
 * widget into an image and compare chosen pixels. Chroma planes have half the width and height of
 * the luma plane, rounded up, which is why odd sizes recur. The last test hands over a frame from
 * a worker thread and expects the refresh on the GUI thread.
 */
#include "Common/VideoDisplayGDIWidget.h"
#include "Common/VideoFrameBuffer.h"

#include "VideoTestFrame.h"

#include <QImage>
#include <QTest>
#include <QThread>

using LS::VideoDisplayGDIWidget;
using LS::VideoFrameBuffer;

// BT.601 studio-range values, as the raster display's conversion expects them.
static const VideoTestFrame::Yuv kRed = {82, 90, 240};
// With the usual BT.601 factors, red is 1.164 * (145 - 16) + 1.596 * (34 - 128), about 0, and blue
// is 1.164 * 129 + 2.018 * (54 - 128), about 1, while green reaches about 255.
static const VideoTestFrame::Yuv kGreen = {145, 54, 34};
static const VideoTestFrame::Yuv kBlue = {41, 240, 110};
// Studio range puts white at luma 235 and black at 16, and chroma 128 means no colour: 1.164 *
// (235 - 16) is about 255.
static const VideoTestFrame::Yuv kWhite = {235, 128, 128};
static const VideoTestFrame::Yuv kBlack = {16, 128, 128};

// There is no shared fixture: each test builds its own buffer, frame and widget, so the tests
// don't depend on their order.
class tst_VideoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void bufferStrides_data();
    void bufferStrides();
    void bufferCopiesEveryPixel_data();
    void bufferCopiesEveryPixel();
    void bufferReusedOnlyForSameSize();
    void bufferIgnoresFrameWithoutPixels();
    void rasterConvertsColours_data();
    void rasterConvertsColours();
    void rasterKeepsOrientationAndClears();
    void rasterPaintTargetSize_data();
    void rasterPaintTargetSize();
    void frameFromAnotherThreadIsPainted();
};

void tst_VideoDisplay::bufferStrides_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("lumaStride");
    QTest::addColumn<int>("chromaStride");
    QTest::addColumn<QSize>("chromaSize");

    // Strides are rounded up to a multiple of 4. Luma 321 becomes 324; chroma is (321 + 1) / 2 =
    // 161 wide, which becomes 164, and (241 + 1) / 2 = 121 high.
    QTest::newRow("321x241") << QSize(321, 241) << 324 << 164 << QSize(161, 121);
    QTest::newRow("640x360") << QSize(640, 360) << 640 << 320 << QSize(320, 180);
    // The smallest frame still has one chroma pixel, and each of its rows takes 4 bytes.
    QTest::newRow("1x1") << QSize(1, 1) << 4 << 4 << QSize(1, 1);
    QTest::newRow("6x2") << QSize(6, 2) << 8 << 4 << QSize(3, 1);
}

void tst_VideoDisplay::bufferStrides()
{
    QFETCH(QSize, frame);
    QFETCH(int, lumaStride);
    QFETCH(int, chromaStride);
    QFETCH(QSize, chromaSize);

    VideoTestFrame source(frame.width(), frame.height(), {kWhite});
    VideoFrameBuffer buffer;
    // The source's own strides are passed in; the expected ones depend on the frame size alone.
    QVERIFY(buffer.assign(source.planes(), source.strides(), frame.width(), frame.height()));
    QCOMPARE(buffer.stride(0), lumaStride);
    QCOMPARE(buffer.stride(1), chromaStride);
    QCOMPARE(buffer.stride(2), chromaStride);
    QCOMPARE(QSize(buffer.planeWidth(0), buffer.planeHeight(0)), frame);
    QCOMPARE(QSize(buffer.planeWidth(1), buffer.planeHeight(1)), chromaSize);
    QCOMPARE(QSize(buffer.planeWidth(2), buffer.planeHeight(2)), chromaSize);
}

void tst_VideoDisplay::bufferCopiesEveryPixel_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("padding");

    // Padding is the number of extra bytes per source row. Here a luma row is 330 bytes in the
    // source but 324 in the buffer, so copying the plane as one block would shift each row
    // further.
    QTest::newRow("odd 321x241, padded source") << QSize(321, 241) << 9;
    QTest::newRow("odd 7x5, tight source") << QSize(7, 5) << 0;
    QTest::newRow("even 64x36, padded source") << QSize(64, 36) << 3;
}

void tst_VideoDisplay::bufferCopiesEveryPixel()
{
    QFETCH(QSize, frame);
    QFETCH(int, padding);

    const int widths[3] = {frame.width(), (frame.width() + 1) / 2, (frame.width() + 1) / 2};
    const int heights[3] = {frame.height(), (frame.height() + 1) / 2, (frame.height() + 1) / 2};
    QVector<unsigned char> planes[3];
    const unsigned char *pointers[3];
    int strides[3];
    for (int p = 0; p < 3; ++p) {
        strides[p] = widths[p] + padding;
        planes[p].resize(strides[p] * heights[p]);
        for (int y = 0; y < heights[p]; ++y) {
            // The pattern changes by 7 per column, 13 per row and 50 per plane, modulo 256, so
            // shifted rows or swapped planes show up. Column 2, row 3 of plane 1 holds 14 + 39 +
            // 50 = 103. The padding is filled too.
            for (int x = 0; x < strides[p]; ++x)
                planes[p][y * strides[p] + x] = uchar(x * 7 + y * 13 + p * 50);
        }
        // Taken after the resize, which may move the data.
        pointers[p] = planes[p].constData();
    }

    VideoFrameBuffer buffer;
    QVERIFY(buffer.assign(pointers, strides, frame.width(), frame.height()));
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < heights[p]; ++y) {
            const unsigned char *line = buffer.plane(p) + y * buffer.stride(p);
            // Only the visible width is compared; what lies in the padding of either side doesn't
            // matter.
            QVERIFY2(memcmp(line, pointers[p] + y * strides[p], size_t(widths[p])) == 0,
                     qPrintable(QStringLiteral("plane %1 line %2").arg(p).arg(y)));
        }
    }
}

void tst_VideoDisplay::bufferReusedOnlyForSameSize()
{
    VideoTestFrame first(321, 241, {kWhite});
    VideoTestFrame same(321, 241, {kBlack}, 0);
    VideoTestFrame other(640, 360, {kRed});
    VideoFrameBuffer buffer;
    QVERIFY(buffer.assign(first.planes(), first.strides(), 321, 241));
    const unsigned char *luma = buffer.plane(0);
    QVERIFY(buffer.assign(same.planes(), same.strides(), 321, 241));
    // The same address shows that a frame of equal size reuses the memory, and the next check that
    // its content was still replaced. After a frame of another size this pointer must not be read.
    QCOMPARE(buffer.plane(0), luma);
    QCOMPARE(int(buffer.plane(0)[0]), kBlack.y);
    QVERIFY(buffer.assign(other.planes(), other.strides(), 640, 360));
    QCOMPARE(buffer.width(), 640);
    QCOMPARE(buffer.stride(1), 320);
    // The last byte of the 320x180 V plane, at offset 57599, shows that the buffer grew for the
    // larger frame and was filled to its end.
    QCOMPARE(int(buffer.plane(2)[320 * 179 + 319]), kRed.v);
}

void tst_VideoDisplay::bufferIgnoresFrameWithoutPixels()
{
    VideoTestFrame frame(8, 8, {kWhite});
    VideoFrameBuffer buffer;
    QVERIFY(buffer.assign(frame.planes(), frame.strides(), 8, 8));
    const unsigned char *noPlanes[3] = {nullptr, nullptr, nullptr};
    QVERIFY(!buffer.assign(noPlanes, frame.strides(), 8, 8));
    QVERIFY(!buffer.assign(frame.planes(), frame.strides(), 0, 8));
    QVERIFY(!buffer.assign(frame.planes(), frame.strides(), 8, -2));
    // A rejected frame, whether its planes are null or a side is zero or negative, leaves the
    // earlier one in place. Only clear empties the buffer, and the strides then read 0.
    QCOMPARE(buffer.width(), 8);
    buffer.clear();
    QVERIFY(buffer.isEmpty());
    QCOMPARE(buffer.stride(0), 0);
}

void tst_VideoDisplay::rasterConvertsColours_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("red") << kRed.y << kRed.u << kRed.v << QColor(255, 0, 0);
    QTest::newRow("green") << kGreen.y << kGreen.u << kGreen.v << QColor(0, 255, 0);
    QTest::newRow("blue") << kBlue.y << kBlue.u << kBlue.v << QColor(0, 0, 255);
    QTest::newRow("white") << kWhite.y << kWhite.u << kWhite.v << QColor(255, 255, 255);
    QTest::newRow("black") << kBlack.y << kBlack.u << kBlack.v << QColor(0, 0, 0);
}

void tst_VideoDisplay::rasterConvertsColours()
{
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(QColor, expected);

    VideoDisplayGDIWidget widget;
    // The widget has the frame's size, so no scaling blurs the result. Both sides are odd, so the
    // pixel at 32,16 uses the last chroma sample, which has no full 2x2 block.
    widget.resize(33, 17);
    VideoTestFrame frame(33, 17, {{y, u, v}});
    widget.DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    // grab paints the widget on the spot, even though it was never shown.
    const QImage image = widget.grab().toImage();
    for (const QPoint &p : {QPoint(0, 0), QPoint(16, 8), QPoint(32, 16)}) {
        QVERIFY2(colourNear(image.pixelColor(p), expected), qPrintable(image.pixelColor(p).name()));
    }
}

void tst_VideoDisplay::rasterKeepsOrientationAndClears()
{
    VideoDisplayGDIWidget widget;
    widget.SetClearColor(QColor::fromRgba(0xffd8d8d8));
    widget.resize(160, 90);
    // No conversion is involved in the clear colour, so the tolerance is 0.
    QVERIFY(colourNear(widget.grab().toImage().pixelColor(80, 45), QColor(0xd8, 0xd8, 0xd8), 0));

    // Top band red, bottom band blue, from a frame of another size: stretched to the widget.
    VideoTestFrame frame(64, 36, {kRed, kBlue});
    widget.DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    QImage image = widget.grab().toImage();
    // Kept in the temporary folder for looking at; whether saving worked is not checked.
    image.save(QDir::temp().filePath(QStringLiteral("tst_videodisplay_raster.png")));
    // Stretching 36 rows to 90 puts the border between the bands at row 45. The points at 1 and 20
    // lie well above it, those at 70 and 88 well below, so a picture upside down fails.
    QVERIFY(colourNear(image.pixelColor(1, 1), QColor(255, 0, 0)));
    QVERIFY(colourNear(image.pixelColor(158, 20), QColor(255, 0, 0)));
    QVERIFY(colourNear(image.pixelColor(1, 88), QColor(0, 0, 255)));
    QVERIFY(colourNear(image.pixelColor(158, 70), QColor(0, 0, 255)));

    widget.Clear();
    QVERIFY(colourNear(widget.grab().toImage().pixelColor(80, 45), QColor(0xd8, 0xd8, 0xd8), 0));
}

void tst_VideoDisplay::rasterPaintTargetSize_data()
{
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<QSize>("target");

    // The minimum replaces the widget's size only when both sides are smaller.
    QTest::newRow("smaller on both sides") << QSize(320, 180) << QSize(160, 90) << QSize(320, 180);
    // One side at or above its minimum is enough to keep the widget's own size: the target is
    // 400x90, not 400x180.
    QTest::newRow("wider") << QSize(320, 180) << QSize(400, 90) << QSize(400, 90);
    QTest::newRow("higher") << QSize(320, 180) << QSize(160, 200) << QSize(160, 200);
    QTest::newRow("equal width") << QSize(320, 180) << QSize(320, 90) << QSize(320, 90);
    // A default QSize is -1x-1, so no widget side is below it and the minimum has no effect.
    QTest::newRow("no minimum") << QSize() << QSize(160, 90) << QSize(160, 90);
    QTest::newRow("zero minimum") << QSize(0, 0) << QSize(160, 90) << QSize(160, 90);
}

void tst_VideoDisplay::rasterPaintTargetSize()
{
    QFETCH(QSize, minimum);
    QFETCH(QSize, widget);
    QFETCH(QSize, target);

    VideoDisplayGDIWidget display;
    display.SetPaintMinimumSize(minimum);
    display.resize(widget);
    QCOMPARE(display.paintTargetSize(), target);

    // Scaled to the target, then drawn into the widget: the picture still fills it.
    VideoTestFrame frame(64, 36, {kRed, kBlue});
    display.DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    const QImage image = display.grab().toImage();
    QCOMPARE(image.size(), widget);
    QVERIFY(colourNear(image.pixelColor(1, 1), QColor(255, 0, 0)));
    // One pixel in from the lower right corner, such as 158,88 in a 160x90 widget: blue there
    // shows that the picture was not cut off at the larger target size.
    QVERIFY(
        colourNear(image.pixelColor(widget.width() - 2, widget.height() - 2), QColor(0, 0, 255)));
}

namespace {
// Notes the thread Refresh runs on, then lets the base class do the real work, so painting behaves
// as usual.
class RecordingDisplay : public VideoDisplayGDIWidget
{
public:
    void Refresh() override
    {
        refreshThread = QThread::currentThread();
        VideoDisplayGDIWidget::Refresh();
    }
    // Stays null until the first refresh, which is what the test waits for.
    QThread *refreshThread = nullptr;
};
} // namespace

void tst_VideoDisplay::frameFromAnotherThreadIsPainted()
{
    RecordingDisplay widget;
    widget.resize(40, 40);
    VideoTestFrame frame(40, 40, {kGreen});
    // The lambda uses the widget and frame by reference; both outlive it because the test waits
    // for the thread. QThread::create leaves the thread object to the caller, hence the delete.
    QThread *thread = QThread::create([&] {
        widget.DisplayOneFrame(frame.planes(), frame.strides(), frame.width(), frame.height());
    });
    thread->start();
    // This blocks the GUI thread without processing its events, so a refresh queued to it can only
    // run in the wait further down.
    QVERIFY(thread->wait(5000));
    delete thread;
    QTRY_VERIFY_WITH_TIMEOUT(widget.refreshThread, 5000);
    // Qt widgets may be painted only on the GUI thread, so the refresh has to arrive here and not
    // on the worker.
    QCOMPARE(widget.refreshThread, QThread::currentThread());
    QVERIFY(colourNear(widget.grab().toImage().pixelColor(20, 20), QColor(0, 255, 0)));
}

QTEST_MAIN(tst_VideoDisplay)
#include "tst_videodisplay.moc"
