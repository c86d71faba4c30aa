// The device-detection page and the classroom's device popup as a person sees them under
// X, with the application's style sheet: the page reached through the main window's
// navigation with a microphone test waiting for its answer and the camera previewing the
// stand-in's frames, the navigation mark following the answers, and the popup with a test
// running. The pictures land in widget-grabs/.

#include "../../Common/SkinTestSupport.h"
#include "ClassroomWindow/DeviceDetect/CameraSelectionWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectCameraWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectMicWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectSpeakerWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectView.h"
#include "ClassroomWindow/DeviceDetect/DeviceSeletionWidget.h"
#include "ClassroomWindow/DeviceDetect/MicSelectionWidget.h"
#include "ClassroomWindow/DeviceDetect/SpeakerSelectionWidget.h"
#include "Common/RoundCornerMark.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "GlobalConfig.h"
#include "MainWindow/ContentWidget.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/NavNamedButton.h"
#include "MainWindow/NavType.h"
#include "MainWindow/NavWidget.h"

#include "RoomFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

using namespace LS;
using LS::Test::RoomFixture;

namespace {

// Upper bound for the polled waits: each one ends as soon as its condition holds, so a larger
// value only delays a failure.
constexpr int kWaitMs = 10000;

using LS::Test::drawnWithRealGlyphs;

// Maps through the parents in between, so a widget nested at any depth lands in `frame`'s
// coordinates, where geometry() would only give its place in its direct parent. `frame` must be an
// ancestor of `widget`.
QRect areaIn(const QWidget *widget, const QWidget *frame)
{
    return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
}

// The text fits its widget, the widget lies inside `frame`, and its glyphs are real.
void checkWhole(const QWidget *widget, const QString &text, const QWidget *frame)
{
    // A failed QVERIFY2 returns from this helper only: the test is marked as failed, but the
    // calling test function goes on to its next line.
    QVERIFY2(widget->isVisible(), qPrintable(text));
    // A list keeps room for its padding and its arrow.
    const int chrome = qobject_cast<const QComboBox *>(widget) ? 26 : 0;
    // The text is measured as a single line, so a label that wraps does not belong here. A list
    // whose text is 150 pixels wide needs 176.
    const int needed = widget->fontMetrics().horizontalAdvance(text) + chrome;
    QVERIFY2(needed <= widget->width(), qPrintable(text));
    QVERIFY2(frame->rect().contains(areaIn(widget, frame)), qPrintable(text));
    QVERIFY2(drawnWithRealGlyphs(widget, text), qPrintable(text));
}

void checkLabel(const QLabel *label, const QWidget *frame)
{
    checkWhole(label, label->text(), frame);
}

// Visible children of `frame` of these kinds do not overlap one another.
void checkNoOverlap(const QWidget *frame)
{
    QList<const QWidget *> shown;
    // Direct children only: geometry() is relative to the parent, so only siblings can be
    // compared, and a nested child would lie over its own container anyway.
    for (const QWidget *child :
         frame->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() &&
            (qobject_cast<const QLabel *>(child) || qobject_cast<const QAbstractButton *>(child) ||
             qobject_cast<const QComboBox *>(child)))
            shown << child;
    }
    for (int i = 0; i < shown.size(); ++i) {
        // Starting at i + 1 compares each pair once and no widget with itself: three widgets give
        // 0-1, 0-2 and 1-2. Widgets that merely touch do not intersect.
        for (int j = i + 1; j < shown.size(); ++j) {
            QVERIFY2(
                !shown[i]->geometry().intersects(shown[j]->geometry()),
                qPrintable(shown[i]->objectName() + QLatin1Char('/') + shown[j]->objectName()));
        }
    }
}

void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// Takes the pixels from the screen instead of asking the widget to paint, so the picture holds
// what was really shown, including anything lying over the widget. Global coordinates are used
// directly as pixel positions, which holds for a primary screen at the origin with a device pixel
// ratio of 1.
QImage grabScreen(const QWidget *widget)
{
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area).convertToFormat(
        QImage::Format_RGB32);
}

