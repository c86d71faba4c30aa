// The device-detection cards and the classroom's device popup against the stand-in's
// synthetic devices: the stored-or-default choice, the cards' states and detected bits,
// devices coming and going, the level meter, the speaker test's sound, and the popup's
// rows. The far side is the stand-in's record of the device calls made on it.

#include "ClassroomWindow/Camera/CustomRoundedProgressBar.h"
#include "ClassroomWindow/DeviceDetect/CameraSelectionWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectCameraWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectMicWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectSpeakerWidget.h"
#include "ClassroomWindow/DeviceDetect/DeviceDetectView.h"
#include "ClassroomWindow/DeviceDetect/DeviceSeletionWidget.h"
#include "ClassroomWindow/DeviceDetect/MicSelectionWidget.h"
#include "ClassroomWindow/DeviceDetect/SpeakerSelectionWidget.h"
#include "Common/ToastWidget.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "GlobalConfig.h"

#include "Base/Locale.h"

#include "RoomFixture.h"

#include "IZoneFrame.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace LS;
using LS::Test::RoomFixture;
using Zontra::Test::DeviceKind;

namespace {

// Upper limit for the polling waits. The QTRY macros return as soon as their condition holds, so
// the full five seconds are spent only when a check is about to fail.
constexpr int kWaitMs = 5000;

// Indexed by kind: 0 microphone, 1 speaker, 2 camera. The same number is cast to DeviceKind and
// gives the card's bit in the detected flag, 1 << kind, so the three orders must stay in step.
// Within a kind the order matters too: the lists are compared against it, and the first name
// becomes the system default.
const std::vector<std::string> kBuiltIn[3] = {{"Built-in Microphone", "USB Microphone"},
                                              {"Built-in Speakers", "USB Headphones"},
                                              {"Integrated Camera", "USB Camera"}};

// Expected texts are looked up by their ID, so the comparisons hold in whichever language is
// loaded.
QString text(const char *key)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(key));
}

QStringList items(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

QStringList deviceCalls()
{
    QStringList calls;
    // The namespace must be spelled out here: an unqualified call would find this function itself
    // and recurse.
    for (const std::string &call : Zontra::Test::deviceCalls())
        calls << QString::fromStdString(call);
    return calls;
}

// Filters the record by plain prefix and keeps its order, so a test can check one group of calls
// exactly and ignore the rest. A short prefix widens the group: "st" takes both the start_ and the
// stop_ calls.
QStringList callsStartingWith(const QString &prefix)
{
    QStringList matching;
    for (const QString &call : deviceCalls()) {
        if (call.startsWith(prefix))
            matching << call;
    }
    return matching;
}

// Lit segments of a level bar, counted on its picture.
int litSegments(QWidget *bar, const QColor &lit)
{
    // grab() renders the widget into a pixmap even when it isn't on screen, so a meter can be
    // counted on a page that was never shown.
    const QImage image = bar->grab().toImage();
    const int y = image.height() / 2;
    int segments = 0;
    bool inside = false;
    // Walks the middle row of pixels and counts each change from unlit to lit. A row read as off,
    // on, on, off, on gives 2. Neighbouring segments need at least one unlit pixel between them,
    // or they count as one.
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Each channel may differ by up to 11 from the wanted colour, which absorbs small
        // rendering differences.
        const bool on = qAbs(c.red() - lit.red()) < 12 && qAbs(c.green() - lit.green()) < 12 &&
                        qAbs(c.blue() - lit.blue()) < 12;
        if (on && !inside)
            ++segments;
        inside = on;
    }
    return segments;
}

// The stand-in's devices as it starts: two of each kind, the first the system default.
void restoreDevices(const std::vector<std::pair<DeviceKind, std::string>> &added = {})
{
    // Devices a test added itself have to be named here, because the loop below knows only the
    // built-in ones. Results are ignored, since a device may already be gone.
    for (const auto &device : added)
        Zontra::Test::removeDevice(device.first, device.second);
    for (int kind = 0; kind < 3; ++kind) {
        // Both names are taken out before either is added back. That fixes the order even when a
        // test removed only one of them, which would otherwise come back behind the other.
        for (const std::string &name : kBuiltIn[kind])
            Zontra::Test::removeDevice(DeviceKind(kind), name);
        for (const std::string &name : kBuiltIn[kind])
            Zontra::Test::addDevice(DeviceKind(kind), name);
        // Set last, once the device is present again, because tests move the default as well.
        Zontra::Test::setDefaultDevice(DeviceKind(kind), kBuiltIn[kind].front());
    }
}

// Any kind other than 0 or 1 means the camera, as in storedChoice(). An empty name stands for
// nothing stored.
void storeChoice(int kind, const QString &name)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    if (kind == 0)
        config->SetSelectMic(name);
    else if (kind == 1)
        config->SetSelectSpeaker(name);
    else
        config->SetSelectCamera(name);
}

QString storedChoice(int kind)
{
    GlobalConfig *config = GlobalConfig::GetInstance();
    return kind == 0   ? config->GetSelectMic()
           : kind == 1 ? config->GetSelectSpeaker()
                       : config->GetSelectCamera();
}

// The trailing space belongs to the prefix, so that prefix and device name together give the
// complete recorded call, such as "select_mic USB Microphone".
const char *const kSelectCall[3] = {"select_mic ", "select_speaker ", "select_camera "};

} // namespace

