// The cloud-drive page and its file table as a person uses them under X, with the
// application's style sheet: counts and breadcrumb, search, new folders, deletions,
// dragging a file into a folder, drops, failed listings, the failure pop-up, and
// pictures of the page and the upload list in widget-grabs/.

#include "../../Common/SkinTestSupport.h"
#include "MainWindow/ContentWidget.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemMovie.h"
#include "MainWindow/FileSystem/FileSystemOptionWidget.h"
#include "MainWindow/FileSystem/FileSystemTableDelegate.h"
#include "MainWindow/FileSystem/FileSystemTableDragDelegate.h"
#include "MainWindow/FileSystem/FileSystemTableHeaderView.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/FileSystemTableMsgWidget.h"
#include "MainWindow/FileSystem/FileSystemTableView.h"
#include "MainWindow/FileSystem/FileSystemToolTip.h"
#include "MainWindow/FileSystem/FileSystemTraceWidget.h"
#include "MainWindow/FileSystem/FileSystemWidget.h"
#include "MainWindow/FileSystem/GlobalFileSystemModel.h"
#include "MainWindow/FileSystem/TransFailedText.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableModel.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadTableView.h"
#include "MainWindow/FileSystem/Upload/FileSystemUploadWidget.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/NavType.h"

#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceWidget.h"
#include "Common/CustomEditBox.h"
#include "Common/CustomInputDlg.h"
#include "Common/CustomMsgBox.h"
#include "Common/ToastWidget.h"
#include "CustomQApplication.h"
#include "Http/Global/GlobalNetworkManager.h"

#include "FileStore.h"
#include "LocalService.h"
#include "RoomFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextLayout>
#include <QValidator>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

using namespace LS;
using LS::Test::RecordedRequest;
using LS::Test::RoomFixture;
using LS::Test::ScriptedReply;

namespace {

// Upper bound for waits that depend on the network. The QTRY macros return as soon as their
// condition holds, so just a failing check takes the full ten seconds.
constexpr int kWaitMs = 10000;
// Ends with a slash because command names are appended to it directly, both when a route is
// registered and when calls() picks out recorded requests.
const QString kDrive = QStringLiteral("/api/v1/netdisk/");

// One row of a scripted listing. The tests fill it by position: {"busy.mp4", false, false, 1} is a
// private file with transStatus 1. Adding or reordering fields therefore changes what those braces
// mean.
struct Entry
{
    QString name;
    bool folder = false;
    bool isPublic = false;
    // The default 2 is an ordinary file. The tests use 1 for a row still converting and 3 for a
    // failed one, which also carries a resultCode.
    int transStatus = 2;
    int resultCode = 0;
};

// A listing of folder `dir` as the service answers it.
QByteArray listing(const QString &dir, const QList<Entry> &entries, bool isPublic = false)
{
    // Folders and files go into separate arrays, and a folder's path ends with a slash. For dir
    // "/d/", the entry {"sub", true} becomes "/d/sub/" and {"1.pdf"} becomes "/d/1.pdf".
    QJsonArray dirs;
    QJsonArray files;
    // A fixed start makes the listing the same on each run. Every entry is 60 seconds older than
    // the one before, the first at 1699999940 and the second at 1699999880, so no two entries tie
    // when rows are sorted by time.
    qint64 time = 1700000000;
    for (const Entry &e : entries) {
        time -= 60; // listed newest first
        if (e.folder) {
            dirs.append(QJsonObject{{"dir", QString(dir + e.name + "/")},
                                    {"create_time", time},
                                    {"public", e.isPublic}});
            continue;
        }
        // The status fields come from the entry; the address, size and upload status are the same
        // for each file.
        files.append(QJsonObject{{"filepath", QString(dir + e.name)},
                                 {"fileurl", "http://127.0.0.1:1/f"},
                                 {"create_time", time},
                                 {"file_size", 1572864},
                                 {"trans_status", e.transStatus},
                                 {"upload_status", 2},
                                 {"trans_result_code", e.resultCode},
                                 {"public", e.isPublic}});
    }
    return QJsonDocument(QJsonObject{{"code", 0},
                                     {"msg", "ok"},
                                     {"cd_dir", dir},
                                     {"public", isPublic},
                                     {"dirs", dirs},
                                     {"files", files}})
        .toJson(QJsonDocument::Compact);
}

using LS::Test::drawnWithRealGlyphs;

// The widget shows all of its text and lies inside `frame`.
bool shownWhole(const QWidget *widget, const QWidget *frame)
{
    // mapTo() needs `frame` to be an ancestor of `widget`. The position test alone would accept a
    // label squeezed by its layout, so the width is also held against the size hint: a label that
    // wants 80 pixels and has 70 fails although it lies inside the frame.
    const QRect area(widget->mapTo(frame, QPoint(0, 0)), widget->size());
    return widget->isVisible() && widget->width() >= widget->sizeHint().width() &&
           frame->rect().contains(area);
}

// LS_GRAB_DIR has to be a string literal, since it is joined to "/" at compile time. A failing
// QVERIFY here marks the test as failed but returns only from this helper, so the caller carries
// on.
void save(const QImage &image, const QString &name)
{
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

// Grabs the screen and not a widget, so separate windows lying over the page, such as the tooltip,
// are in the picture. `area` is in global coordinates and is used as image pixels, which agree
// when the device pixel ratio is 1.
QImage grabScreen(const QRect &area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
}

// Delivers the event straight to the widget and returns after it has been handled, so a drag can
// be checked between its steps without waiting. `buttons` is the state after the event: the left
// button for a press or a drag move, none for a release.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    // A move is caused by no button, so its button argument is NoButton even while `buttons` says
    // that the left one is held.
    QMouseEvent event(type, pos, target->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The contrast ratio (1 to 21) of the text drawn in `area` to the area's background: the
// background is the area's most common colour, the text its pixels farthest from it.
double textContrast(const QImage &image, const QRect &area)
{
    // Relative luminance of an sRGB colour: each channel is made linear and then weighted. Black
    // gives 0 and white 1, so their ratio further down is 1.05 / 0.05 = 21, the largest possible.
    const auto luminance = [](QRgb rgb) {
        const auto linear = [](int channel) {
            const double c = channel / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) +
               0.0722 * linear(qBlue(rgb));
    };
    QHash<QRgb, int> counts;
    // Clipping keeps pixel() within the image. If the area lies wholly outside, nothing is counted
    // and the result is 1, the value for no contrast at all.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Alpha is forced to opaque so that pixels of the same colour count together whatever
        // their alpha byte holds.
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000];
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // With two equally common colours, the one the hash yields first wins, and that order is
        // not fixed. The area should therefore be mostly background.
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    const double back = luminance(background);
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // Taking the larger and the smaller luminance makes the ratio the same for dark text on
        // light and light text on dark. Blended pixels at glyph edges lie between the two colours
        // and do not raise the maximum, but an icon in the area could.
        const double l = luminance(it.key());
        best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
    }
    return best;
}

// Returns null when no visible window has the type, so callers can poll it with QTRY_VERIFY until
// a dialog opens. Hidden dialogs that still exist are passed over.
template<typename T> T *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace

// QFETCH and addColumn need the list type registered, because Entry is this file's own. The macro
// specialises a Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Entry>)

class tst_CloudDrivePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs init() and cleanup() around each test function, and around each data row of
    // dragAcrossRelisting(), so every one of them gets a new page. The test functions run in the
    // order declared here.
    void init();
    void cleanup();

