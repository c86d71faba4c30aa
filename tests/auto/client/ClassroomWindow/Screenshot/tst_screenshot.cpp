#include "ClassroomWindow/Screenshot/OEAmplifier.h"
#include "ClassroomWindow/Screenshot/OERect.h"
#include "ClassroomWindow/Screenshot/OEScreen.h"
#include "ClassroomWindow/Screenshot/OEScreenshot.h"
#include "SkinTestSupport.h"
#include "VideoTestFrame.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

const QSize kScreen(1920, 1080);

// What the tool grabs: a desktop painted in known colours. A red block at the left edge,
// a blue one and a green one beside it, and a grey backdrop with a line of text.
class Desk : public QWidget
{
public:
    static constexpr QRect kRed{0, 300, 400, 200};
    static constexpr QRect kBlue{400, 300, 200, 200};
    static constexpr QRect kGreen{600, 300, 200, 200};

    Desk()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(QRect(QPoint(0, 0), kScreen));
        auto *text = new QLabel(QStringLiteral("板书截图：三角形内角和等于 180°"), this);
        text->setStyleSheet(QStringLiteral("color: #202020; font-size: 28px;"));
        text->move(900, 360);
        text->adjustSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xd8, 0xd8, 0xd0));
        painter.fillRect(kRed, Qt::red);
        painter.fillRect(kBlue, Qt::blue);
        painter.fillRect(kGreen, Qt::green);
    }
};

void send(QWidget *target,
          QEvent::Type type,
          const QPoint &pos,
          Qt::MouseButton button,
          Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A drag with the left button on the overlay: press, moves, release.
void dragOut(QWidget *overlay, const QPoint &from, const QPoint &to)
{
    send(overlay, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const int steps = 5;
    for (int i = 1; i <= steps; ++i)
        send(overlay, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton,
             Qt::LeftButton);
    send(overlay, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// A drag on the selection itself, from and to overlay coordinates: the pointer first rests
// on the spot (which picks the handle), then presses and moves.
void dragSelection(OEScreen *selection, const QPoint &from, const QPoint &to)
{
    QWidget *overlay = selection->parentWidget();
    const auto at = [&](const QPoint &p) { return selection->mapFrom(overlay, p); };
    send(selection, QEvent::MouseMove, at(from), Qt::NoButton, Qt::NoButton);
    send(selection, QEvent::MouseButtonPress, at(from), Qt::LeftButton, Qt::LeftButton);
    const int steps = 4;
    for (int i = 1; i <= steps; ++i)
        send(selection, QEvent::MouseMove, at(from + (to - from) * i / steps), Qt::NoButton,
             Qt::LeftButton);
    send(selection, QEvent::MouseButtonRelease, at(to), Qt::LeftButton, Qt::NoButton);
}

QPushButton *button(QWidget *overlay, const char *name)
{
    return overlay->findChild<QPushButton *>(QLatin1String(name));
}

} // namespace

class tst_Screenshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void regionYieldsItsPixels();
    void dragUpLeft();
    void clickMakesNoSelection();
    void rightClickAndEscape();
    void adjustSelection_data();
    void adjustSelection();
    void sizeLabelAndButtonsNearEdges_data();
    void sizeLabelAndButtonsNearEdges();
    void magnifierFlips_data();
    void magnifierFlips();
    void magnifierNearEdgesAndColour();
    void grabOverlay();
    void deviceRatioTwo();

private:
    OEScreenshot *openOverlay();

    std::unique_ptr<Desk> m_desk;
    QPointer<OEScreenshot> m_overlay;
};

void tst_Screenshot::initTestCase()
{
    LS::Test::applySkin();
    // A second run scales the screen by 2 (see deviceRatioTwo).
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(screen->geometry().size() * screen->devicePixelRatio(), kScreen);
}

void tst_Screenshot::init()
{
    m_desk = std::make_unique<Desk>();
    m_desk->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_desk.get()));
    QTest::qWait(100);
}

void tst_Screenshot::cleanup()
{
    delete m_overlay;
    m_desk.reset();
}

OEScreenshot *tst_Screenshot::openOverlay()
{
    m_overlay = new OEScreenshot(nullptr);
    m_overlay->show();
    if (!QTest::qWaitForWindowExposed(m_overlay))
        return nullptr;
    return m_overlay;
}