// The tests share one running room, the global configuration and one set of synthetic devices.
// Nothing is isolated by construction, so init() puts the shared state back before each test and
// each data row, and a test that adds devices of its own removes them at its end. Most checks
// compare the complete list of recorded calls, so an extra call fails as surely as a missing one.
class tst_DeviceDetect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void storedOrDefaultChoice_data();
    void storedOrDefaultChoice();
    void userChoiceIsStored();
    void noneDeviceAndSearching();
    void testStatesOfAnAnswerCard();
    void failedStarts_data();
    void failedStarts();
    void detectedFlagBits_data();
    void detectedFlagBits();
    void devicesComeAndGo();
    void micLevelMeter();
    void speakerTestWithTheBundledSound();
    void cameraCard();

    void popupReopenSelectsAudioNotCamera();
    void popupNeverListsTheBrandedCamera();
    void popupVolume_data();
    void popupVolume();
    void popupHidingStopsBothTests();

private:
    RoomFixture m_room;
    QString m_sound;
};

void tst_DeviceDetect::initTestCase()
{
    QVERIFY(m_room.start());
    // The bundle's test sound, in the Resources folder the client reads.
    m_sound = m_room.resourcesDir() + QStringLiteral("/Assets/Sound/Test.wav");
    // QFile::copy() neither creates folders nor overwrites an existing file, so the path has to
    // exist before the copy.
    QVERIFY(QDir().mkpath(QFileInfo(m_sound).path()));
    QVERIFY(QFile::copy(QStringLiteral(LS_BUNDLED_TEST_SOUND), m_sound));
}

// QTest runs this before every data row as well as every plain test, so a row never sees the
// choices or flag bits left by the row before.
void tst_DeviceDetect::init()
{
    restoreDevices();
    for (int kind = 0; kind < 3; ++kind)
        storeChoice(kind, QString());
    GlobalConfig::GetInstance()->SetDevsDetectedFlag(0);
    // Cleared last, so that the record a test starts from holds nothing from the resets above.
    Zontra::Test::clearDeviceCalls();
}

void tst_DeviceDetect::cleanupTestCase()
{
    // The devices are put back while the room is still running, and only then is it stopped.
    restoreDevices();
    m_room.stop();
}

void tst_DeviceDetect::storedOrDefaultChoice_data()
{
    // "shown" is the entry the list must end on. "selected" says whether filling the list also
    // sends a select call for the stored name. The two differ: a default may be shown without
    // being selected.
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("systemDefault");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("selected");

    // Both surfaces go through the same seven cases. Only the camera with a stored choice differs:
    // the card selects it in the library, the popup just shows it.
    for (bool popup : {false, true}) {
        const char *where = popup ? "popup" : "card";
        QTest::addRow("%s: stored microphone present", where) << popup << 0 << "USB Microphone"
                                                              << "Built-in Microphone"
                                                              << "USB Microphone" << true;
        // The stored name isn't among the devices, so the system default is shown and no select
        // call is sent.
        QTest::addRow("%s: stored microphone absent", where) << popup << 0 << "Gone Microphone"
                                                             << "USB Microphone"
                                                             << "USB Microphone" << false;
        // Names are matched case-sensitively: "usb microphone" doesn't find "USB Microphone" and
        // falls back to the default.
        QTest::addRow("%s: stored microphone differs in case", where)
            << popup << 0 << "usb microphone"
            << "Built-in Microphone"
            << "Built-in Microphone" << false;
        QTest::addRow("%s: nothing stored, speaker", where) << popup << 1 << ""
                                                            << "USB Headphones"
                                                            << "USB Headphones" << false;
        QTest::addRow("%s: stored speaker present", where) << popup << 1 << "USB Headphones"
                                                           << "Built-in Speakers"
                                                           << "USB Headphones" << true;
        // The camera follows only a stored choice; the system default is never looked up.
        QTest::addRow("%s: stored camera present", where) << popup << 2 << "USB Camera"
                                                          << "Integrated Camera"
                                                          << "USB Camera" << !popup;
        // The system default is "USB Camera", yet the first listed entry, "Integrated Camera",
        // must be shown. Giving the default the second place is what tells the two rules apart.
        QTest::addRow("%s: stored camera absent", where) << popup << 2 << "Gone Camera"
                                                         << "USB Camera"
                                                         << "Integrated Camera" << false;
    }
}