    void countsAndBreadcrumb();
    void search();
    void newFolder();
    void deletionsRefreshOnce();
    void secondBatchDuringFirst();
    void dragIntoFolder();
    void dragAcrossRelisting_data();
    void dragAcrossRelisting();
    void selectedRowsReadable();
    void drops();
    void failedListing();
    void keysAndChecks();
    void failurePopUp();
    void uploadFileDialog();
    void grabUploadList();
    // Last: the main window ends the login when it goes.
    void grabPage();

private:
    // Answers cd_pc with the listing and lists that folder in the page.
    void show(const QString &dir, const QList<Entry> &entries, bool isPublic = false);
    // The JSON bodies of the recorded requests for one command since the last clearRequests(), in
    // the order recorded.
    QList<QJsonObject> calls(const QString &command) const;
    int rowOf(const QString &name) const;
    QPoint cell(int row, int column) const;
    void answerBox(bool confirm);

    // Both shortcuts go through m_page, so they are usable only while a page exists, that is from
    // init() on and, in grabPage(), again once the window's page has been taken.
    FileSystemTableView *table() const { return m_page->tableView(); }
    FileSystemTableModel *model() const { return table()->fileModel(); }

    RoomFixture m_room;
    // A guarded pointer, because the page is not always owned by the test: in grabPage() it
    // belongs to the main window, and the pointer turns null when that window deletes it.
    QPointer<FileSystemWidget> m_page;
    // Holds the files that are dropped or uploaded, and is removed together with the test object.
    QTemporaryDir m_dir;
    // Listings asked for and those answered (shown or failed).
    int m_listingsAsked = 0;
    // Equal counters mean that no listing is under way. This relies on each beginCdDir being
    // followed by exactly one pathChanged or netError.
    int m_listingsAnswered = 0;
};

void tst_CloudDrivePage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_room.start(RoomFixture::Push | RoomFixture::FileStore));
    // Every page shows the one folder model, so listings are counted over all the tests.
    FileSystemTableModel *folder = GlobalFileSystemModel::getInstance();
    // Connected before the first page is created, so the counters start level and no listing goes
    // uncounted.
    connect(folder, &FileSystemTableModel::beginCdDir, this, [this] { ++m_listingsAsked; });
    connect(folder, &FileSystemTableModel::pathChanged, this, [this] { ++m_listingsAnswered; });
    connect(folder, &FileSystemTableModel::netError, this, [this] { ++m_listingsAnswered; });
    // Sizes, colours and contrasts are checked as the skin sets them, so a style sheet that cannot
    // be read ends the run here instead of failing many checks later.
    QFile css(QStringLiteral(":/skin.css"));
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_CloudDrivePage::cleanupTestCase()
{
    m_room.stop();
}

void tst_CloudDrivePage::init()
{
    // Only the widget is new. The folder model behind it is shared, so a filter or rows set by an
    // earlier test are still there until a listing or a setFilter() replaces them.
    m_page = new FileSystemWidget;
    m_page->setTitle();
    // A fixed size keeps the cell positions and column widths that the tests aim at the same from
    // test to test.
    m_page->resize(860, 628);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

void tst_CloudDrivePage::cleanup()
{
    // A test that fails early can leave its dialog open, where it would cover the next page and be
    // found by topLevel(). Dialogs are closed before the page is deleted.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<MaskLayerDlg *>(widget))
            widget->close();
    }
    // Deleting is harmless when the pointer is already null, as it is after grabPage().
    delete m_page.data();
    // Objects released with deleteLater() would otherwise stay alive until an event loop next
    // runs, which would be in the middle of the following test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_room.service()->clearRequests();
}

void tst_CloudDrivePage::show(const QString &dir, const QList<Entry> &entries, bool isPublic)
{
    // Registered before the listing is asked for, and the tests rely on the newest registration
    // for a path taking effect. The answer is the same whatever folder is requested, so a later
    // click on another folder is also answered with `dir`.
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("cd_pc"),
                               ScriptedReply::json(listing(dir, entries, isPublic)));
    // An earlier listing still on its way would answer in place of this one.
    QTRY_COMPARE_WITH_TIMEOUT(m_listingsAnswered, m_listingsAsked, kWaitMs);
    // update() has to raise the asked counter before it returns. Otherwise the wait after it would
    // find the counters level and end at once.
    table()->update(dir, isPublic);
    QTRY_COMPARE_WITH_TIMEOUT(m_listingsAnswered, m_listingsAsked, kWaitMs);
    // A failed listing also levels the counters, so the path is compared as well. As in the other
    // helpers, a failure here leaves only show() and the calling test goes on.
    QCOMPARE(table()->curPath(), dir);
}

QList<QJsonObject> tst_CloudDrivePage::calls(const QString &command) const
{
    QList<QJsonObject> bodies;
    for (const RecordedRequest &request : m_room.service()->requests()) {
        // The whole path is compared, so a command cannot match a longer one. A body that is not a
        // JSON object is kept as an empty object, which leaves the number of calls right.
        if (request.path == kDrive + command)
            bodies << QJsonDocument::fromJson(request.body).object();
    }
    return bodies;
}

// Searches the rows as the model has them now, after any filter and sorting. A row number is
// therefore good only until the next listing or filter change and has to be looked up again. A
// name that is not listed gives -1.
int tst_CloudDrivePage::rowOf(const QString &name) const
{
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (model()->getFile(row)->getName() == name)
            return row;
    }
    return -1;
}

// The centre of the cell in viewport coordinates, which is why mouse events are sent to
// table()->viewport() and not to the table. The row has to be scrolled into view for the point to
// be usable.
QPoint tst_CloudDrivePage::cell(int row, int column) const
{
    return table()->visualRect(model()->index(row, column)).center();
}

// Expects the deletion question to be open or about to open, checks its text and presses one of
// its buttons. The box must not block in the click that opens it, or the test would never get
// here.
void tst_CloudDrivePage::answerBox(bool confirm)
{
    CustomMsgBox *box = nullptr;
    // The inner parentheses mark the assignment as intended. The search is repeated until the box
    // appears.
    QTRY_VERIFY((box = topLevel<CustomMsgBox>()));
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("CustomMsgBoxContentLabel"))->text(),
             QString::fromUtf8("确定删除所选文件或文件夹吗?"));
    // CommonBtn1 confirms and CommonBtn2 cancels. The click is handled before this returns.
    box->findChild<QPushButton *>(confirm ? QStringLiteral("CommonBtn1")
                                          : QStringLiteral("CommonBtn2"))
        ->click();
}

// --- Counts, breadcrumb, search ---