void tst_Screenshot::regionYieldsItsPixels()
{
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    QCOMPARE(overlay->geometry(), QRect(QPoint(0, 0), kScreen));
    QCOMPARE(overlay->cursor().hotSpot(), QPoint(15, 23));
    QCOMPARE(overlay->cursor().pixmap().size(), QSize(29, 45));
    QSignalSpy shots(overlay, &OEScreenshot::gotScreenshot);
    QSignalSpy closed(overlay, &OEScreenshot::signalClose);

    // Across the red, blue and green blocks.
    dragOut(overlay, QPoint(300, 350), QPoint(700, 450));
    QVERIFY(overlay->selection());
    QCOMPARE(overlay->selection()->geometry(), QRect(300, 350, 400, 100));
    QVERIFY(button(overlay, "ScreenShareStartBtn")->isVisible());
    QTest::mouseClick(button(overlay, "ScreenShareStartBtn"), Qt::LeftButton);

    QCOMPARE(shots.count(), 1);
    QCOMPARE(closed.count(), 1);
    const QImage shot = shots.first().first().value<QPixmap>().toImage();
    QCOMPARE(shot.size(), QSize(400, 100));
    // Undimmed: exactly the desktop's colours.
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(99, 99), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(100, 0), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(299, 50), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(300, 50), QColor(Qt::green));
    QCOMPARE(shot.pixelColor(399, 99), QColor(Qt::green));
    QTRY_VERIFY(m_overlay.isNull());
}