void tst_DeviceDetect::storedOrDefaultChoice()
{
    QFETCH(bool, popup);
    QFETCH(int, kind);
    QFETCH(QString, stored);
    QFETCH(QString, systemDefault);
    QFETCH(QString, shown);
    QFETCH(bool, selected);

    // The choice and the default have to be in place before the surface is created, because it
    // reads them while filling its lists.
    storeChoice(kind, stored);
    QVERIFY(Zontra::Test::setDefaultDevice(DeviceKind(kind), systemDefault.toStdString()));
    Zontra::Test::clearDeviceCalls();

    QComboBox *list = nullptr;
    // Owns whichever surface the row builds. The list is a child of that surface, so the raw
    // pointer is good only as long as this holder lives.
    std::unique_ptr<QWidget> holder;
    if (popup) {
        auto *selection = new DeviceSeletionWidget;
        holder.reset(selection);
        // The popup fills its rows when it is shown, so it needs this call. The view in the other
        // branch has its lists filled once it is constructed.
        selection->show();
        QComboBox *lists[3] = {selection->micRow()->deviceList(),
                               selection->speakerRow()->deviceList(),
                               selection->cameraRow()->deviceList()};
        list = lists[kind];
    } else {
        auto *view = new DeviceDetectView;
        holder.reset(view);
        DeviceDetectBase *pages[3] = {view->micPage(), view->speakerPage(), view->cameraPage()};
        list = pages[kind]->deviceList();
    }

    QStringList listed;
    for (const std::string &name : kBuiltIn[kind])
        listed << QString::fromStdString(name);
    QCOMPARE(items(list), listed);
    QCOMPARE(list->currentText(), shown);
    // The whole filtered list is compared: a row with "selected" allows exactly one select call,
    // and the others allow none.
    const QStringList selects = callsStartingWith(QLatin1String(kSelectCall[kind]));
    QCOMPARE(selects,
             selected ? QStringList{QLatin1String(kSelectCall[kind]) + stored} : QStringList());
    // Rebuilding the list stores nothing, whatever it shows.
    QCOMPARE(storedChoice(kind), stored);
}

void tst_DeviceDetect::userChoiceIsStored()
{
    DeviceDetectView view;
    DeviceSeletionWidget popup;
    popup.show();
    // Building the two surfaces may record calls of its own. Clearing here leaves only those
    // caused by the two choices below.
    Zontra::Test::clearDeviceCalls();

    view.speakerPage()->deviceList()->setCurrentText(QStringLiteral("USB Headphones"));
    QCOMPARE(GlobalConfig::GetInstance()->GetSelectSpeaker(), QStringLiteral("USB Headphones"));
    QCOMPARE(Zontra::Test::selectedDevice(Zontra::Test::Speaker), std::string("USB Headphones"));
    popup.cameraRow()->deviceList()->setCurrentText(QStringLiteral("USB Camera"));
    QCOMPARE(GlobalConfig::GetInstance()->GetSelectCamera(), QStringLiteral("USB Camera"));
    // One call per choice, in the order made. The other surface must not react with a call of its
    // own.
    QCOMPARE(deviceCalls(), QStringList({QStringLiteral("select_speaker USB Headphones"),
                                         QStringLiteral("select_camera USB Camera")}));

    // A choice made on one surface is the other's default.
    view.Refresh();
    QCOMPARE(view.cameraPage()->deviceList()->currentText(), QStringLiteral("USB Camera"));
    // An open popup isn't updated by a choice made elsewhere in this test; hiding and showing it
    // makes it read the stored names again.
    popup.hide();
    popup.show();
    QCOMPARE(popup.speakerRow()->deviceList()->currentText(), QStringLiteral("USB Headphones"));
}

void tst_DeviceDetect::noneDeviceAndSearching()
{
    for (const std::string &name : kBuiltIn[0])
        QVERIFY(Zontra::Test::removeDevice(Zontra::Test::Microphone, name));
    // All three bits are set, so that losing the microphone is seen to clear only its own: 7
    // without bit 1 leaves 6.
    GlobalConfig::GetInstance()->SetDevsDetectedFlag(7);
    DeviceDetectMicWidget page;
    // Attached before the refresh, because the signal is emitted from within it.
    QSignalSpy flagged(&page, &DeviceDetectBase::detectedFlagChanged);
    QPushButton *button = page.detectButton();
    DeviceDetectBase::DetectStateWidget *state = page.stateWidget();

    // Delay 0: the bit goes at once, the none-device state on the next turn of the loop.
    page.refreshDevice(0);
    QCOMPARE(page.deviceList()->count(), 0);
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 6);
    QCOMPARE(flagged.size(), 1);
    // No event loop has run since the refresh, so the state line is still hidden. The wait below
    // runs the loop and lets the none-device state appear.
    QVERIFY(state->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(state->msgLabel()->text(), text("IDS_NO_DEVICE"), kWaitMs);
    QVERIFY(!state->isHidden());
    QVERIFY(state->iconLabel()->isHidden());
    QCOMPARE(state->msgLabel()->property("state").toString(), QStringLiteral("failed"));
    QCOMPARE(button->text(), text("IDS_DEV_DETECT_SEARCH"));
    QVERIFY(button->isEnabled());
    QVERIFY(!button->isCheckable());

    // A search that finds nothing comes back to the none-device state a second later.
    QElapsedTimer clock;
    clock.start();
    button->click();
    QCOMPARE(state->msgLabel()->text(), text("IDS_DEV_DETECT_SEARCHING"));
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), kWaitMs);
    // The lower bound leaves some slack under the full second, since coarse Qt timers may fire a
    // little early.
    QVERIFY(clock.elapsed() >= 900);
    QCOMPARE(state->msgLabel()->text(), text("IDS_NO_DEVICE"));
    // The bit was already clear, so the second empty result changes nothing and emits nothing.
    QCOMPARE(flagged.size(), 1);

    // One that finds a device lists it at once, and no late none-device state follows.
    QVERIFY(Zontra::Test::addDevice(Zontra::Test::Microphone, "USB Microphone"));
    // The same button serves both purposes. With no device it is a plain search button; once a
    // device is listed it turns checkable and starts the test.
    button->click();
    QCOMPARE(items(page.deviceList()), QStringList{QStringLiteral("USB Microphone")});
    QVERIFY(button->isEnabled());
    QVERIFY(button->isCheckable());
    QCOMPARE(button->text(), text("IDS_START_DETECT"));
    QCOMPARE(state->msgLabel()->text(), text("IDS_DEVICE_UNDETECTED"));
    // Longer than the one-second search delay, so a none-device state still pending from the
    // search would have shown up by now.
    QTest::qWait(1200);
    QCOMPARE(state->msgLabel()->text(), text("IDS_DEVICE_UNDETECTED"));
    QCOMPARE(button->text(), text("IDS_START_DETECT"));

    // Without its bit the card asks for a test; with it the state line stays hidden.
    GlobalConfig::GetInstance()->SetDevsDetectedFlag(1);
    page.refreshDevice(0);
    QVERIFY(state->isHidden());
}

