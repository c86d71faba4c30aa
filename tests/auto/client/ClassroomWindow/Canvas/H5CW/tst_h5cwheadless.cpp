// Web courseware without a page: the bridge's request parser, the page commands, the
// page bar, and the courseware picker's checks of cloud-drive files against the local
// service.

#include "RoomFixture.h"

#include "ClassroomWindow/Canvas/H5CW/H5CWToolbar.h"
#include "ClassroomWindow/Canvas/H5CW/H5CWUrlInterceptor.h"
#include "ClassroomWindow/Canvas/H5CW/H5OperableCourseware.h"
#include "ClassroomWindow/Canvas/PPT/CommonLoadingView.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceWidget.h"
#include "Common/CustomLineEdit.h"
#include "Common/ToastWidget.h"
#include "DemoState.h"
#include "LocalService.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/FileSystemTableModel.h"
#include "MainWindow/FileSystem/FileSystemTableView.h"
#include "MainWindow/FileSystem/FileSystemWidget.h"
#include "SkinTestSupport.h"

#include "Base/Locale.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QMutexLocker>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <algorithm>

using namespace LS;
using namespace LS::Test;

using Params = QMap<QString, QString>;
// Two Qt Test classes run one after the other from main. The first feeds fixed texts to static
// parsers and types into a toolbar, and needs no service. The second starts a room with a local
// service, writes entries straight into that service's drive list, opens the courseware picker and
// compares what it hands on, shows as a toast or asks the service. The drive list is shared state,
// so it is changed under its lock, and the tests take their own entries out again. Declaring Match
// as a metatype lets it be a column of a test table.
Q_DECLARE_METATYPE(H5CWUrlInterceptor::Match)

class tst_H5CWParsers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls private slots in the order declared here. A slot ending in _data only fills
    // the table of its namesake, which then runs once per row.
    void bridgeRequests_data();
    void bridgeRequests();
    void commandTexts_data();
    void commandTexts();
    void jumpValues_data();
    void jumpValues();
    void pageEditReturn();
};

// A row holds an address and all that parse must give for it: the kind of match, the command and
// the parameters. None and Blocked both go with an empty command and no parameters.
void tst_H5CWParsers::bridgeRequests_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<H5CWUrlInterceptor::Match>("match");
    QTest::addColumn<QString>("command");
    QTest::addColumn<Params>("params");
    using M = H5CWUrlInterceptor::Match;

    // The command is the text between the prefix and the question mark; the rest is cut at each &
    // and then at =, which makes three pairs here.
    QTest::newRow("page report")
        << "kwp_bridge://SEND_PLAYER_PAGE?totalPage=12&activePage=3&slideId=s-7" << M::Command
        << "SEND_PLAYER_PAGE"
        << Params{{"totalPage", "12"}, {"activePage", "3"}, {"slideId", "s-7"}};
    // Blocked is not None: the address does carry the prefix, but without a query there is nothing
    // to report.
    QTest::newRow("no query: blocked, nothing reported")
        << "kwp_bridge://SEND_PLAYER_INIT" << M::Blocked << "" << Params{};
    QTest::newRow("a key twice keeps the second")
        << "kwp_bridge://X?a=1&a=2" << M::Command << "X" << Params{{"a", "2"}};
    // Cut at &, the query gives a=1, flag, an empty part and b=2. The two parts without = are
    // skipped and do not end the parsing, so b still arrives.
    QTest::newRow("a part without = is dropped")
        << "kwp_bridge://X?a=1&flag&&b=2" << M::Command << "X" << Params{{"a", "1"}, {"b", "2"}};
    // The key must be present with an empty value, unlike a part without =, which leaves no key at
    // all.
    QTest::newRow("ending in = gives the empty value")
        << "kwp_bridge://X?a=" << M::Command << "X" << Params{{"a", ""}};
    // Only the first = separates key from value, so a gets b=c.
    QTest::newRow("two = keep the rest")
        << "kwp_bridge://X?a=b=c" << M::Command << "X" << Params{{"a", "b=c"}};
    // Neither percent codes nor plus signs are decoded: %41 does not become A, and + does not
    // become a space.
    QTest::newRow("values as they stand")
        << "kwp_bridge://X?s=%41+b" << M::Command << "X" << Params{{"s", "%41+b"}};
    QTest::newRow("without the prefix") << "https://h/p?totalPage=1" << M::None << "" << Params{};
    QTest::newRow("prefix compared with case") << "KWP_BRIDGE://X?a=1" << M::None << "" << Params{};
    // The prefix is looked for anywhere in the address, and what stands before it is ignored.
    QTest::newRow("prefix in the middle of a path")
        << "http://127.0.0.1:1/a/kwp_bridge://SEND_PLAYER_PAGE?totalPage=2" << M::Command
        << "SEND_PLAYER_PAGE" << Params{{"totalPage", "2"}};
}