// How many distinct colours a picture holds, on a coarse grid.
int colourCount(const QImage &image)
{
    // Every fourth pixel of every fourth row is read, one in sixteen. A surface showing nothing
    // but its clear colour counts 1, an empty image 0.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace

// One room serves the whole run, while each test starts from the settings that init() writes and
// builds its own window. Qt Test runs the private slots as tests, apart from the four with
// reserved names; openDevicePage() is no slot and so stays a helper.
class tst_DeviceDetectGrabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void detectionPage();
    void navigationMarkFollowsTheAnswers();
    void devicePopup();
    void cameraStateClearOfTheBeautyButton();

private:
    DeviceDetectView *openDevicePage();

    RoomFixture m_room;
    // Becomes null by itself when the window is deleted, so cleanup() may also run after a test
    // that opened none.
    QPointer<MainWindow> m_window;
};

void tst_DeviceDetectGrabs::initTestCase()
{
    QVERIFY(m_room.start());
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
    const QString sound = m_room.resourcesDir() + QStringLiteral("/Assets/Sound/Test.wav");
    QVERIFY(QDir().mkpath(QFileInfo(sound).path()));
    // QFile::copy does not overwrite, so this fails if the room's resources already hold the file.
    QVERIFY(QFile::copy(QStringLiteral(LS_BUNDLED_TEST_SOUND), sound));
}

// GlobalConfig is one object for the whole process, so what a test leaves there would reach the
// next one: the navigation test, for example, ends with the detection flag at 6.
void tst_DeviceDetectGrabs::init()
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    config->SetSelectMic(QStringLiteral("USB Microphone"));
    config->SetSelectSpeaker(QString());
    config->SetSelectCamera(QString());
    config->SetDevsDetectedFlag(0);
}