void tst_CloudDrivePage::countsAndBreadcrumb()
{
    // Two folders and three files give the total of five. The path has two levels, so the trail
    // has three buttons: the root, "a" and "b".
    show(QStringLiteral("/a/b/"), {{"x", true}, {"y", true}, {"1.pdf"}, {"2.pdf"}, {"3.pdf"}});
    FileSystemTraceWidget *trace = m_page->traceWidget();
    QCOMPARE(trace->countLabel()->text(), QString::fromUtf8("共有5个文件/文件夹"));
    QList<QPushButton *> trail = trace->traceButtons();
    QCOMPARE(trail.size(), 3);
    QCOMPARE(trail.at(0)->text(), QString::fromUtf8("我的云盘"));
    QCOMPARE(trail.at(1)->text(), QStringLiteral("a"));
    // The last button stands for the folder already shown and is therefore disabled.
    QVERIFY(trail.at(0)->isEnabled() && trail.at(1)->isEnabled() && !trail.at(2)->isEnabled());

    // Two ticks: the count of ticked rows and the delete button; none: back to the rows.
    FileSystemOptionWidget *bar = m_page->optionWidget();
    QVERIFY(bar->deleteBtn()->isHidden());
    // Rows are ticked through the model, by setting UserRole on column 0, and not by clicking. The
    // label and the delete button have to follow from the model's signals alone.
    for (int row : {2, 3})
        QVERIFY(model()->setData(model()->index(row, 0), true, Qt::UserRole));
    QCOMPARE(trace->countLabel()->text(), QString::fromUtf8("已选中2个文件/文件夹"));
    QVERIFY(bar->deleteBtn()->isVisible() && bar->deleteBtn()->isEnabled());
    // With two of five rows ticked, the first click ticks the rest, giving five. The second click
    // clears them all.
    table()->header()->checkAllBox()->click();
    QCOMPARE(trace->countLabel()->text(), QString::fromUtf8("已选中5个文件/文件夹"));
    table()->header()->checkAllBox()->click();
    QCOMPARE(trace->countLabel()->text(), QString::fromUtf8("共有5个文件/文件夹"));
    QVERIFY(bar->deleteBtn()->isHidden());

    // A level lists its folder, the root the root; the filter goes either way.
    m_room.service()->clearRequests();
    // No event loop runs between the two clicks, so no answer can arrive and change the trail
    // before the root button is pressed.
    trail.at(1)->click();
    trail.at(0)->click();
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 2, kWaitMs);
    QCOMPARE(calls("cd_pc").at(0).value("cd_dir").toString(), QStringLiteral("/a/"));
    QCOMPARE(calls("cd_pc").at(1).value("cd_dir").toString(), QStringLiteral("/"));
    QCOMPARE(calls("cd_pc").at(1).value("public").toInt(), 0);

    // The root alone is shown, and disabled, for "/"; a path without its leading "/"
    // shows only the root, which lists it.
    trace->setPath(QStringLiteral("/"));
    QCOMPARE(trace->traceButtons().size(), 1);
    QVERIFY(!trace->traceButtons().first()->isEnabled());
    trace->setPath(QStringLiteral("a/b/"));
    QCOMPARE(trace->traceButtons().size(), 1);
    QVERIFY(trace->traceButtons().first()->isEnabled());

    // Seven widths set six columns.
    m_page->setViewColWidth({30, 300, 70, 25, 90, 140, 999});
    // The seventh width, 999, must not reach column 6, while the sixth, 140, does reach column 5.
    QCOMPARE(table()->columnWidth(1), 300);
    QCOMPARE(table()->columnWidth(5), 140);
    QVERIFY(table()->columnWidth(6) != 999);
}

void tst_CloudDrivePage::search()
{
    // The names are chosen so that "b." matches one row and the Chinese word matches two, the
    // folder and the first file.
    show(QStringLiteral("/"),
         {{QString::fromUtf8("课件"), true}, {QString::fromUtf8("课件一.pdf")}, {"b.pdf"}});
    FileSystemOptionWidget *bar = m_page->optionWidget();
    QVERIFY(bar->uploadBtn()->isEnabled() && bar->createBtn()->isEnabled());
    QSignalSpy reset(table(), &FileSystemTableView::signalModelReset);
    QLineEdit *edit = bar->searchBox()->findChild<QLineEdit *>();
    QVERIFY(edit);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("b."));
    // The row count is polled because typing need not filter at once.
    QTRY_COMPARE_WITH_TIMEOUT(model()->rowCount(), 1, kWaitMs);
    QCOMPARE(m_page->traceWidget()->countLabel()->text(), QString::fromUtf8("共有1个文件/文件夹"));
    // While a search is active, upload and new folder are disabled. They come back when the box is
    // emptied.
    QVERIFY(!bar->uploadBtn()->isEnabled() && !bar->createBtn()->isEnabled());
    // The text is removed with a key press, as a person would do it, so that the edit reports the
    // change like any other typing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(model()->rowCount(), 3, kWaitMs);
    QVERIFY(bar->uploadBtn()->isEnabled() && bar->createBtn()->isEnabled());

    // Another page's filter shows in the box without filtering again.
    model()->setFilter(QString::fromUtf8("课件"));
    // Compared without waiting: the box has to take over the model's filter within setFilter()
    // itself.
    QCOMPARE(bar->searchBox()->GetCurrText(), QString::fromUtf8("课件"));
    QCOMPARE(model()->rowCount(), 2);
    // The filter lives in the shared model, so it is cleared before the next listing is shown.
    model()->setFilter(QString());

    // In the public area upload and new folder stay off whatever the box holds.
    show(QString::fromUtf8("/公共/"), {{"rule.pdf", false, true}}, true);
    // Here the search is empty, so the buttons are off because of the public folder alone. The
    // letter typed next must not turn them on again.
    QVERIFY(!bar->uploadBtn()->isEnabled() && !bar->createBtn()->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("r"));
    QTRY_VERIFY_WITH_TIMEOUT(reset.count() > 0 && model()->currentFilter() == QStringLiteral("r"),
                             kWaitMs);
    QVERIFY(!bar->uploadBtn()->isEnabled());
}

void tst_CloudDrivePage::newFolder()
{
    show(QStringLiteral("/a/"), {{"x.pdf"}});
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("create_dir"),
                               ScriptedReply::json(R"({"code":0,"msg":"ok"})"));
    m_page->optionWidget()->createBtn()->click();
    CustomInputDlg *dialog = nullptr;
    QTRY_VERIFY((dialog = topLevel<CustomInputDlg>()));
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("CommonEdit"));
    QVERIFY(edit && edit->validator());
    // A space, a dot, a hyphen, an underscore and an empty name. Anything but Acceptable counts as
    // refused, so an Intermediate result, which lets the user go on typing, passes too.
    for (const char *refused : {"a b", "a.b", "a-b", "课件_1", ""}) {
        QString text = QString::fromUtf8(refused);
        // validate() takes both arguments by reference and may change them, so each round starts
        // with its own text and position.
        int pos = 0;
        QVERIFY2(edit->validator()->validate(text, pos) != QValidator::Acceptable, refused);
    }
    QString accepted = QString::fromUtf8("第一单元2");
    int pos = 0;
    QCOMPARE(edit->validator()->validate(accepted, pos), QValidator::Acceptable);

    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("CommonBtn1"));
    QVERIFY(!confirm->isEnabled());
    // The space is refused as it is typed and the other keys go through, which leaves "Unit7".
    QTest::keyClicks(edit, QStringLiteral("Unit 7"));
    QCOMPARE(edit->text(), QStringLiteral("Unit7"));
    QVERIFY(confirm->isEnabled());
    m_room.service()->clearRequests();
    confirm->click();
    // The listing follows a successful creation, so once it has arrived the create_dir request is
    // on record and can be counted.
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 1, kWaitMs);
    QCOMPARE(calls("create_dir").size(), 1);
    // The service is sent the whole path, the current folder "/a/" followed by the name.
    QCOMPARE(calls("create_dir").first().value("create_dir").toString(),
             QStringLiteral("/a/Unit7"));

    // A refusal shows its text and lists nothing.
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("create_dir"),
                               ScriptedReply::json(R"({"code":33,"msg":"folder exists"})"));
    m_room.service()->clearRequests();
    // Calls the slot by name and skips the dialog. The name is resolved at run time, so renaming
    // the slot fails in this test and not in the build.
    QMetaObject::invokeMethod(m_page, "slotCreateNew", Q_ARG(QString, QStringLiteral("x")));
    // The message is awaited first. Counting listings before the refusal has been handled would
    // prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(m_page->findChild<ToastWidget *>(), kWaitMs);
    QCOMPARE(calls("cd_pc").size(), 0);
}