void tst_H5CWParsers::bridgeRequests()
{
    QFETCH(QString, url);
    QFETCH(H5CWUrlInterceptor::Match, match);
    QFETCH(QString, command);
    // The alias is needed in this macro: the comma in QMap<QString, QString> would split the
    // argument in two.
    QFETCH(Params, params);
    // Both outputs start empty, so the None and Blocked rows also prove that parse puts nothing
    // into them.
    QString gotCommand;
    Params gotParams;
    QCOMPARE(H5CWUrlInterceptor::parse(url, &gotCommand, &gotParams), match);
    QCOMPARE(gotCommand, command);
    QCOMPARE(gotParams, params);
}

void tst_H5CWParsers::commandTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command"); // compact JSON of the command object

    QTest::newRow("close as text") << R"(kwp_cw_cmd://{"command":"close"})"
                                   << R"({"command":"close"})";
    // The second prefix stands inside the JSON, before the 4. Removing only the first would leave
    // text that does not parse, and the result would be {}.
    QTest::newRow("every prefix removed")
        << R"(kwp_cw_cmd://{"command":"jump","current":1,"total":kwp_cw_cmd://4})"
        << R"({"command":"jump","current":1,"total":4})";
    // The upper-case prefix is not removed, so the text as a whole is no JSON and gives the empty
    // object.
    QTest::newRow("prefix compared with case") << R"(KWP_CW_CMD://{"command":"close"})"
                                               << "{}";
    QTest::newRow("not JSON") << "kwp_cw_cmd://close"
                              << "{}";
    // This parses as JSON, but only an object counts as a command.
    QTest::newRow("an array is no command") << R"(kwp_cw_cmd://["close"])"
                                            << "{}";
    QTest::newRow("UTF-8 kept") << R"(kwp_cw_cmd://{"command":"close","名":"页"})"
                                << R"({"command":"close","名":"页"})";
}

void tst_H5CWParsers::commandTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, command);
    const QJsonObject parsed = H5OperableCourseware::commandFromText(text);
    // QJsonObject writes its keys in sorted order, so an expected text must list them that way:
    // command, current, total.
    QCOMPARE(QString::fromUtf8(QJsonDocument(parsed).toJson(QJsonDocument::Compact)), command);
}

// Reads the two numbers of a jump command; -1 is the answer for a value that is missing or cannot
// be used as an int.
void tst_H5CWParsers::jumpValues_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("total");

    QTest::newRow("both") << R"({"current":2,"total":5})" << 2 << 5;
    QTest::newRow("total missing") << R"({"current":2})" << 2 << -1;
    QTest::newRow("text is no number") << R"({"current":"2","total":"5"})" << -1 << -1;
    // A number must be whole, however it is written: 2.5 is refused, while 5.0 counts as 5.
    QTest::newRow("not whole") << R"({"current":2.5,"total":5.0})" << -1 << 5;
    QTest::newRow("boolean and null") << R"({"current":true,"total":null})" << -1 << -1;
    // 1e12 is whole but above 2147483647, the largest int, so it gives -1 instead of a cut-off
    // number. The 0 beside it is an ordinary value.
    QTest::newRow("beyond an int") << R"({"current":0,"total":1e12})" << 0 << -1;
    // Negative numbers pass unchanged, so a result below 0 does not by itself mean that the value
    // was missing.
    QTest::newRow("negative kept") << R"({"current":-3,"total":0})" << -3 << 0;
}