void tst_DeviceDetectGrabs::cleanup()
{
    delete m_window.data();
    // Deleting the window may leave objects waiting after deleteLater(). They are destroyed here,
    // so that none of them lives on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_DeviceDetectGrabs::cleanupTestCase()
{
    m_room.stop();
}

// Returns null when the window is not exposed in time or the click led to a page of another type,
// so callers check the result before use.
DeviceDetectView *tst_DeviceDetectGrabs::openDevicePage()
{
    m_window = new MainWindow;
    m_window->move(40, 40);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return nullptr;
    m_window->navWidget()->button(NavDeviceDetect)->click();
    return qobject_cast<DeviceDetectView *>(m_window->contentWidget()->currentPage());
}

// The three cards are put in different states for one picture: the microphone waits for its
// answer, the speaker is untouched and the camera is running.
void tst_DeviceDetectGrabs::detectionPage()
{
    DeviceDetectView *view = openDevicePage();
    QVERIFY(view);
    DeviceDetectMicWidget *mic = view->micPage();
    DeviceDetectSpeakerWidget *speaker = view->speakerPage();
    DeviceDetectCameraWidget *camera = view->cameraPage();

    mic->detectButton()->click();
    QVERIFY(mic->isDetecting());
    camera->detectButton()->click();
    QVERIFY(camera->isDetecting());

    // The preview shows the stand-in's moving frames, not its clear colour.
    QOpenGLWidget *surface = camera->preview()->findChild<QOpenGLWidget *>();
    QVERIFY(surface);
    // isValid() comes first so that the framebuffer is only read once the surface has its OpenGL
    // context.
    QTRY_VERIFY_WITH_TIMEOUT(surface->isValid() && colourCount(surface->grabFramebuffer()) > 20,
                             kWaitMs);
    const QImage first = surface->grabFramebuffer();
    QTRY_VERIFY_WITH_TIMEOUT(surface->grabFramebuffer() != first, kWaitMs);
    // Keeps the event loop running a little longer, so that pending painting can reach the screen
    // before it is read.
    QTest::qWait(300);

    const QImage image = grabScreen(view);
    save(image, QStringLiteral("device-detection.png"));

    // Three white cards side by side inside the page.
    for (DeviceDetectBase *page :
         {static_cast<DeviceDetectBase *>(mic), static_cast<DeviceDetectBase *>(speaker),
          static_cast<DeviceDetectBase *>(camera)}) {
        QVERIFY(view->rect().contains(areaIn(page, view)));
        QCOMPARE(page->height(), 540);
        // The picture starts at the view's top-left corner, so view coordinates are picture
        // coordinates too. The sample is taken at half the card's width, 20 pixels below its top
        // edge.
        const QPoint inside = areaIn(page, view).topLeft() + QPoint(page->width() / 2, 20);
        QCOMPARE(image.pixelColor(inside), QColor(Qt::white));
        checkNoOverlap(page);
        checkLabel(page->findChild<QLabel *>(QStringLiteral("DeviceDetectViewIconLabel")), page);
        checkLabel(page->findChild<QLabel *>(QStringLiteral("DeviceDetectViewDevLabel")), page);
        checkWhole(page->deviceList(), page->deviceList()->currentText(), page);
    }
    // right() is the last column inside a rectangle, so cards that touch still pass: one at 0 with
    // width 100 ends at 99, and the next may start at 100.
    QVERIFY(areaIn(mic, view).right() < areaIn(speaker, view).left());
    QVERIFY(areaIn(speaker, view).right() < areaIn(camera, view).left());

    // The microphone card asks its question with both answers; its hint wraps inside it.
    checkLabel(mic->stateWidget()->msgLabel(), mic);
    checkWhole(mic->getDetectOkBtn(), mic->getDetectOkBtn()->text(), mic);
    checkWhole(mic->getDetectFailedBtn(), mic->getDetectFailedBtn()->text(), mic);
    QVERIFY(mic->hintLabel()->isVisible());
    QVERIFY(mic->rect().contains(areaIn(mic->hintLabel(), mic)));
    // heightForWidth gives the height the wrapped text needs at 195 pixels; a lower label would
    // cut off its last line.
    QVERIFY(mic->hintLabel()->height() >= mic->hintLabel()->heightForWidth(195));
    // The speaker card invites a test; the camera card reports its preview.
    checkLabel(speaker->stateWidget()->msgLabel(), speaker);
    checkWhole(speaker->detectButton(), speaker->detectButton()->text(), speaker);
    checkLabel(camera->stateWidget()->msgLabel(), camera);
    checkWhole(camera->detectButton(), camera->detectButton()->text(), camera);
    // The mirror button sits in the preview's bottom-right corner.
    const QRect preview = camera->preview()->geometry();
    // Both rectangles are relative to their parents, so the comparison relies on the button and
    // the preview sharing one.
    QCOMPARE(camera->mirrorButton()->geometry().bottomRight(), preview.bottomRight());
    QVERIFY(camera->mirrorButton()->isVisible());
}

// In the font the client draws with, the beauty button keeps its distance from the line
// that says how the camera is.
void tst_DeviceDetectGrabs::cameraStateClearOfTheBeautyButton()
{
    const QFont font = QApplication::font();
    // Runs on every way out, including a failed QVERIFY, which returns early; otherwise the later
    // tests would draw in this font. The font is set before the window is built, so the layout is
    // made with it.
    auto restore = qScopeGuard([font] { QApplication::setFont(font); });
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    DeviceDetectView *view = openDevicePage();
    QVERIFY(view);
    DeviceDetectCameraWidget *camera = view->cameraPage();
    camera->detectButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(camera->stateWidget()->msgLabel()->isVisible(), kWaitMs);
    save(camera->grab().toImage(), QStringLiteral("device-detection-camera.png"));
    const QRect beauty = camera->beautyButton()->geometry();
    const QRect state = camera->stateWidget()->geometry();
    // bottom() is the last row of the button, so a difference of 11 passes with ten free rows
    // between the two, and 10 fails.
    QVERIFY2(state.top() - beauty.bottom() > 10,
             qPrintable(QStringLiteral("%1 %2").arg(beauty.bottom()).arg(state.top())));
}

// The flag holds one bit per device: 1 for the microphone, 2 for the speaker, 4 for the camera.
// Two good answers give 1 + 2 = 3, and the mark stays until all three bits make 7.
void tst_DeviceDetectGrabs::navigationMarkFollowsTheAnswers()
{
    DeviceDetectView *view = openDevicePage();
    QVERIFY(view);
    RoundCornerMark *mark = m_window->navWidget()->getDeviceMark();
    QVERIFY(mark->isVisible());

    view->micPage()->detectButton()->click();
    view->micPage()->getDetectOkBtn()->click();
    view->speakerPage()->detectButton()->click();
    view->speakerPage()->getDetectOkBtn()->click();
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 3);
    QVERIFY(mark->isVisible());
    // The camera asks for no answer here: starting its preview is enough to add its 4.
    view->cameraPage()->detectButton()->click();
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 7);
    QVERIFY(!mark->isVisible());

    // Leaving the page closes the preview and keeps the outcome.
    m_window->navWidget()->button(NavHistorySchedule)->click();
    QVERIFY(!view->cameraPage()->isDetecting());
    m_window->navWidget()->button(NavDeviceDetect)->click();
    view->micPage()->detectButton()->click();
    view->micPage()->getDetectFailedBtn()->click();
    // A failed answer takes back only the microphone's bit, 7 - 1 = 6, and that alone brings the
    // mark back.
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 6);
    QVERIFY(mark->isVisible());
}