// --- Deletions ---

void tst_CloudDrivePage::deletionsRefreshOnce()
{
    show(QStringLiteral("/d/"), {{"sub", true}, {"1.pdf"}, {"2.pdf"}});
    // The second file's answer never comes: the connection drops.
    auto deletes = std::make_shared<std::atomic<int>>(0);
    // The service keeps the handler after this function has returned, so the counter is shared
    // rather than captured by reference, and it is atomic so that the handler may run on another
    // thread.
    m_room.service()->addHandler(QStringLiteral("POST"), kDrive + QStringLiteral("del_file"),
                                 [deletes](const RecordedRequest &) {
                                     ScriptedReply reply = ScriptedReply::json(R"({"code":0})");
                                     // The counter is raised before the comparison: the first
                                     // deletion sees 1 and is answered, the second sees 2 and is
                                     // cut off, and later ones are answered again.
                                     reply.dropConnection = ++*deletes == 2;
                                     return reply;
                                 });
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("del_dir"),
                               ScriptedReply::json(R"({"code":0})"));
    table()->header()->checkAllBox()->click();
    QCOMPARE(model()->getSelectedItemCount(), 3);

    // Cancel sends nothing.
    m_room.service()->clearRequests();
    m_page->optionWidget()->deleteBtn()->click();
    answerBox(false);
    // Gives a request sent by mistake time to arrive before the count is taken.
    QTest::qWait(100);
    QCOMPARE(m_room.service()->requests().size(), 0);

    // Cancelling leaves the rows ticked, so the same three are deleted now: one del_dir and two
    // del_file requests.
    m_page->optionWidget()->deleteBtn()->click();
    answerBox(true);
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 1, kWaitMs);
    QCOMPARE(calls("del_dir").size(), 1);
    QCOMPARE(calls("del_dir").first().value("del_dir").toString(), QStringLiteral("/d/sub/"));
    QCOMPARE(calls("del_file").size(), 2);
    // The listing comes after the last answer, and once.
    QCOMPARE(m_room.service()->requests().last().path, kDrive + QStringLiteral("cd_pc"));
    // The wait above ends with the first listing. A second one, one per answer for instance, would
    // show up only a little later.
    QTest::qWait(300);
    QCOMPARE(calls("cd_pc").size(), 1);
}

void tst_CloudDrivePage::secondBatchDuringFirst()
{
    show(QStringLiteral("/d/"), {{"1.pdf"}, {"2.pdf"}, {"3.pdf"}});
    // The first batch is answered slowly, the row deleted meanwhile at once.
    m_room.service()->addHandler(QStringLiteral("POST"), kDrive + QStringLiteral("del_file"),
                                 [](const RecordedRequest &request) {
                                     ScriptedReply reply = ScriptedReply::json(R"({"code":0})");
                                     // Only 3.pdf is answered at once. The other two take two
                                     // seconds, so the first batch stays open while the row's own
                                     // button is used.
                                     if (!request.body.contains("3.pdf"))
                                         reply.delayMs = 2000;
                                     return reply;
                                 });
    QVERIFY(model()->setData(model()->index(rowOf("1.pdf"), 0), true, Qt::UserRole));
    QVERIFY(model()->setData(model()->index(rowOf("2.pdf"), 0), true, Qt::UserRole));
    m_room.service()->clearRequests();
    // The Delete key deletes the ticked rows.
    table()->setFocus();
    // The key has to delete the two ticked rows, as the three del_file requests counted at the end
    // confirm.
    QTest::keyClick(table(), Qt::Key_Delete);
    answerBox(true);

    // While those answers are slow, a row's own delete button adds one more.
    const int row = rowOf("3.pdf");
    QTest::mouseMove(table()->viewport(), cell(row, 6));
    // The row's button is there only while the pointer is on the row, and the pointer's move
    // arrives through the event loop, so the hover is awaited before the button's place is asked
    // for.
    QTRY_COMPARE(model()->hoverRow(), row);
    const QRect button = table()->delegate()->getDeleteOptionBtnRect(model()->index(row, 6));
    QVERIFY(!button.isEmpty());
    // The button is painted by the delegate and is no widget, so the click goes to the viewport at
    // the rectangle the delegate reports.
    QTest::mousePress(table()->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    answerBox(true);

    QTRY_COMPARE_WITH_TIMEOUT(calls("del_file").size(), 3, kWaitMs);
    // The row's quick answer does not end the first batch.
    QTest::qWait(300);
    // By now the answer for 3.pdf is in and the other two are not. The steps from the first
    // confirmation to this check have to fit within the 2000 ms delay, or the listing may rightly
    // have been sent.
    QCOMPARE(calls("cd_pc").size(), 0);
    // One listing serves both batches, and it comes after the slow answers. The wait after it
    // would reveal a second.
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 1, kWaitMs);
    QTest::qWait(300);
    QCOMPARE(calls("cd_pc").size(), 1);
}

// --- Dragging a file into a folder ---