void tst_H5CWParsers::jumpValues()
{
    QFETCH(QString, command);
    QFETCH(int, current);
    QFETCH(int, total);
    const QJsonObject object = QJsonDocument::fromJson(command.toUtf8()).object();
    QCOMPARE(H5OperableCourseware::jumpValue(object, QStringLiteral("current")), current);
    QCOMPARE(H5OperableCourseware::jumpValue(object, QStringLiteral("total")), total);
}

// Counts the page signals that Return in the page edit sends, first without a known total and then
// with one.
void tst_H5CWParsers::pageEditReturn()
{
    H5CWToolbar toolbar;
    QSignalSpy pages(&toolbar, &H5CWToolbar::signal_pageChanged);
    CustomLineEdit *edit = toolbar.pageEdit();
    // The text is put in at one go and only Return is a key event, so the spy shows what Return
    // alone makes of the text.
    const auto enter = [&](const QString &text) {
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // No total yet: anything goes, and what is no number is page 0.
    enter(QString());
    enter(QStringLiteral("x"));
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(0).at(0).toInt(), 0);
    QCOMPARE(pages.at(1).at(0).toInt(), 0);

    // With a total of 4 the accepted pages are 1 to 4: 0, 5 and the empty text, which passed as
    // page 0 before, now send nothing, and 4 itself still passes.
    toolbar.SetTotalPages(4);
    QCOMPARE(toolbar.totalLabel()->text(), QStringLiteral("/4"));
    pages.clear();
    for (const QString &text : {QStringLiteral("0"), QStringLiteral("5"), QString()})
        enter(text);
    QCOMPARE(pages.size(), 0);
    enter(QStringLiteral("4"));
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.at(0).at(0).toInt(), 4);
    // A page set from code is written into the edit, where it replaces the 4 typed above.
    toolbar.SetCurrentPage(3);
    QCOMPARE(edit->text(), QStringLiteral("3"));
}

// The picker's checks of a clicked cloud-drive file, against the drive of the local
// service: folder listing ("cd") and the fresh record ("get_file").
class tst_PickerFileChecks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after each row, also when a check has ended the row early, so the next one can enter
    // the room in another role.
    void cleanup();
    void cleanupTestCase();
    void fileChecks_data();
    void fileChecks();
    void extensionTabIsTheTeachers_data();
    void extensionTabIsTheTeachers();
    void doubleClickOpensOnlyTheFolder();
    void sizesShownWhole();

private:
    // Started once for the whole class and stopped after the last test; in between, each test
    // enters with the role it needs.
    RoomFixture m_room;
};