void tst_DeviceDetect::testStatesOfAnAnswerCard()
{
    DeviceDetectMicWidget page;
    page.show();
    // The lambda below uses isVisible(), which is true only when the parents are shown too, so the
    // page needs a real window. Tests that leave the page unshown use isHidden(), which depends
    // only on the widget's own state.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.refreshDevice(0);
    Zontra::Test::clearDeviceCalls();

    page.detectButton()->click();
    QVERIFY(page.isDetecting());
    QCOMPARE(deviceCalls(), QStringList{QStringLiteral("start_mic_test 1")});
    QPushButton *ok = page.getDetectOkBtn();
    QPushButton *failed = page.getDetectFailedBtn();
    // Gathers everything that makes up the question state: the prompt, both answer buttons and the
    // hint are visible, the detect button is gone and the device list is locked. It is checked
    // again after the redundant start.
    auto showsQuestion = [&] {
        return page.stateWidget()->isVisible() &&
               page.stateWidget()->msgLabel()->text() == text("IDS_MIC_ENSURE_MSG") &&
               ok->isVisible() && failed->isVisible() && !page.detectButton()->isVisible() &&
               !page.deviceList()->isEnabled() && page.hintLabel()->isVisible();
    };
    QVERIFY(showsQuestion());
    QCOMPARE(ok->text(), text("IDS_HAS_SOUND"));
    QCOMPARE(failed->text(), text("IDS_NO_SOUND"));
    QCOMPARE(ok->parentWidget(), &page);
    // Starting a test doesn't touch the flag; only the answer does.
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 0);

    // A start while the test runs starts nothing and leaves the question standing.
    page.startDetect();
    QVERIFY(page.isDetecting());
    QVERIFY(showsQuestion());
    QCOMPARE(deviceCalls(), QStringList{QStringLiteral("start_mic_test 1")});

    // Stopping from outside (the screen is left) restores the detect button.
    page.stopDetect();
    QVERIFY(!page.isDetecting());
    QVERIFY(ok->isHidden() && failed->isHidden());
    QVERIFY(page.detectButton()->isVisible());
    QCOMPARE(page.detectButton()->text(), text("IDS_START_DETECT"));
    QVERIFY(!page.detectButton()->isChecked());
    QVERIFY(page.deviceList()->isEnabled());
    QVERIFY(page.hintLabel()->isHidden());
    // Stopping from outside is neither a yes nor a no, but the library's test must still be ended.
    QCOMPARE(deviceCalls().last(), QStringLiteral("stop_mic_test"));
}

void tst_DeviceDetect::failedStarts_data()
{
    QTest::addColumn<int>("kind");
    // The operation travels through the table as an int and is cast back before use, so the enum
    // needs no metatype registration.
    QTest::addColumn<int>("operation");
    QTest::newRow("microphone") << 0 << int(Zontra::Test::StartMicTest);
    QTest::newRow("speaker") << 1 << int(Zontra::Test::StartSpeakerTest);
    QTest::newRow("camera") << 2 << int(Zontra::Test::StartLocalPreview);
}

void tst_DeviceDetect::failedStarts()
{
    QFETCH(int, kind);
    QFETCH(int, operation);
    // Starts with every bit set, so the row can show that a failed start clears one bit and leaves
    // the other two.
    GlobalConfig::GetInstance()->SetDevsDetectedFlag(7);
    DeviceDetectView view;
    DeviceDetectBase *pages[3] = {view.micPage(), view.speakerPage(), view.cameraPage()};
    DeviceDetectBase *page = pages[kind];

    // Armed after the view is built and right before the click, so that the refusal lands on the
    // start the click makes.
    Zontra::Test::failNext(Zontra::Test::Operation(operation), 901);
    page->detectButton()->click();
    QVERIFY(!page->isDetecting());
    QCOMPARE(page->stateWidget()->msgLabel()->text(), text("IDS_DETECT_FAILED"));
    QCOMPARE(page->stateWidget()->iconLabel()->property("state").toString(),
             QStringLiteral("failed"));
    // The results are 6 for the microphone, 5 for the speaker and 3 for the camera.
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 7 & ~(1 << kind));
    QCOMPARE(page->detectButton()->text(), text("IDS_START_DETECT"));
    QVERIFY(!page->detectButton()->isChecked());
    // Only the microphone card explains itself, and only for a start that failed.
    QCOMPARE(!view.micPage()->errorTipLabel()->isHidden(), kind == 0);
}