void tst_CloudDrivePage::dragIntoFolder()
{
    show(QStringLiteral("/m/"), {{QString::fromUtf8("资料"), true},
                                 {QString::fromUtf8("公共"), true, true},
                                 {"a.pdf"},
                                 {"b.pdf"}});
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("move_file"),
                               ScriptedReply::json(R"({"code":0})"));
    QWidget *viewport = table()->viewport();
    // A whole drag in four events. The short move of 8 pixels each way starts the drag, as the
    // check of the frame further down shows, and the next one brings it over the target. The rows
    // are looked up anew on each call.
    const auto drag = [&](const QString &from, const QString &to) {
        const QPoint start = cell(rowOf(from), 1);
        const QPoint end = cell(rowOf(to), 1);
        sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, start + QPoint(8, 8), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, end, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, end, Qt::NoButton);
    };
    m_room.service()->clearRequests();

    // Onto a public folder, onto a file, onto itself, and a folder dragged: nothing.
    drag("a.pdf", QString::fromUtf8("公共"));
    drag("a.pdf", "b.pdf");
    drag("a.pdf", "a.pdf");
    drag(QString::fromUtf8("资料"), "b.pdf");
    // The frame exists after the first attempts and is hidden again, so none of the refused drags
    // has left it on the screen.
    auto *frame = table()->dragDelegate()->frame();
    QVERIFY(frame && frame->isHidden());
    // Nothing is expected to arrive, so there is no condition to wait for. A fixed pause comes
    // before the count.
    QTest::qWait(200);
    QCOMPARE(calls("move_file").size(), 0);

    // The frame follows the pointer and shows whether the row under it takes the file.
    const QPoint start = cell(rowOf("a.pdf"), 1);
    // The steps are written out here instead of calling the helper, because the frame has to be
    // checked while the button is still down.
    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, start + QPoint(8, 8), Qt::LeftButton);
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->nameLabel()->text(), QStringLiteral("a.pdf"));
    sendMouse(viewport, QEvent::MouseMove, cell(rowOf(QString::fromUtf8("资料")), 1),
              Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, cell(rowOf(QString::fromUtf8("资料")), 1),
              Qt::NoButton);
    QVERIFY(frame->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(calls("move_file").size(), 1, kWaitMs);
    // The destination names the file inside the folder and not just the folder. The extra
    // parentheses keep the commas within the braces from being read as further macro arguments.
    QCOMPARE(
        calls("move_file").first(),
        (QJsonObject{{"src_path", "/m/a.pdf"}, {"dest_path", QString::fromUtf8("/m/资料/a.pdf")}}));
    // Done: the folder is listed again.
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 1, kWaitMs);

    // A move that fails says so and lists nothing.
    m_room.service()->clearRequests();
    // Cutting the connection makes the move fail without any answer from the service.
    ScriptedReply dropped;
    dropped.dropConnection = true;
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("move_file"),
                               dropped);
    drag("b.pdf", QString::fromUtf8("资料"));
    // The message is searched for under the table's viewport, whereas a refused drop shows its own
    // under the page.
    QTRY_VERIFY_WITH_TIMEOUT(viewport->findChild<ToastWidget *>(), kWaitMs);
    QCOMPARE(calls("cd_pc").size(), 0);
}

// A listing that arrives during a drag re-sorts the rows under the pressed one.
void tst_CloudDrivePage::dragAcrossRelisting_data()
{
    QTest::addColumn<QList<Entry>>("relisted");
    QTest::addColumn<QString>("moved");

    const Entry folder{QString::fromUtf8("资料"), true};
    // The new file comes between the folder and a.pdf, which slides from the second row to the
    // third while it is held. A drag that remembered only the row number would move new.pdf.
    QTest::newRow("newer file above")
        << QList<Entry>{folder, {"new.pdf"}, {"a.pdf"}, {"b.pdf"}} << QStringLiteral("/r/a.pdf");
    // An empty path stands for no move at all: the held file is no longer listed when the button
    // is released.
    QTest::newRow("pressed file gone") << QList<Entry>{folder, {"b.pdf"}} << QString();
}

void tst_CloudDrivePage::dragAcrossRelisting()
{
    QFETCH(QList<Entry>, relisted);
    QFETCH(QString, moved);

    show(QStringLiteral("/r/"), {{QString::fromUtf8("资料"), true}, {"a.pdf"}, {"b.pdf"}});
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("move_file"),
                               ScriptedReply::json(R"({"code":0})"));
    QWidget *viewport = table()->viewport();
    const QPoint start = cell(rowOf("a.pdf"), 1);
    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The drag has started and the button stays down. The listing that follows is then handled in
    // the middle of it, since show() runs the event loop.
    sendMouse(viewport, QEvent::MouseMove, start + QPoint(8, 8), Qt::LeftButton);

    show(QStringLiteral("/r/"), relisted);
    // Cleared after the relisting, so that only what the release causes is counted.
    m_room.service()->clearRequests();
    // Looked up after the relisting, because the cell positions taken before it may be out of
    // date.
    const QPoint end = cell(rowOf(QString::fromUtf8("资料")), 1);
    sendMouse(viewport, QEvent::MouseMove, end, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, end, Qt::NoButton);

    // With no request expected, the test can only pause and then count.
    if (moved.isEmpty()) {
        QTest::qWait(300);
        QCOMPARE(calls("move_file").size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(calls("move_file").size(), 1, kWaitMs);
    QCOMPARE(calls("move_file").first().value("src_path").toString(), moved);
}

// --- Drops from the desktop ---

// A selected row, and the folder that a dragged file is over, keep their text readable: at
// least the contrast to their background that the other rows have.
void tst_CloudDrivePage::selectedRowsReadable()
{
    const QString folder = QString::fromUtf8("资料");
    show(QStringLiteral("/s/"), {{folder, true}, {"a.pdf"}, {"b.pdf"}});
    QWidget *viewport = table()->viewport();
    // The row is looked up on each call and its picture is saved before the contrast is measured,
    // so a failing check still leaves an image to look at.
    const auto contrastOf = [&](const QString &name, const QString &picture) {
        const int row = rowOf(name);
        // The time column: text alone, no icon.
        const QRect time = table()->visualRect(model()->index(row, 5));
        // Grabbing the viewport gives an image in the same coordinates as visualRect() and leaves
        // out other windows that lie over the page.
        const QImage shot = viewport->grab().toImage();
        save(shot, picture);
        return textContrast(shot, time);
    };
    // What an unselected row's time shows: the skin's own contrast for it.
    const double plain = contrastOf("b.pdf", QStringLiteral("clouddrive-plain-row.png"));
    // The plain row is the yardstick for the checks below, so it needs a floor of its own. A blank
    // or misplaced area measures 1, and the comparisons with it would then pass without showing
    // anything.
    QVERIFY2(plain >= 3, qPrintable(QString::number(plain)));
    // Gives bytes, because QVERIFY2 takes its message as a const char pointer.
    const auto readable = [plain](double contrast) {
        return QStringLiteral("%1 against %2").arg(contrast).arg(plain).toLocal8Bit();
    };

    QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(rowOf("a.pdf"), 1));
    QVERIFY(table()->selectionModel()->isRowSelected(rowOf("a.pdf"), QModelIndex()));
    // The pointer is moved to another row so that the picture shows the selection colours alone,
    // without those of a hovered row.
    QTest::mouseMove(viewport, cell(rowOf("b.pdf"), 1));
    const double selected = contrastOf("a.pdf", QStringLiteral("clouddrive-selected-row.png"));
    QVERIFY2(selected >= plain, readable(selected).constData());

    // Dragged over the folder, the file makes it the selected row until the release.
    const QPoint start = cell(rowOf("b.pdf"), 1);
    const QPoint target = cell(rowOf(folder), 1);
    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, start + QPoint(8, 8), Qt::LeftButton);
    // The drag stops over the folder without a release, since that is the state to be measured.
    sendMouse(viewport, QEvent::MouseMove, target, Qt::LeftButton);
    QVERIFY(table()->selectionModel()->isRowSelected(rowOf(folder), QModelIndex()));
    const double dropTarget = contrastOf(folder, QStringLiteral("clouddrive-drop-target.png"));
    // Released where it began: a file dropped on itself is not moved, so the test needs no answer
    // for move_file. The contrast is judged only after this, so a poor value does not leave the
    // drag unfinished.
    sendMouse(viewport, QEvent::MouseMove, start, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, start, Qt::NoButton);
    QVERIFY2(dropTarget >= plain, readable(dropTarget).constData());

    // The courseware picker lists the drive in the same table.
    QPointer<CoursewareSourceWidget> picker = new CoursewareSourceWidget(nullptr);
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    auto *list = picker->findChild<FileSystemTableView *>();
    QVERIFY(list);
    // The route set by show() is still in place, so a listing the picker asks for brings the same
    // three entries.
    QTRY_VERIFY_WITH_TIMEOUT(list->fileModel()->rowCount() == 3, kWaitMs);
    int row = 0;
    // The loop ends only when it finds a.pdf, so it depends on the wait above having seen the full
    // list.
    while (list->fileModel()->getFile(row)->getName() != QLatin1String("a.pdf"))
        ++row;
    list->selectRow(row);
    QTest::qWait(100);
    const QImage shot = picker->grab().toImage();
    save(shot, QStringLiteral("courseware-picker-selected-row.png"));
    const QRect time = list->visualRect(list->fileModel()->index(row, 5));
    // The cell is given in viewport coordinates but the picture is of the whole picker, so its
    // corner is mapped to the picker first.
    const double picked =
        textContrast(shot, QRect(list->viewport()->mapTo(picker, time.topLeft()), time.size()));
    // Closed before the check, because a failing QVERIFY2 returns at once and would leave the
    // window open.
    picker->close();
    QVERIFY2(picked >= plain, readable(picked).constData());
}