void tst_Screenshot::dragUpLeft()
{
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    dragOut(overlay, QPoint(300, 200), QPoint(100, 100));
    OEScreen *selection = overlay->selection();
    QVERIFY(selection && selection->isVisible());
    QCOMPARE(selection->geometry(), QRect(100, 100, 200, 100));
    QCOMPARE(selection->pictureRect(), QRect(100, 100, 200, 100));
    QCOMPARE(overlay->sizeLabel()->text(), QStringLiteral("200 × 100"));
    QVERIFY(overlay->sizeLabel()->isVisible());
    // After the release the magnifier goes and the buttons come, right-aligned below.
    QVERIFY(!overlay->amplifier()->isVisible());
    QPushButton *confirm = button(overlay, "ScreenShareStartBtn");
    QPushButton *cancel = button(overlay, "ScreenShareCancelBtn");
    QVERIFY(confirm->isVisible() && cancel->isVisible());
    QCOMPARE(confirm->text(), QStringLiteral(" 确定"));
    QCOMPARE(cancel->text(), QStringLiteral(" 取消"));
    QCOMPARE(confirm->geometry(), QRect(299 - 140, 204, 65, 35));
    QCOMPARE(cancel->pos(), QPoint(confirm->geometry().right() + 10, 204));
    // The selection no longer follows the pointer.
    send(overlay, QEvent::MouseMove, QPoint(800, 600), Qt::NoButton, Qt::NoButton);
    QCOMPARE(selection->geometry(), QRect(100, 100, 200, 100));

    // A double click on the selection confirms.
    QSignalSpy shots(overlay, &OEScreenshot::gotScreenshot);
    QTest::mouseDClick(selection, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(shots.count(), 1);
    QCOMPARE(shots.first().first().value<QPixmap>().size(), QSize(200, 100));
    QTRY_VERIFY(m_overlay.isNull());
}

void tst_Screenshot::clickMakesNoSelection()
{
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    QSignalSpy shots(overlay, &OEScreenshot::gotScreenshot);
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    QVERIFY(!overlay->selection());
    QVERIFY(!button(overlay, "ScreenShareStartBtn")->isVisible());
    // A double click before any selection does nothing.
    QTest::mouseDClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    QTest::qWait(50);
    QCOMPARE(shots.count(), 0);
    QVERIFY(m_overlay && overlay->isVisible());
    // The overlay is back at its start: the magnifier follows the pointer, the next drag
    // makes a selection.
    send(overlay, QEvent::MouseMove, QPoint(600, 600), Qt::NoButton, Qt::NoButton);
    QVERIFY(overlay->amplifier()->isVisible());
    QCOMPARE(overlay->amplifier()->pos(), QPoint(604, 626));
    dragOut(overlay, QPoint(500, 500), QPoint(600, 560));
    QVERIFY(overlay->selection());
    QCOMPARE(overlay->selection()->geometry(), QRect(500, 500, 100, 60));
}

void tst_Screenshot::rightClickAndEscape()
{
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    QSignalSpy closed(overlay, &OEScreenshot::signalClose);
    dragOut(overlay, QPoint(200, 200), QPoint(400, 300));
    QVERIFY(overlay->selection());
    // With a selection, a right click drops it and the user starts over.
    QTest::mouseClick(overlay, Qt::RightButton, Qt::NoModifier, QPoint(900, 700));
    QVERIFY(!overlay->selection());
    QVERIFY(!overlay->sizeLabel()->isVisible());
    QVERIFY(overlay->amplifier()->isVisible());
    QCOMPARE(overlay->amplifier()->pos(), QPoint(904, 726));
    QVERIFY(!button(overlay, "ScreenShareStartBtn")->isVisible());
    QCOMPARE(closed.count(), 0);
    // A dropped selection no longer follows the pointer, even before it is deleted.
    send(overlay, QEvent::MouseMove, QPoint(950, 750), Qt::NoButton, Qt::NoButton);
    QVERIFY(overlay->findChildren<OEScreen *>().isEmpty() ||
            !overlay->findChild<OEScreen *>()->isVisible());

    // Other keys pass; Escape ends the tool.
    QTest::keyClick(overlay, Qt::Key_A);
    QCOMPARE(closed.count(), 0);
    QTest::keyClick(overlay, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(m_overlay.isNull());

    // Without a selection a right click ends it too.
    overlay = openOverlay();
    QVERIFY(overlay);
    QSignalSpy closedAgain(overlay, &OEScreenshot::signalClose);
    QTest::mouseClick(overlay, Qt::RightButton, Qt::NoModifier, QPoint(900, 700));
    QCOMPARE(closedAgain.count(), 1);
    QTRY_VERIFY(m_overlay.isNull());
}

void tst_Screenshot::adjustSelection_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("geometry");

    // The selection spans (400, 300) to (799, 599) before each drag.
    QTest::newRow("bottom-right corner")
        << QPoint(799, 599) << QPoint(899, 649) << QRect(400, 300, 499, 349);
    QTest::newRow("bottom edge") << QPoint(600, 599) << QPoint(600, 700)
                                 << QRect(400, 300, 400, 400);
    QTest::newRow("right edge") << QPoint(799, 450) << QPoint(1000, 450)
                                << QRect(400, 300, 600, 300);
    // The fixed corner's own column and row stay outside the spanned rectangle.
    QTest::newRow("top-left corner")
        << QPoint(400, 300) << QPoint(300, 200) << QRect(300, 200, 499, 399);
    QTest::newRow("top edge") << QPoint(600, 300) << QPoint(600, 250) << QRect(400, 250, 399, 349);
    QTest::newRow("left edge") << QPoint(400, 450) << QPoint(350, 450) << QRect(350, 300, 449, 300);
    QTest::newRow("inside: moved")
        << QPoint(600, 450) << QPoint(650, 400) << QRect(450, 250, 400, 300);
    QTest::newRow("inside: partly off the screen")
        << QPoint(600, 450) << QPoint(-100, 450) << QRect(-300, 300, 400, 300);
}

void tst_Screenshot::adjustSelection()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, geometry);

    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    dragOut(overlay, QPoint(400, 300), QPoint(800, 600));
    OEScreen *selection = overlay->selection();
    QCOMPARE(selection->geometry(), QRect(400, 300, 400, 300));
    dragSelection(selection, from, to);
    QCOMPARE(selection->geometry(), geometry);
    QCOMPARE(selection->pictureRect(), geometry);
    // The label and the buttons follow.
    QCOMPARE(overlay->sizeLabel()->text(),
             QStringLiteral("%1 × %2").arg(geometry.width()).arg(geometry.height()));
    QCOMPARE(button(overlay, "ScreenShareStartBtn")->x(),
             qMax(0, qMin(kScreen.width() - 1, geometry.right()) - 140));

    // The picture is the grab's copy of that rectangle; off the screen there is nothing.
    QSignalSpy shots(overlay, &OEScreenshot::gotScreenshot);
    QTest::mouseClick(button(overlay, "ScreenShareStartBtn"), Qt::LeftButton);
    const QImage shot = shots.first().first().value<QPixmap>().toImage();
    const QRect visible = geometry.intersected(QRect(QPoint(0, 0), kScreen));
    QCOMPARE(shot.size(), visible.size());
    const QPoint probe(50, 50);
    const QPoint onDesk = visible.topLeft() + probe;
    const QColor expected = Desk::kRed.contains(onDesk)    ? QColor(Qt::red)
                            : Desk::kBlue.contains(onDesk) ? QColor(Qt::blue)
                                                           : QColor(Qt::green);
    if (Desk::kRed.contains(onDesk) || Desk::kBlue.contains(onDesk) ||
        Desk::kGreen.contains(onDesk))
        QCOMPARE(shot.pixelColor(probe), expected);
}