void tst_DeviceDetect::detectedFlagBits_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("passes");
    // The "before" and "after" columns are the whole flag, with 1 for the microphone, 2 for the
    // speaker and 4 for the camera. A pass emits the signal even when its bit was already set (7
    // stays 7, one signal). A failure emits only when it really clears a bit: 3 becomes 2 with one
    // signal, while 6 stays 6 with none.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("emitted");

    QTest::newRow("microphone heard, bit already set") << 0 << true << 7 << 7 << 1;
    QTest::newRow("microphone heard") << 0 << true << 6 << 7 << 1;
    QTest::newRow("microphone not heard, bit set") << 0 << false << 3 << 2 << 1;
    QTest::newRow("microphone not heard, bit clear") << 0 << false << 6 << 6 << 0;
    QTest::newRow("music heard") << 1 << true << 5 << 7 << 1;
    QTest::newRow("music not heard, bit set") << 1 << false << 7 << 5 << 1;
    QTest::newRow("music not heard, bit clear") << 1 << false << 0 << 0 << 0;
    QTest::newRow("camera preview opens") << 2 << true << 3 << 7 << 1;
    QTest::newRow("camera preview opens, bit set") << 2 << true << 4 << 4 << 1;
}

void tst_DeviceDetect::detectedFlagBits()
{
    QFETCH(int, kind);
    QFETCH(bool, passes);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(int, emitted);

    GlobalConfig::GetInstance()->SetDevsDetectedFlag(before);
    DeviceDetectView view;
    QSignalSpy flagged(&view, &DeviceDetectView::deviceDetectedFlagChanged);
    // The camera card asks no question: an opened preview already counts as a pass. Stop() then
    // ends the preview, and the flag checked at the end shows that stopping doesn't take the bit
    // away.
    if (kind == 2) {
        view.cameraPage()->detectButton()->click();
        QVERIFY(view.cameraPage()->isDetecting());
        QCOMPARE(view.cameraPage()->stateWidget()->msgLabel()->text(), text("IDS_DETECT_SUC"));
        QCOMPARE(view.cameraPage()->detectButton()->text(), text("IDS_STOP_DETECT"));
        view.Stop();
    } else {
        // The conditional operator needs one common type for its two unrelated pointer types,
        // hence the cast of the first to the shared base.
        DeviceDetectSelectableWidget *page =
            kind == 0 ? static_cast<DeviceDetectSelectableWidget *>(view.micPage())
                      : view.speakerPage();
        page->detectButton()->click();
        QVERIFY(page->isDetecting());
        QCOMPARE(flagged.size(), 0); // the answer decides
        (passes ? page->getDetectOkBtn() : page->getDetectFailedBtn())->click();
        QVERIFY(!page->isDetecting());
        QCOMPARE(page->stateWidget()->msgLabel()->text(),
                 text(passes ? "IDS_DETECT_SUC" : "IDS_DETECT_FAILED"));
        // "No sound" is the user's answer, not a failed start: no error tip.
        QVERIFY(view.micPage()->errorTipLabel()->isHidden());
        // Either answer ends the running test in the library, not just on the card.
        QCOMPARE(deviceCalls().last(),
                 QLatin1String(kind == 0 ? "stop_mic_test" : "stop_speaker_test"));
    }
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), after);
    QCOMPARE(flagged.size(), emitted);
}

void tst_DeviceDetect::devicesComeAndGo()
{
    // A name longer than the library's buffer arrives cut on a character boundary.
    const QString longName = QString(60, QChar(0x9EA6));
    const std::vector<std::pair<DeviceKind, std::string>> added = {
        {Zontra::Test::Microphone, "会议麦克风"},
        {Zontra::Test::Microphone, longName.toStdString()}};
    storeChoice(0, QStringLiteral("USB Microphone"));
    DeviceDetectView view;
    QComboBox *list = view.micPage()->deviceList();
    QCOMPARE(list->count(), 2);

    // Devices plugged in while the screen is open wait for the next refresh.
    for (const auto &device : added)
        QVERIFY(Zontra::Test::addDevice(device.first, device.second));
    m_room.settle();
    QCOMPARE(list->count(), 2);
    // The refresh rebuilds the list: new devices follow the known ones in the order they were
    // added, and the stored choice stays current.
    view.Refresh();
    // The character takes three bytes in UTF-8, so the 60 of the full name make 180 bytes and the
    // 42 that arrive make 126. A cut inside a character would leave a broken one at the end.
    QCOMPARE(items(list),
             QStringList({QStringLiteral("Built-in Microphone"), QStringLiteral("USB Microphone"),
                          QStringLiteral("会议麦克风"), longName.left(42)}));
    QCOMPARE(list->currentText(), QStringLiteral("USB Microphone"));

    // The stored device unplugged: the default is shown and the stored name stays.
    QVERIFY(Zontra::Test::removeDevice(Zontra::Test::Microphone, "USB Microphone"));
    Zontra::Test::clearDeviceCalls();
    view.Refresh();
    QCOMPARE(list->currentText(), QStringLiteral("Built-in Microphone"));
    QCOMPARE(GlobalConfig::GetInstance()->GetSelectMic(), QStringLiteral("USB Microphone"));
    // Falling back to the default is display only. Because the stored name is kept and nothing is
    // selected, the device can be picked up again when it returns.
    QCOMPARE(callsStartingWith(QStringLiteral("select_")), QStringList());

    // Removal goes by the full names the devices were added with, not by the shortened one the
    // list shows. The call also brings back the unplugged USB microphone.
    restoreDevices(added);
}