void tst_CloudDrivePage::drops()
{
    QFile file(m_dir.filePath(QString::fromUtf8("拖入.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4 drop") > 0);
    file.close();
    FileSystemUploadTableModel *uploads = FileSystemUploadTableModel::getModelInstance();
    // The upload model is a single shared object that may already hold rows, so the test compares
    // with the count at the start and not with zero.
    const int before = uploads->rowCount();
    // Sends an enter and then a drop, as a real drag does. The data lives on the stack, which is
    // enough because both events are handled before the lambda returns.
    const auto drop = [&](const QList<QUrl> &urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 200), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(m_page, &enter);
        // The enter is accepted in the public area too. The refusal comes at the drop, where a
        // message can say why.
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(100, 200), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(m_page, &dropped);
    };

    // Refused in the public area.
    show(QString::fromUtf8("/公共/"), {{"rule.pdf", false, true}}, true);
    drop({QUrl::fromLocalFile(file.fileName())});
    QTRY_VERIFY(m_page->findChild<ToastWidget *>());
    QCOMPARE(uploads->rowCount(), before);
    QVERIFY(!m_page->uploadWidget()->isVisible());

    // Queued into the folder shown; a web link adds nothing.
    show(QStringLiteral("/in/"), {});
    // Two addresses are dropped but only the local file can be uploaded, so the count rises by
    // one.
    drop({QUrl::fromLocalFile(file.fileName()), QUrl(QStringLiteral("https://example.org/a.pdf"))});
    QCOMPARE(uploads->rowCount(), before + 1);
    // A new upload goes in at row 0, and its target is the folder shown followed by the file's own
    // name.
    QCOMPARE(uploads->item(0)->getCloudPath(), QString::fromUtf8("/in/拖入.pdf"));
    QVERIFY(m_page->uploadWidget()->isVisible());
    // Other drags are not taken.
    QMimeData text;
    text.setText(QStringLiteral("words"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_page, &enter);
    QVERIFY(!enter.isAccepted());
    // Waits until the upload has ended either way before its row is removed, so that it does not
    // run on into the following tests.
    QTRY_VERIFY_WITH_TIMEOUT(uploads->item(0)->isDone() || !uploads->item(0)->isValid(), kWaitMs);
    uploads->remove(0);
}

// --- Failed listings, keys and checks ---

void tst_CloudDrivePage::failedListing()
{
    // This test calls update() itself, because show() would replace the cut connection with a good
    // answer.
    ScriptedReply dropped;
    dropped.dropConnection = true;
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("cd_pc"), dropped);
    QSignalSpy failed(model(), &FileSystemTableModel::netError);
    m_room.service()->clearRequests();
    table()->update(QStringLiteral("/n/"), false);
    QVERIFY(table()->loadingView()->isVisible());
    // No event loop has run since update(), so the error cannot have been signalled before this
    // wait begins.
    QVERIFY(failed.wait(kWaitMs));
    FileSystemTableMsgWidget *msg = table()->msgWidget();
    QVERIFY(msg && msg->isVisible());
    QCOMPARE(msg->msgLabel()->text(), QString::fromUtf8("云盘加载失败，请检查网络"));
    QCOMPARE(msg->iconLabel()->objectName(), QStringLiteral("FileSystemTableMsgWidget_errorIcon"));
    QCOMPARE(msg->geometry(), QRect(370, 138, 200, 200));
    QVERIFY(!table()->loadingView()->isVisible());
    // Later counts are relative to this one, so the test does not depend on how many requests the
    // failed attempt made.
    const int asked = calls("cd_pc").size();

    // The network coming back lists the folder once; the next change does nothing.
    m_room.service()->addRoute(QStringLiteral("POST"), kDrive + QStringLiteral("cd_pc"),
                               ScriptedReply::json(listing(QStringLiteral("/n/"), {})));
    GlobalNetworkManager *network = GlobalNetworkManager::GetInstance();
    // The signal is emitted by hand in place of a real change of the network. The first one uses
    // up the pending retry, so the second, sent directly after it, must not list the folder again.
    emit network->netWorkStateChanged(GlobalNetworkManager::NetworkUp);
    emit network->netWorkStateChanged(GlobalNetworkManager::NetworkUp);
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), asked + 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(msg->msgLabel()->text(), QString::fromUtf8("空空如也，没有文件哦~"),
                              kWaitMs);
    QCOMPARE(msg->iconLabel()->objectName(), QStringLiteral("FileSystemTableMsgWidget_emptyIcon"));
    // A listing caused by the second signal would arrive in this pause.
    QTest::qWait(200);
    QCOMPARE(calls("cd_pc").size(), asked + 1);
    QTRY_VERIFY(!table()->loadingView()->isVisible());
}