void tst_Screenshot::sizeLabelAndButtonsNearEdges_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("label");
    QTest::addColumn<int>("buttonsY");

    // The label (95 x 20) sits with its bottom row 2 px above the selection, or inside it
    // at the top of the screen; the buttons below, or above the bottom near the screen's.
    QTest::newRow("middle") << QPoint(400, 300) << QPoint(800, 600) << QPoint(400, 279) << 604;
    QTest::newRow("label fits exactly")
        << QPoint(400, 21) << QPoint(800, 600) << QPoint(400, 0) << 604;
    QTest::newRow("at the top") << QPoint(400, 20) << QPoint(800, 600) << QPoint(400, 20) << 604;
    QTest::newRow("buttons fit exactly")
        << QPoint(400, 800) << QPoint(800, 1040) << QPoint(400, 779) << 1044;
    QTest::newRow("at the bottom")
        << QPoint(400, 800) << QPoint(800, 1041) << QPoint(400, 779) << 1000;
}

void tst_Screenshot::sizeLabelAndButtonsNearEdges()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPoint, label);
    QFETCH(int, buttonsY);

    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    dragOut(overlay, from, to);
    QCOMPARE(overlay->sizeLabel()->size(), QSize(95, 20));
    QCOMPARE(overlay->sizeLabel()->pos(), label);
    QCOMPARE(button(overlay, "ScreenShareStartBtn")->y(), buttonsY);
    QCOMPARE(button(overlay, "ScreenShareCancelBtn")->y(), buttonsY);
}

void tst_Screenshot::magnifierFlips_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPoint>("pos");

    // The magnifier is 130 px square on a 1920 x 1080 desktop.
    QTest::newRow("right and below") << QPoint(100, 100) << QPoint(104, 126);
    QTest::newRow("last column right") << QPoint(1786, 100) << QPoint(1790, 126);
    QTest::newRow("flipped left") << QPoint(1787, 100) << QPoint(1787 - 134, 126);
    QTest::newRow("last row below") << QPoint(100, 924) << QPoint(104, 950);
    QTest::newRow("flipped up") << QPoint(100, 925) << QPoint(104, 925 - 156);
    QTest::newRow("both") << QPoint(1900, 1070) << QPoint(1900 - 134, 1070 - 156);
}