void tst_DeviceDetectGrabs::devicePopup()
{
    DeviceSeletionWidget popup;
    popup.move(200, 200);
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    popup.micRow()->volumeSlider()->setValue(255);
    popup.micRow()->testButton()->click();
    // Lets the event loop run with the microphone test under way, so the picture shows it in
    // progress.
    QTest::qWait(600);

    // The popup is see-through around its body; a person sees it over the classroom.
    QImage image(popup.size(), QImage::Format_RGB32);
    image.fill(QColor(0x3A, 0x4A, 0x5C));
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.drawPixmap(0, 0, popup.grab());
    }
    save(image, QStringLiteral("device-popup.png"));

    QCOMPARE(popup.micRow()->volumeLabel()->text(), QStringLiteral("100%"));
    for (QLabel *label : popup.findChildren<QLabel *>()) {
        // Labels without text have nothing to measure and are passed over.
        if (!label->text().isEmpty())
            checkLabel(label, &popup);
    }
    for (QComboBox *list : popup.findChildren<QComboBox *>())
        checkWhole(list, list->currentText(), &popup);
    for (QPushButton *button : popup.findChildren<QPushButton *>())
        checkWhole(button, button->text(), &popup);
    for (QWidget *row :
         {static_cast<QWidget *>(popup.micRow()), static_cast<QWidget *>(popup.speakerRow()),
          static_cast<QWidget *>(popup.cameraRow())})
        QVERIFY(popup.rect().contains(areaIn(row, &popup)));
    // The arrow points up from 232 pixels in.
    const QLabel *arrow = popup.findChild<QLabel *>(QStringLiteral("DeviceSelectionWidget_arrow"));
    QCOMPARE(areaIn(arrow, &popup).topLeft(), QPoint(232, 0));
    popup.hide();
}

// The test class is defined in this source file, so its moc output has to be included after it;
// without that the meta-object code would be missing at link time.
QTEST_MAIN(tst_DeviceDetectGrabs)
#include "tst_devicedetectgrabs.moc"