void tst_DeviceDetect::micLevelMeter()
{
    DeviceDetectMicWidget page;
    page.refreshDevice(0);
    CustomRoundedProgressBar *meter = page.levelMeter();
    // The card's lit colour. The popup's bars use a different one, so the two can't share a
    // constant.
    const QColor lit(0x33, 0x81, 0xFF);
    QCOMPARE(litSegments(meter, lit), 0);

    page.startDetect();
    // The stand-in's level swings between 5 and 95: between 0 and 13 of the 14 segments.
    QSet<int> seen;
    // The comma expression takes a fresh sample on every poll and then asks whether three
    // different counts have been seen. A meter that is frozen, even at a lit value, never
    // satisfies it.
    QTRY_VERIFY_WITH_TIMEOUT((seen.insert(litSegments(meter, lit)), seen.size() >= 3), kWaitMs);
    for (int segments : seen)
        QVERIFY2(segments >= 0 && segments <= 14, qPrintable(QString::number(segments)));

    // The meter goes on following the microphone once the test is answered.
    page.getDetectOkBtn()->click();
    // Emptied so that counts collected before the answer can't satisfy the second wait.
    seen.clear();
    QTRY_VERIFY_WITH_TIMEOUT((seen.insert(litSegments(meter, lit)), seen.size() >= 3), kWaitMs);
}

void tst_DeviceDetect::speakerTestWithTheBundledSound()
{
    QFile sound(m_sound);
    QVERIFY(sound.open(QIODevice::ReadOnly));
    // A WAV file opens with "RIFF", four bytes of size and then "WAVE", so the first 12 bytes are
    // enough to recognise it.
    const QByteArray header = sound.read(12);
    QVERIFY(header.startsWith("RIFF") && header.endsWith("WAVE"));
    // Closed before the rename further down, because Windows refuses to rename a file that is open
    // this way.
    sound.close();

    DeviceDetectSpeakerWidget page;
    page.refreshDevice(0);
    page.detectButton()->click();
    QVERIFY(page.isDetecting());
    QCOMPARE(deviceCalls().last(), QStringLiteral("start_speaker_test ") + m_sound);
    QCOMPARE(page.stateWidget()->msgLabel()->text(), text("IDS_SPEAKER_ENSURE_MSG"));
    QCOMPARE(page.getDetectOkBtn()->text(), text("ID_SPEAKER_OK"));
    // Answering ends the first test. Without it the later click would not start a new one, as a
    // start during a running test does nothing.
    page.getDetectOkBtn()->click();

    // Without the sound the library refuses the test, and the card says so.
    const QString moved = m_sound + QStringLiteral(".away");
    QVERIFY(QFile::rename(m_sound, moved));
    page.detectButton()->click();
    // The result is kept instead of checked at once. A failing QVERIFY returns from the function,
    // and the sound would stay moved away for the tests that follow.
    const bool failed =
        !page.isDetecting() && page.stateWidget()->msgLabel()->text() == text("IDS_DETECT_FAILED");
    QVERIFY(QFile::rename(moved, m_sound));
    QVERIFY(failed);
    // The "OK" answer had set the speaker's bit, 2; the failed start took it away again.
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag(), 0);

    // The volume the library reports is shown after every refresh, and a move is sent.
    page.volumeSlider()->setValue(40);
    QCOMPARE(deviceCalls().last(), QStringLiteral("set_speaker_volume 40"));
    // The refresh reads the volume back from the library, so the slider still stands at the 40
    // that was sent.
    page.refreshDevice(0);
    QCOMPARE(page.volumeSlider()->value(), 40);
}