void tst_CloudDrivePage::keysAndChecks()
{
    show(QStringLiteral("/k/"),
         {{"sub", true}, {"shared", true, true}, {"1.pdf"}, {"pub.pdf", false, true}});
    QSignalSpy deleteKey(table(), &FileSystemTableView::deleteKeyPressed);
    table()->setFocus();
    m_room.service()->clearRequests();

    // Return without a selection, or on a file, lists nothing; on a folder it lists it.
    table()->clearSelection();
    // Three keys that must do nothing: Return with no selection, Return on a file, and Backspace,
    // which must not pass for Delete.
    QTest::keyClick(table(), Qt::Key_Return);
    table()->selectRow(rowOf("1.pdf"));
    QTest::keyClick(table(), Qt::Key_Return);
    QTest::keyClick(table(), Qt::Key_Backspace);
    QTest::qWait(100);
    QCOMPARE(calls("cd_pc").size(), 0);
    QCOMPARE(deleteKey.count(), 0);
    QTest::keyClick(table(), Qt::Key_Delete);
    // The signal is sent for the key itself, although no row is ticked here.
    QCOMPARE(deleteKey.count(), 1);
    table()->selectRow(rowOf("sub"));
    QTest::keyClick(table(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 1, kWaitMs);
    QCOMPARE(calls("cd_pc").first().value("cd_dir").toString(), QStringLiteral("/k/sub/"));

    // A click in a row's check box ticks it; in a public row's it says why not.
    show(QStringLiteral("/k/"),
         {{"sub", true}, {"shared", true, true}, {"1.pdf"}, {"pub.pdf", false, true}});
    // Clicks the middle of the box inside the cell of column 0, taking the rectangle from the
    // delegate instead of repeating its offsets.
    const auto clickCheck = [this](int row) {
        const QRect rect =
            FileSystemTableDelegate::checkRect(table()->visualRect(model()->index(row, 0)));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    clickCheck(rowOf("1.pdf"));
    QVERIFY(model()->getFile(rowOf("1.pdf"))->isChecked());
    clickCheck(rowOf("pub.pdf"));
    QVERIFY(!model()->getFile(rowOf("pub.pdf"))->isChecked());
    QTRY_VERIFY(table()->findChild<ToastWidget *>());
    // Ticking every operable row by hand checks the check-all box.
    clickCheck(rowOf("sub"));
    // Only "sub" and "1.pdf" can be ticked, since the other two are public. With both ticked, the
    // header's box counts the list as complete.
    QVERIFY(table()->header()->checkAllBox()->isChecked());
    // A double click on a folder enters it and clears the filter.
    model()->setFilter(QStringLiteral("s"));
    m_room.service()->clearRequests();
    // A real double click begins with an ordinary click, so one is sent first.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(rowOf("sub"), 1));
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(rowOf("sub"), 1));
    QTRY_COMPARE_WITH_TIMEOUT(calls("cd_pc").size(), 1, kWaitMs);
    QCOMPARE(model()->currentFilter(), QString());
}

void tst_CloudDrivePage::failurePopUp()
{
    // The last digits of the code give the page: 1003 is page 3. A code of 1000 names no page and
    // gets a general text, which mentions PPT only for such files, whatever the case of the
    // extension.
    QCOMPARE(transFailedHeadline(1003, QStringLiteral("a.pdf")),
             QString::fromUtf8("在转码PPT文件第3页内容时导致转码失败!"));
    QCOMPARE(transFailedHeadline(1000, QStringLiteral("a.PPTX")),
             QString::fromUtf8("PPT文件转码失败！"));
    QCOMPARE(transFailedHeadline(1000, QStringLiteral("a.docx")),
             QString::fromUtf8("文件转码失败！"));

    // One row for each state: finished with the default 2, failed with 3 and code 1007, and
    // converting with 1.
    show(QStringLiteral("/p/"), {{"ok.pptx"},
                                 {QString::fromUtf8("失败.pptx"), false, false, 3, 1007},
                                 {"busy.mp4", false, false, 1}});
    const int failed = rowOf(QString::fromUtf8("失败.pptx"));
    // Columns 2 and 3 both open the pop-up on a failed row. Column 2 is tried here and column 3
    // further down.
    QTest::mouseMove(table()->viewport(), cell(failed, 2));
    FileSystemToolTip *tip = table()->toolTip();
    QTRY_VERIFY(tip->isVisible());
    // Code 1007 has to come out as page 7. The possible causes follow the headline, and the text
    // ends with the shared help text.
    QVERIFY(tip->text().startsWith(
        QString::fromUtf8("在转码PPT文件第7页内容时导致转码失败!\n\n可能失败原因:")));
    QVERIFY(tip->text().endsWith(transFailedHelpText()));
    // Leaving the state columns hides it; so does a state cell that did not fail.
    QTest::mouseMove(table()->viewport(), cell(failed, 5));
    QTRY_VERIFY(!tip->isVisible());
    QTest::mouseMove(table()->viewport(), cell(failed, 3));
    QTRY_VERIFY(tip->isVisible());
    QTest::mouseMove(table()->viewport(), cell(rowOf("ok.pptx"), 3));
    QTRY_VERIFY(!tip->isVisible());

    // The converting row shows the shared animation, which runs while a row shows it.
    const int busy = rowOf("busy.mp4");
    // The animation sits in a widget placed in the cell of column 3, which may be added only after
    // the listing, hence the polling.
    QTRY_VERIFY(table()->indexWidget(model()->index(busy, 3)));
    QCOMPARE(table()->delegate()->movie()->state(), QMovie::Running);
    show(QStringLiteral("/p/"), {{"ok.pptx"}});
    // The new listing has no converting row, so the animation has to stop instead of running on
    // unseen.
    QTRY_COMPARE(table()->delegate()->movie()->state(), QMovie::NotRunning);
}

// The upload's file dialog speaks the interface's language and starts in a folder that exists
// with no file name filled in, though this home has no documents folder.
void tst_CloudDrivePage::uploadFileDialog()
{
    // QTEST_MAIN creates a plain QApplication and not the application's own class, so Qt's
    // translations have to be installed here.
    QVERIFY(CustomQApplication::installQtTranslations());
    // A condition on the machine running the test: with a documents folder present, the check that
    // the dialog falls back to the home folder would not apply.
    QVERIFY(
        !QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    m_page->optionWidget()->uploadBtn()->click();
    QFileDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = m_page->findChild<QFileDialog *>()));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(dialog->directory().absolutePath(), QDir::homePath());
    // This is the object name inside Qt's own dialog, so the test needs that dialog and not one
    // provided by the desktop.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QString());
    // One character from U+4E00 to U+9FFF is enough, so a translated label may still contain a
    // Latin shortcut letter.
    const auto chinese = [](const QString &text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    QStringList labels;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            labels << label->text();
    }
    for (const QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            labels << button->text();
    }
    // Without a minimum, the loop below would pass on an empty list.
    QVERIFY(labels.size() >= 4);
    for (const QString &label : labels) {
        QVERIFY2(chinese(label), qPrintable(label));
        QVERIFY2(drawnWithRealGlyphs(dialog, label), qPrintable(label));
    }
    // The picture is taken from the screen, so the dialog gets a moment to be painted.
    QTest::qWait(200);
    save(grabScreen(dialog->frameGeometry()), QStringLiteral("clouddrive-upload-dialog.png"));
    dialog->reject();
}

// --- What a person sees ---