namespace {

// Ends in a slash because file paths are made by appending the name, and the folder's own drive
// entry uses the same spelling.
const QString kFolder = QStringLiteral("/挑选/");

// Joins the labels of all toasts below the widget, hidden ones included, with a bar between them.
// Comparing the result with one message therefore also fails when a second text is there.
QString toastText(QWidget *widget)
{
    QStringList texts;
    for (const ToastWidget *toast : widget->findChildren<ToastWidget *>()) {
        for (const QLabel *label : toast->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts.join(QLatin1Char('|'));
}

QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Gives the row that lists this path, or -1. Listings arrive some time after they are asked for,
// so the tests use this as their waiting condition.
int rowOf(FileSystemTableView *table, const QString &path)
{
    for (int row = 0; row < table->itemCount(); ++row) {
        const FileItem *file = table->getFile(row);
        if (file && file->getPath() == path)
            return row;
    }
    return -1;
}

int requestsTo(LocalService *service, const QString &path)
{
    // Held in a local so that begin and end belong to the same list.
    const auto requests = service->requests();
    return int(std::count_if(requests.begin(), requests.end(),
                             [&](const RecordedRequest &r) { return r.path == path; }));
}

} // namespace

void tst_PickerFileChecks::initTestCase()
{
    QVERIFY(m_room.start(RoomFixture::NoExtras, kDemoTeacher));
    applySkin();
}

void tst_PickerFileChecks::cleanup()
{
    m_room.leave();
}

void tst_PickerFileChecks::cleanupTestCase()
{
    m_room.stop();
}

void tst_PickerFileChecks::fileChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isPublic");
    QTest::addColumn<int>("listed"); // trans_status when the folder is listed
    QTest::addColumn<int>("fresh");  // trans_status get_file answers; -1: the file is gone
    // 9 is the teacher and 6 the student, as in extensionTabIsTheTeachers_data.
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("fetched");    // whether a fresh record is asked for
    QTest::addColumn<QString>("refusal"); // text key of the toast; empty: handed on

    // This row and the next are settled without a fresh record: fetched is false, and the file is
    // handed on for teacher and student alike.
    QTest::newRow("pdf") << "讲义.pdf" << false << 2 << 2 << 9 << false << "";
    QTest::newRow("picture") << "图.png" << false << 2 << 2 << 6 << false << "";
    QTest::newRow("web page is no courseware")
        << "页面.html" << false << 2 << 2 << 9 << false << "IDS_UNSUPPORTED_FILE_TYPE";
    QTest::newRow("unknown kind") << "数据.txt" << false << 2 << 2 << 9 << false
                                  << "IDS_UNSUPPORTED_FILE_TYPE";
    // Listed as 1 but answered as 2, and handed on with no refusal. The next row goes the other
    // way, from 2 to 4, and is refused, so the fresh status decides.
    QTest::newRow("deck converted since listed")
        << "新课.pptx" << false << 1 << 2 << 9 << true << "";
    QTest::newRow("deck conversion failed (4)")
        << "坏课.pptx" << false << 2 << 4 << 9 << true << "IDS_CONVERT_FAILED_OPEN_TIP";
    QTest::newRow("document conversion failed (3)")
        << "坏稿.docx" << false << 2 << 3 << 9 << true << "IDS_CONVERT_FAILED_OPEN_TIP";
    // Sound and video still at 1 are refused whatever the role, while the decks further down can
    // be handed on at 1.
    QTest::newRow("video converting, teacher too")
        << "片段.mp4" << false << 1 << 1 << 9 << true << "IDS_CONVERTING_OPEN_TIP";
    QTest::newRow("audio converting")
        << "朗读.mp3" << false << 1 << 1 << 6 << true << "IDS_CONVERTING_OPEN_TIP";
    QTest::newRow("public deck converting, teacher")
        << "公开课.pptx" << true << 1 << 1 << 9 << true << "";
    // The three deck rows at status 1 differ only in owner and role. Just this pairing, a public
    // deck and a student, is refused; changing either one lets the deck through.
    QTest::newRow("public deck converting, student")
        << "公开课.pptx" << true << 1 << 1 << 6 << true << "IDS_CANNOT_OPEN_TRANSING_PUBLIC_CW";
    QTest::newRow("own deck converting, student")
        << "自己的.pptx" << false << 1 << 1 << 6 << true << "";
    // The -1 makes fileChecks take the entry out of the drive before the click, so get_file has no
    // record to answer with.
    QTest::newRow("result code not 0")
        << "已删.docx" << false << 2 << -1 << 9 << true << "IDS_FETCH_FILE_NET_ERROR";
}

// Lists the file with one status, changes the drive behind the table's back, then clicks. The
// outcome is either a hand-on that closes the picker or a toast that leaves it open.
void tst_PickerFileChecks::fileChecks()
{
    QFETCH(QString, name);
    QFETCH(bool, isPublic);
    QFETCH(int, listed);
    QFETCH(int, fresh);
    QFETCH(int, role);
    QFETCH(bool, fetched);
    QFETCH(QString, refusal);

    QVERIFY(m_room.enter(role));
    // The public folder's constant has no slash at its end, unlike kFolder, so one is added before
    // the name.
    const QString folder =
        isPublic ? QString::fromUtf8(kDemoPublicFolder) + QLatin1Char('/') : kFolder;
    const QString path = folder + name;
    // Replaces the file's entry: an old one with the same path goes first, so a second call
    // changes the status and adds no duplicate. With present false it removes the file and kFolder
    // and adds nothing.
    const auto setEntry = [&](int transStatus, bool present) {
        QMutexLocker locker(&m_room.demo()->lock);
        auto &drive = m_room.demo()->drive();
        drive.erase(std::remove_if(drive.begin(), drive.end(),
                                   [&](const DemoDriveEntry &e) {
                                       return e.path == path || (!present && e.path == kFolder);
                                   }),
                    drive.end());
        if (!present)
            return;
        // Only a file of the user's own needs this folder, and the second call finds it already
        // there. A public file goes into the demo drive's public folder.
        if (!isPublic && !m_room.demo()->entry(kFolder, m_room.uid())) {
            DemoDriveEntry dir;
            dir.path = kFolder;
            dir.dir = true;
            dir.owner = m_room.uid();
            drive << dir;
        }
        DemoDriveEntry file;
        file.path = path;
        file.owner = isPublic ? 0 : m_room.uid();
        file.isPublic = isPublic;
        file.transStatus = transStatus;
        drive << file;
    };
    setEntry(listed, true);

    // The picker deletes itself after handing a file on; the QPointer then turns null, which the
    // checks below rely on.
    QPointer<CoursewareSourceWidget> picker = new CoursewareSourceWidget(nullptr);
    picker->show();
    QVERIFY(!picker->rightTab()->isHidden());
    QString handedOn;
    // The path is taken while the signal is being handled, because the item should not be used
    // once the picker is gone.
    connect(picker.data(), &CoursewareSourceWidget::fileSelected, this,
            [&](const FileItem *item) { handedOn = item->getPath(); });
    FileSystemTableView *table = picker->drivePage()->tableView();
    table->update(folder, isPublic);
    QVERIFY(m_room.waitFor([&] { return rowOf(table, path) >= 0; }, 8000));
    const int row = rowOf(table, path);
    QCOMPARE(table->getFile(row)->getTransStatus(), listed);
    // The table still shows the listed status at this point, so only a new question to the service
    // can bring the fresh one.
    setEntry(fresh, fresh >= 0);
    // Drops the requests made by opening and listing, so the counts below cover the clicks alone.
    m_room.service()->clearRequests();

    // The check column does nothing.
    emit table->rowClicked(table->model()->index(row, 0));
    // That nothing happens has no event to wait for, so a fixed time is given for a wrong request,
    // hand-on or toast to appear.
    QTest::qWait(200);
    QCOMPARE(requestsTo(m_room.service(), QStringLiteral("/api/v1/netdisk/get_file")), 0);
    QVERIFY(handedOn.isEmpty());
    QVERIFY(toastText(picker).isEmpty());

    emit table->rowClicked(table->model()->index(row, FileSystemTableModel::ColumnName));
    if (refusal.isEmpty()) {
        QVERIFY(m_room.waitFor([&] { return !handedOn.isEmpty(); }, 8000));
        QCOMPARE(handedOn, path);
        // A hand-on also closes and deletes the picker; a refusal must leave it visible.
        QVERIFY(m_room.waitFor([&] { return picker.isNull(); }));
    } else {
        QVERIFY(m_room.waitFor([&] { return !toastText(picker).isEmpty(); }, 8000));
        QCOMPARE(toastText(picker), text(refusal.toLatin1().constData()));
        QVERIFY(handedOn.isEmpty());
        QVERIFY(picker->isVisible());
    }
    QCOMPARE(requestsTo(m_room.service(), QStringLiteral("/api/v1/netdisk/get_file")),
             fetched ? 1 : 0);
    // The table shows the fresh record whatever came of the click.
    if (picker && fresh > 0) {
        // Reached for refused files only, since a hand-on has made picker null, and not for a file
        // that is gone. The row is looked up again because the refreshed table need not keep the
        // old order.
        const int shown = rowOf(table, path);
        QVERIFY(shown >= 0);
        QCOMPARE(table->getFile(shown)->getTransStatus(), fresh);
    }
    // After a hand-on this deletes a null pointer, which does nothing.
    delete picker.data();
    // With present false the status is not used; the call only clears the drive for the next row.
    setEntry(0, false);
}

void tst_PickerFileChecks::extensionTabIsTheTeachers_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("teacher") << 9 << true;
    QTest::newRow("student") << 6 << false;
    QTest::newRow("supervisor") << 12 << false;
}