void tst_DeviceDetect::cameraCard()
{
    // The branded name is itself a localised text, so the device has to be added under the text of
    // the loaded language for the card to recognise it.
    const QString branded = text("IDS_SHIMMRO");
    QVERIFY(Zontra::Test::addDevice(Zontra::Test::Camera, branded.toStdString()));
    // A known starting point: from off, the two clicks below must send 1 and then 0 and end at off
    // again.
    GlobalConfig::GetInstance()->SetEnableFaceMirror(false);
    DeviceDetectView view;
    DeviceDetectCameraWidget *page = view.cameraPage();
    QVERIFY(!items(page->deviceList()).contains(branded));
    QCOMPARE(page->deviceList()->count(), 2);

    // The preview takes the picture's place while it runs, with the mirror button.
    page->startDetect();
    QVERIFY(page->noneDeviceLabel()->isHidden());
    QVERIFY(!page->preview()->isHidden());
    QVERIFY(page->mirrorButton() && !page->mirrorButton()->isHidden());
    QCOMPARE(page->mirrorButton()->toolTip(), text("IDS_FACE_MIRROR"));
    page->mirrorButton()->click();
    page->mirrorButton()->click();
    QVERIFY(!GlobalConfig::GetInstance()->IsFaceMirrorEnabled());
    QCOMPARE(callsStartingWith(QStringLiteral("set_mirror")),
             QStringList({QStringLiteral("set_mirror 1"), QStringLiteral("set_mirror 0")}));

    // Leaving the screen closes the preview.
    view.Stop();
    QVERIFY(!page->isDetecting());
    QVERIFY(!page->noneDeviceLabel()->isHidden());
    QVERIFY(page->preview()->isHidden() && page->mirrorButton()->isHidden());
    QCOMPARE(page->stateWidget()->msgLabel()->text(), text("IDS_DETECT_SUC"));
    // The prefix covers starts and stops of every kind. Stop() on the view therefore sends nothing
    // for the audio cards, which ran no test, unlike hiding the popup.
    QCOMPARE(
        callsStartingWith(QStringLiteral("st")),
        QStringList({QStringLiteral("start_local_preview"), QStringLiteral("stop_local_preview")}));

    // With only the branded camera there is no camera at all.
    for (const std::string &name : kBuiltIn[2])
        QVERIFY(Zontra::Test::removeDevice(Zontra::Test::Camera, name));
    view.Refresh();
    // The branded camera is still plugged in here. On the card it counts as no camera, so the
    // none-device state follows.
    QCOMPARE(page->deviceList()->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(page->stateWidget()->msgLabel()->text(), text("IDS_NO_DEVICE"),
                              kWaitMs);
    QCOMPARE(GlobalConfig::GetInstance()->GetDevsDetectedFlag() & 4, 0);

    // The beauty switch is stored, told to the library and announced.
    QSignalSpy beauty(page, &DeviceDetectCameraWidget::beautyOpenStateChanged);
    // Read rather than assumed, because init() doesn't reset the beauty setting. The checks below
    // work from either position.
    const bool was = page->beautyButton()->isChecked();
    page->beautyButton()->click();
    QCOMPARE(GlobalConfig::GetInstance()->IsFaceBeautyEnabled(), !was);
    QCOMPARE(deviceCalls().last(), QStringLiteral("set_face_beauty %1").arg(!was ? 1 : 0));
    QCOMPARE(beauty.size(), 1);
    // Searched from the view, since the toast need not be a child of the card. Exactly one may
    // exist, or first() could pick a different message.
    const QList<ToastWidget *> toasts = view.findChildren<ToastWidget *>();
    QCOMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first()->findChild<QLabel *>()->text(),
             text(!was ? "IDS_BEAUTY_FACE_OPENED" : "IDS_BEAUTY_FACE_CLOSED"));

    restoreDevices({{Zontra::Test::Camera, branded.toStdString()}});
}

void tst_DeviceDetect::popupReopenSelectsAudioNotCamera()
{
    storeChoice(0, QStringLiteral("USB Microphone"));
    storeChoice(1, QStringLiteral("USB Headphones"));
    storeChoice(2, QStringLiteral("USB Camera"));
    DeviceSeletionWidget popup;
    QCOMPARE(popup.size(), QSize(290, 345));
    QCOMPARE(popup.arrowLeftSpacing(), 232);
    Zontra::Test::clearDeviceCalls();

    // Two openings show that the selection is repeated each time the popup is shown, not made once
    // at construction.
    for (int opening = 0; opening < 2; ++opening) {
        popup.show();
        QCOMPARE(popup.cameraRow()->deviceList()->currentText(), QStringLiteral("USB Camera"));
        popup.hide();
    }
    // The stored camera was current in the list both times, yet no select_camera call may appear
    // among these.
    QCOMPARE(callsStartingWith(QStringLiteral("select_")),
             QStringList({QStringLiteral("select_mic USB Microphone"),
                          QStringLiteral("select_speaker USB Headphones"),
                          QStringLiteral("select_mic USB Microphone"),
                          QStringLiteral("select_speaker USB Headphones")}));
}

void tst_DeviceDetect::popupNeverListsTheBrandedCamera()
{
    const std::string branded = text("IDS_SHIMMRO").toStdString();
    QVERIFY(Zontra::Test::addDevice(Zontra::Test::Camera, branded));
    DeviceSeletionWidget popup;
    popup.show();
    // The combo box outlives hiding and showing; only its entries are rebuilt. The pointer can
    // therefore be kept for the whole test.
    QComboBox *cameras = popup.cameraRow()->deviceList();
    QCOMPARE(items(cameras),
             QStringList({QStringLiteral("Integrated Camera"), QStringLiteral("USB Camera")}));
    // The entries are refreshed on showing, so each change of devices below happens while the
    // popup is hidden.
    popup.hide();

    // Alone, it leaves the list empty: "no device" is for a machine without cameras.
    for (const std::string &name : kBuiltIn[2])
        QVERIFY(Zontra::Test::removeDevice(Zontra::Test::Camera, name));
    popup.show();
    QCOMPARE(cameras->count(), 0);
    popup.hide();
    QVERIFY(Zontra::Test::removeDevice(Zontra::Test::Camera, branded));
    Zontra::Test::clearDeviceCalls();
    popup.show();
    QCOMPARE(items(cameras), QStringList{text("IDS_NO_DEVICE")});
    // Choosing "no device" does nothing.
    cameras->setCurrentIndex(-1);
    // Going through -1 first makes this a real change of index. QComboBox emits no
    // currentIndexChanged for an index that is already current, and the check would then prove
    // nothing.
    cameras->setCurrentIndex(0);
    QCOMPARE(callsStartingWith(QStringLiteral("select_camera")), QStringList());
    QCOMPARE(GlobalConfig::GetInstance()->GetSelectCamera(), QString());
    restoreDevices();
}