void tst_CloudDrivePage::grabPage()
{
    // The page made by init() is not needed, since the main window brings its own.
    delete m_page.data();
    // Registered before the window is created, because the window lists the drive by itself and
    // show() is not used here.
    m_room.service()->addRoute(
        QStringLiteral("POST"), kDrive + QStringLiteral("cd_pc"),
        ScriptedReply::json(
            listing(QString::fromUtf8("/课件/"),
                    {{QString::fromUtf8("第一单元"), true},
                     {QString::fromUtf8("分数练习.pptx"), false, false, 1},
                     {QString::fromUtf8("期中复习（含动画）.pptx"), false, false, 3, 1003},
                     {QString::fromUtf8("课堂规范.pdf")},
                     {QString::fromUtf8("欢迎.png")},
                     {QString::fromUtf8("说明.txt")}})));
    MainWindow window;
    window.move(40, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.navTo(NavCloudDisk);
    // The page belongs to the window. Taking it into m_page lets table(), model(), rowOf() and
    // cell() work on it as in the other tests.
    m_page = qobject_cast<FileSystemWidget *>(window.contentWidget()->page(NavCloudDisk));
    QVERIFY(m_page);
    QTRY_COMPARE_WITH_TIMEOUT(table()->curPath(), QString::fromUtf8("/课件/"), kWaitMs);
    QCOMPARE(model()->rowCount(), 6);
    const int failed = rowOf(QString::fromUtf8("期中复习（含动画）.pptx"));
    // One ticked row brings up the delete button and the count of one that are checked below.
    QVERIFY(model()->setData(model()->index(rowOf(QString::fromUtf8("课堂规范.pdf")), 0), true,
                             Qt::UserRole));
    // The pointer on a row shows its delete button.
    QTest::mouseMove(table()->viewport(), cell(rowOf(QString::fromUtf8("欢迎.png")), 6));
    QTest::qWait(400);
    // The window's client area in screen coordinates, without the window manager's border.
    const QRect frame(window.mapToGlobal(QPoint(0, 0)), window.size());
    save(grabScreen(frame), QStringLiteral("clouddrive-page.png"));
    QTest::mouseMove(table()->viewport(), cell(failed, 3));
    QTRY_VERIFY(table()->toolTip()->isVisible());
    QTest::qWait(400);
    // The pop-up is a window of its own and may reach past the main window, so the picture covers
    // both.
    save(grabScreen(frame | table()->toolTip()->frameGeometry()),
         QStringLiteral("clouddrive-failure-tip.png"));

    // Texts drawn whole, with real glyphs.
    FileSystemTraceWidget *trace = m_page->traceWidget();
    for (QPushButton *button : trace->traceButtons()) {
        QVERIFY2(shownWhole(button, m_page), qPrintable(button->text()));
        QVERIFY(drawnWithRealGlyphs(button, button->text()));
    }
    QVERIFY(shownWhole(trace->countLabel(), m_page));
    QCOMPARE(trace->countLabel()->text(), QString::fromUtf8("已选中1个文件/文件夹"));
    FileSystemOptionWidget *bar = m_page->optionWidget();
    for (QPushButton *button : {bar->uploadBtn(), bar->createBtn(), bar->deleteBtn()}) {
        QVERIFY(shownWhole(button, m_page));
        // Sixteen pixels have to remain beside the text, so that it does not touch the button's
        // edges.
        QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + 16 < button->width());
    }
    QVERIFY(shownWhole(bar->titleLabel(), bar));
    // The two geometries can be compared because both are relative to the same option bar.
    QVERIFY(!QRect(bar->titleLabel()->geometry()).intersects(bar->deleteBtn()->geometry()));
    QVERIFY(drawnWithRealGlyphs(table(), model()->getFile(failed)->getName()));
    // The causes fit the pop-up's box.
    auto *tipText =
        table()->toolTip()->findChild<QLabel *>(QStringLiteral("FileSystemToolTip_msg"));
    QVERIFY(tipText->heightForWidth(tipText->width()) + 20 <= 286);
    // The header's check-all box sits over the rows' check boxes.
    const QRect rowBox =
        FileSystemTableDelegate::checkRect(table()->visualRect(model()->index(0, 0)));
    const QPoint allBox = table()->header()->checkAllBox()->mapTo(table(), QPoint(0, 0));
    // The row's box is in viewport coordinates and the header's in table coordinates, so the
    // viewport's offset is added. Two pixels of difference are allowed.
    QVERIFY(qAbs(allBox.x() - (rowBox.x() + table()->viewport()->x())) <= 2);
    // The window is a local object and deletes the page when this function returns, so cleanup()
    // must have nothing left to delete.
    m_page = nullptr;
}

void tst_CloudDrivePage::grabUploadList()
{
    FileSystemUploadTableModel *uploads = FileSystemUploadTableModel::getModelInstance();
    // One upload held back part of the way, one done, one failed.
    m_room.fileStore()->setChunkDelayMs(400);
    // Writes a file of the given size and returns its path. The bytes follow from the position and
    // the name's length, so they are the same on each run, and every byte is set, so the
    // uninitialised buffer does not matter.
    const auto file = [this](const QString &name, int size) {
        QFile out(m_dir.filePath(name));
        out.open(QIODevice::WriteOnly);
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 37 + i / 1021 + name.size());
        out.write(bytes);
        return out.fileName();
    };
    FileSystemUploadWidget *window = m_page->uploadWidget();
    window->addFile(QStringLiteral("/"), file(QString::fromUtf8("第一课 分数的意义.pdf"), 40000));
    // The first upload has to finish before the others are added, so that the picture shows a
    // completed one for certain.
    QTRY_VERIFY_WITH_TIMEOUT(uploads->item(0)->isDone(), kWaitMs);
    // Six megabytes sent with a delay per chunk stay in progress long enough for the picture,
    // while the text file is refused for its type.
    window->addFiles(QStringLiteral("/"),
                     {file(QString::fromUtf8("期末复习资料（终版）.pptx"), 6 * 1024 * 1024),
                      file(QString::fromUtf8("学生名单.txt"), 100)});
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // New uploads go to the top, so the order is now the text file at row 0, the large file at row
    // 1 and the finished one at row 2.
    const int uploading = 1;
    // Some progress has to have been made before the picture, so that the row shows an upload part
    // of the way.
    QTRY_VERIFY_WITH_TIMEOUT(uploads->item(uploading)->getProgress() > 0, kWaitMs);
    QTest::qWait(300);
    save(grabScreen(window->frameGeometry()), QStringLiteral("upload-list.png"));

    FileSystemUploadTableView *view = window->tableView();
    // The name in column 1 and the state in column 4 have to fit their columns on one line,
    // measured with the table's own font.
    for (int row = 0; row < uploads->rowCount(); ++row) {
        const QString name = uploads->data(uploads->index(row, 1)).toString();
        QVERIFY(drawnWithRealGlyphs(view, name));
        QVERIFY(view->fontMetrics().horizontalAdvance(name) <= view->columnWidth(1));
        const QString state = uploads->data(uploads->index(row, 4)).toString();
        QVERIFY2(view->fontMetrics().horizontalAdvance(state) <= view->columnWidth(4),
                 qPrintable(state));
    }
    QCOMPARE(uploads->data(uploads->index(0, 4)).toString(), QString::fromUtf8("文件格式不支持"));
    // The last cell of the third row lies wholly inside the viewport, so three uploads need no
    // scrolling.
    QVERIFY(view->viewport()->rect().contains(view->visualRect(uploads->index(2, 5))));
    QVERIFY(window->rect().contains(QRect(view->mapTo(window, QPoint(0, 0)), view->size())));

    // The file store is shared by all the tests, so the delay is taken back for those that follow.
    m_room.fileStore()->setChunkDelayMs(0);
    // Removing row 0 moves the next one up, so the index stays the same. The guard ends the loop
    // after ten rounds even if a removal does not shorten the list.
    for (int guard = 0; uploads->rowCount() > 0 && guard < 10; ++guard)
        uploads->remove(0);
}

// Creates the application object and runs the test functions. The class is declared in this source
// file, so the code moc generates for it is included after this line.
QTEST_MAIN(tst_CloudDrivePage)
#include "tst_clouddrivepage.moc"