void tst_PickerFileChecks::extensionTabIsTheTeachers()
{
    QFETCH(int, role);
    QFETCH(bool, enabled);
    QVERIFY(m_room.enter(role));
    CoursewareSourceWidget picker(nullptr);
    // The picker lives on the stack here. If closing it deleted it, the object would be destroyed
    // a second time at the end of the function.
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QCOMPARE(picker.rightTab()->isEnabled(), enabled);
    QVERIFY(picker.leftTab()->isChecked());
    // Top page 0 is the cloud drive, the page shown on opening whatever the role.
    QCOMPARE(picker.currentTopPage(), 0);
    QCOMPARE(picker.leftTab()->pos(), QPoint(244, 11));
    QCOMPARE(picker.rightTab()->pos(), QPoint(244 + 90, 11));
    QCOMPARE(picker.leftTab()->text(), QStringLiteral("课件云盘"));
    QCOMPARE(picker.rightTab()->text(), QStringLiteral("扩展资源"));
}

// The first click of a double-click opens a folder; the second lands on whatever the
// folder lists under the pointer, and opens nothing.
void tst_PickerFileChecks::doubleClickOpensOnlyTheFolder()
{
    QVERIFY(m_room.enter(9));
    const QString outer = QStringLiteral("/双击/");
    const QString inner = outer + QStringLiteral("内层/");
    const QString file = inner + QStringLiteral("讲义.pdf");
    // Takes no lock itself; the block below holds it once for all three entries.
    const auto addEntry = [&](const QString &path, bool dir) {
        DemoDriveEntry entry;
        entry.path = path;
        entry.dir = dir;
        entry.owner = m_room.uid();
        m_room.demo()->drive() << entry;
    };
    {
        QMutexLocker locker(&m_room.demo()->lock);
        addEntry(outer, true);
        addEntry(inner, true);
        addEntry(file, false);
    }
    // A failed check returns from the function at once. The guard still removes the three entries
    // then, all of which start with the outer path.
    auto removeEntries = qScopeGuard([&] {
        QMutexLocker locker(&m_room.demo()->lock);
        auto &drive = m_room.demo()->drive();
        drive.erase(
            std::remove_if(drive.begin(), drive.end(),
                           [&](const DemoDriveEntry &e) { return e.path.startsWith(outer); }),
            drive.end());
    });

    QPointer<CoursewareSourceWidget> picker = new CoursewareSourceWidget(nullptr);
    picker->show();
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    int handedOn = 0;
    connect(picker.data(), &CoursewareSourceWidget::fileSelected, this, [&] { ++handedOn; });
    FileSystemTableView *table = picker->drivePage()->tableView();
    table->update(outer, false);
    // The folder must be in row 0, not just listed, because every click below goes to the same
    // point in that row.
    QVERIFY(m_room.waitFor([&] { return rowOf(table, inner) == 0; }, 8000));
    const QPoint at =
        table->visualRect(table->model()->index(0, FileSystemTableModel::ColumnName)).center();

    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    // Waiting for the new listing puts the file under the pointer before the second half of the
    // double-click arrives.
    QVERIFY(m_room.waitFor([&] { return rowOf(table, file) == 0; }, 8000));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
    // A drive PDF is handed on at the click itself, with no question to the service.
    QCOMPARE(handedOn, 0);
    QVERIFY(picker && picker->isVisible());

    // A click of its own opens the file.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    // Shows that only the double-click was ignored: the same point with a new single click hands
    // the file on.
    QVERIFY(m_room.waitFor([&] { return handedOn == 1; }));
    delete picker.data();
}