void tst_Screenshot::magnifierFlips()
{
    QFETCH(QPoint, pointer);
    QFETCH(QPoint, pos);
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    OEAmplifier *amplifier = overlay->amplifier();
    QCOMPARE(amplifier->size(), QSize(130, 130));
    send(overlay, QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
    QCOMPARE(amplifier->pos(), pos);
    QVERIFY(amplifier->isVisible());
}

void tst_Screenshot::magnifierNearEdgesAndColour()
{
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    OEAmplifier *amplifier = overlay->amplifier();
    const auto imageCentre = [amplifier] {
        // Just off the cross-hair, inside the image area (130 x 90).
        return amplifier->grab().toImage().pixelColor(40, 30);
    };

    // On the red block: the image shows red and the readout says so.
    send(overlay, QEvent::MouseMove, QPoint(200, 400), Qt::NoButton, Qt::NoButton);
    QCOMPARE(amplifier->colourText(), QStringLiteral("RGB:(255,0,0)"));
    QVERIFY(colourNear(imageCentre(), Qt::red, 10));
    send(overlay, QEvent::MouseMove, QPoint(500, 400), Qt::NoButton, Qt::NoButton);
    QCOMPARE(amplifier->colourText(), QStringLiteral("RGB:(0,0,255)"));

    // Within 15 px of the left edge (the red block reaches it) the image area stays dark;
    // the readout still reads the pixel.
    send(overlay, QEvent::MouseMove, QPoint(15, 400), Qt::NoButton, Qt::NoButton);
    QCOMPARE(amplifier->colourText(), QStringLiteral("RGB:(255,0,0)"));
    QVERIFY(imageCentre().red() < 100);
    send(overlay, QEvent::MouseMove, QPoint(16, 400), Qt::NoButton, Qt::NoButton);
    QVERIFY(colourNear(imageCentre(), Qt::red, 10));
    // And within 11 px of the top.
    send(overlay, QEvent::MouseMove, QPoint(200, 11), Qt::NoButton, Qt::NoButton);
    const QColor nearTop = imageCentre();
    QVERIFY(qMax(nearTop.red(), qMax(nearTop.green(), nearTop.blue())) < 100);

    // The widest readout stays inside the magnifier: nothing white right of the text.
    send(overlay, QEvent::MouseMove, QPoint(1000, 600), Qt::NoButton, Qt::NoButton);
    QCOMPARE(amplifier->colourText(), QStringLiteral("RGB:(216,216,208)"));
    const QImage texts = amplifier->grab().toImage();
    for (int y = 92; y < texts.height(); ++y) {
        for (int x = texts.width() - 8; x < texts.width(); ++x)
            QVERIFY2(texts.pixelColor(x, y).lightness() < 128,
                     qPrintable(QStringLiteral("text at %1,%2").arg(x).arg(y)));
    }

    // The size readout follows the selection while it is being made.
    send(overlay, QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton, Qt::LeftButton);
    send(overlay, QEvent::MouseMove, QPoint(940, 680), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(amplifier->sizeText(), QStringLiteral("640×480"));
    send(overlay, QEvent::MouseButtonRelease, QPoint(940, 680), Qt::LeftButton, Qt::NoButton);
}

void tst_Screenshot::grabOverlay()
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    // While making a selection over the blocks and the text, the magnifier beside it.
    send(overlay, QEvent::MouseButtonPress, QPoint(350, 250), Qt::LeftButton, Qt::LeftButton);
    send(overlay, QEvent::MouseMove, QPoint(900, 420), Qt::NoButton, Qt::LeftButton);
    send(overlay, QEvent::MouseMove, QPoint(1400, 460), Qt::NoButton, Qt::LeftButton);
    QTest::qWait(300);
    QScreen *screen = QGuiApplication::primaryScreen();
    const QPixmap creating = screen->grabWindow(0);
    QVERIFY(creating.save(QStringLiteral(LS_GRAB_DIR "/screenshot-creating.png")));
    send(overlay, QEvent::MouseButtonRelease, QPoint(1400, 460), Qt::LeftButton, Qt::NoButton);
    QTest::qWait(300);
    const QPixmap adjusting = screen->grabWindow(0);
    QVERIFY(adjusting.save(QStringLiteral(LS_GRAB_DIR "/screenshot-adjusting.png")));

    // Dimmed outside, undimmed inside the selection; nothing of the tool outside the screen.
    const QImage image = adjusting.toImage();
    QVERIFY(colourNear(image.pixelColor(360, 350), Qt::red));
    QVERIFY(image.pixelColor(100, 350).red() < 140);
    for (const char *name : {"ScreenShareStartBtn", "ScreenShareCancelBtn"})
        QVERIFY(overlay->rect().contains(button(overlay, name)->geometry()));
    QVERIFY(overlay->rect().contains(overlay->sizeLabel()->geometry()));
}

// Run on its own with the screen scaled by 2: the picture has the selection's device pixels.
void tst_Screenshot::deviceRatioTwo()
{
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 2)
        QSKIP("needs a screen scaled by 2");
    OEScreenshot *overlay = openOverlay();
    QVERIFY(overlay);
    QCOMPARE(overlay->geometry().size(), kScreen / 2);
    // The magnifier reads device pixels too.
    send(overlay, QEvent::MouseMove, QPoint(200, 400), Qt::NoButton, Qt::NoButton);
    QCOMPARE(overlay->amplifier()->colourText(), QStringLiteral("RGB:(255,0,0)"));
    send(overlay, QEvent::MouseMove, QPoint(450, 400), Qt::NoButton, Qt::NoButton);
    QCOMPARE(overlay->amplifier()->colourText(), QStringLiteral("RGB:(0,0,255)"));

    // Half on the red block, half on the blue one.
    QSignalSpy shots(overlay, &OEScreenshot::gotScreenshot);
    dragOut(overlay, QPoint(300, 350), QPoint(500, 450));
    QCOMPARE(overlay->selection()->geometry(), QRect(300, 350, 200, 100));
    QCOMPARE(overlay->selection()->pictureRect(), QRect(600, 700, 400, 200));
    QTest::mouseClick(button(overlay, "ScreenShareStartBtn"), Qt::LeftButton);
    QCOMPARE(shots.count(), 1);
    const QImage shot = shots.first().first().value<QPixmap>().toImage();
    QCOMPARE(shot.size(), QSize(400, 200));
    QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(199, 199), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(200, 0), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(399, 199), QColor(Qt::blue));
}

QTEST_MAIN(tst_Screenshot)
#include "tst_screenshot.moc"