void tst_DeviceDetect::popupVolume_data()
{
    // The volume runs from 0 to 255 and is shown as a percentage: 128 * 100 / 255 is about 50.2,
    // shown as 50%, and 1 gives about 0.4, shown as 0%.
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full") << 255 << "100%";
    QTest::newRow("half") << 128 << "50%";
    QTest::newRow("one") << 1 << "0%";
    QTest::newRow("none") << 0 << "0%";
}

void tst_DeviceDetect::popupVolume()
{
    QFETCH(int, value);
    QFETCH(QString, shown);
    DeviceSeletionWidget popup;
    popup.show();
    // Opening shows the library's volume.
    QCOMPARE(popup.micRow()->volumeSlider()->value(), int(m_room.frame()->get_mic_volume()));
    // The braced list needs elements of one type, so both rows are cast to their common base.
    for (DeviceSelectionBaseWidget *row :
         {static_cast<DeviceSelectionBaseWidget *>(popup.micRow()),
          static_cast<DeviceSelectionBaseWidget *>(popup.speakerRow())}) {
        // QSlider reports only changes, so the slider is first moved to some other value: 1 when 0
        // is tested, otherwise 0. The call this sends is then cleared from the record.
        row->volumeSlider()->setValue(value == 0 ? 1 : 0);
        Zontra::Test::clearDeviceCalls();
        row->volumeSlider()->setValue(value);
        QCOMPARE(row->volumeLabel()->text(), shown);
        QCOMPARE(deviceCalls(),
                 QStringList{QStringLiteral("set_%1_volume %2")
                                 .arg(QLatin1String(row == popup.micRow() ? "mic" : "speaker"))
                                 .arg(value)});
    }
}

void tst_DeviceDetect::popupHidingStopsBothTests()
{
    DeviceSeletionWidget popup;
    MicSelectionWidget *mic = popup.micRow();
    SpeakerSelectionWidget *speaker = popup.speakerRow();

    // Hiding after no test at all still stops both.
    popup.show();
    Zontra::Test::clearDeviceCalls();
    popup.hide();
    // The order is fixed too: microphone first, then speaker.
    QCOMPARE(deviceCalls(),
             QStringList({QStringLiteral("stop_mic_test"), QStringLiteral("stop_speaker_test")}));

    popup.show();
    Zontra::Test::clearDeviceCalls();
    mic->testButton()->click();
    speaker->testButton()->click();
    QVERIFY(mic->testButton()->isChecked());
    QCOMPARE(mic->testButton()->text(), text("IDS_STOP"));
    QCOMPARE(deviceCalls(), QStringList({QStringLiteral("start_mic_test 1"),
                                         QStringLiteral("start_speaker_test ") + m_sound}));
    const QColor lit(26, 165, 255);
    QTRY_VERIFY_WITH_TIMEOUT(litSegments(mic->levelBar(), lit) > 0, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(litSegments(speaker->levelBar(), lit) > 0, kWaitMs);

    popup.hide();
    for (DeviceSelectionBaseWidget *row : {static_cast<DeviceSelectionBaseWidget *>(mic),
                                           static_cast<DeviceSelectionBaseWidget *>(speaker)}) {
        QVERIFY(!row->testButton()->isChecked());
        QCOMPARE(row->testButton()->text(), text("IDS_TEST"));
        // Checked without waiting, so hiding itself has to empty the bars; they may not merely run
        // out later.
        QCOMPARE(litSegments(row->levelBar(), lit), 0);
    }
    // The record still holds the two starts, so only the presence of the stops is checked here.
    QVERIFY(deviceCalls().contains(QStringLiteral("stop_mic_test")));
    QVERIFY(deviceCalls().contains(QStringLiteral("stop_speaker_test")));

    // A test the library refuses leaves the button pressed and the bar still.
    popup.show();
    // Hiding released the button, so the next click is again a press and tries to start a test.
    QVERIFY(!mic->testButton()->isChecked());
    Zontra::Test::failNext(Zontra::Test::StartMicTest, 901);
    mic->testButton()->click();
    QVERIFY(mic->testButton()->isChecked());
    QCOMPARE(mic->testButton()->text(), text("IDS_STOP"));
    // Gives a running meter time to move. Checked at once, the bar would be empty whether or not a
    // test had started.
    QTest::qWait(500);
    QCOMPARE(litSegments(mic->levelBar(), lit), 0);
    Zontra::Test::clearDeviceCalls();
    // The button is still pressed, so this click releases it and sends the stop even though no
    // test was running.
    mic->testButton()->click();
    QCOMPARE(deviceCalls(), QStringList{QStringLiteral("stop_mic_test")});
}

// The Q_OBJECT class is defined in this .cpp file, so its moc output is included below, after the
// class definition it needs.
QTEST_MAIN(tst_DeviceDetect)
#include "tst_devicedetect.moc"