// Every size the drive can show fits its column: the widest has four digits before the point.
void tst_PickerFileChecks::sizesShownWhole()
{
    QVERIFY(m_room.enter(9));
    // 124928 is 122 times 1024, shown as 122.0KB. 1073741824 is 1024 times 1024 times 1024 and
    // still shown in MB, which gives the four digits. The last is 1000 bytes over 1023 MB, too
    // little to change the decimal.
    const QList<unsigned int> sizes{124928, 1073741824u, 1023u * 1024 * 1024 + 1000};
    {
        // Given up at the end of this block, before the picker asks for the listing.
        QMutexLocker locker(&m_room.demo()->lock);
        DemoDriveEntry dir;
        dir.path = kFolder;
        dir.dir = true;
        dir.owner = m_room.uid();
        m_room.demo()->drive() << dir;
        for (int i = 0; i < sizes.size(); ++i) {
            DemoDriveEntry file;
            file.path = kFolder + QStringLiteral("讲义%1.pdf").arg(i);
            file.owner = m_room.uid();
            file.size = sizes.at(i);
            file.created = 1735660740; // 2024/12/31 23:59 in the service's time zone
            file.storeKey = file.path; // an upload's own size is listed
            m_room.demo()->drive() << file;
        }
    }
    CoursewareSourceWidget picker(nullptr);
    picker.setAttribute(Qt::WA_DeleteOnClose, false);
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    FileSystemTableView *table = picker.drivePage()->tableView();
    table->update(kFolder, false);
    // Only the three files count as rows; the folder being listed is not one of them.
    QVERIFY(m_room.waitFor([&] { return table->itemCount() == sizes.size(); }, 8000));

    // The cell's text has the column less the style's margin on either side.
    const int margin =
        table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    // If the style's margin were 2, margin would be 3 and a column 100 wide would leave 94 for the
    // text.
    const int room = table->columnWidth(FileSystemTableModel::ColumnSize) - 2 * margin;
    QStringList shown;
    for (int row = 0; row < table->itemCount(); ++row) {
        const QString size =
            table->model()->index(row, FileSystemTableModel::ColumnSize).data().toString();
        shown << size;
        QVERIFY2(table->fontMetrics().horizontalAdvance(size) <= room, qPrintable(size));
    }
    // Sorting makes the comparison independent of the listing order. The order is that of text,
    // not of size: 122.0KB comes last because its second character, 2, follows the 0 of the
    // others.
    shown.sort();
    QCOMPARE(shown, QStringList({QStringLiteral("1023.0MB"), QStringLiteral("1024.0MB"),
                                 QStringLiteral("122.0KB")}));
    // The sizes move no column off the table.
    const QHeaderView *header = table->horizontalHeader();
    // Compares the left edge of the operation column with the visible width, so widening the size
    // column must not push that column out of view.
    QVERIFY(header->sectionViewportPosition(FileSystemTableModel::ColumnOperation) <
            table->viewport()->width());
    // The picture is taken only once the loading view is gone, so that it shows the table.
    QTRY_VERIFY(!table->loadingView()->isVisible());
    // QPixmap::save creates no folder, so the test fails here when the grab directory does not
    // exist.
    QVERIFY(picker.grab().save(QStringLiteral(LS_GRAB_DIR "/courseware_picker_drive.png")));
    m_room.leave();
    QMutexLocker locker(&m_room.demo()->lock);
    auto &drive = m_room.demo()->drive();
    // The folder's own path starts with kFolder too, so this removes it together with its three
    // files.
    drive.erase(std::remove_if(drive.begin(), drive.end(),
                               [](const DemoDriveEntry &e) { return e.path.startsWith(kFolder); }),
                drive.end());
}

// Both classes run even if the first one fails. The exit code is the sum of their failures, so 0
// means that all passed.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tst_H5CWParsers parsers;
    tst_PickerFileChecks picker;
    int failed = QTest::qExec(&parsers, argc, argv);
    failed += QTest::qExec(&picker, argc, argv);
    return failed;
}

#include "tst_h5cwheadless.moc"
