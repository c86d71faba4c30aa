/*
 * Checks the download, converting and load-failed panels and the page bar by driving their setters
 * and mouse or key events, then reading back label texts, signals and pixels. Child widgets are
 * reached by object name through child(), so those names are part of what is tested. Picture
 * checks go through grabbed(), which shows the widget first; visibility, geometry and pixel checks
 * depend on that. downloadProgress and pageBar take their inputs and expected results from the
 * _data slot of the same name. Saved images are for a person to look at: a failed save fails no
 * test.
 */
#include "ClassroomWindow/Canvas/ConvertingPanel.h"
#include "ClassroomWindow/Canvas/DownloadStatusView.h"
#include "ClassroomWindow/Canvas/LoadFailPanel.h"
#include "ClassroomWindow/Canvas/Toolbar/PageToolbarView.h"
#include "MainWindow/FileSystem/TransFailedText.h"
#include "SkinTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <memory>

using namespace LS;

namespace {

// Searches the whole subtree and gives null when no descendant has both that name and type T, so a
// widget renamed in a panel must be renamed here too.
template<typename T> T *child(const QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

QString textOf(const QWidget *parent, const char *name)
{
    return child<QLabel>(parent, name)->text();
}

using LS::Test::drawnWithRealGlyphs;

// Shows the widget in a window of the given size and saves what it draws.
QImage grabbed(QWidget *widget, const QSize &size, const QString &name)
{
    widget->resize(size);
    widget->show();
    // A window that is not exposed in time gives a null image, which the callers turn into a
    // failure with isNull().
    if (!QTest::qWaitForWindowExposed(widget))
        return QImage();
    QTest::qWait(50);
    const QImage image = widget->grab().toImage();
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    image.save(QStringLiteral(LS_GRAB_DIR "/") + name);
    return image;
}

// Whether no child widget sticks out of the widget or overlaps a sibling it shows.
bool laidOutCleanly(const QWidget *widget)
{
    QList<QRect> shown;
    for (const QWidget *c :
         widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Hidden children are skipped, so the widget must be on screen first; before that its
        // children count as invisible and nothing is compared.
        if (!c->isVisible())
            continue;
        // geometry() is in the parent's coordinates, which is why only direct children are taken
        // and compared with rect().
        if (!widget->rect().contains(c->geometry()))
            return false;
        // Comparing with the children accepted so far covers every pair once. Neighbours that only
        // touch pass: x 0 to 9 and x 10 to 19 share no pixel.
        for (const QRect &other : qAsConst(shown)) {
            if (other.intersects(c->geometry()))
                return false;
        }
        shown.append(c->geometry());
    }
    return true;
}

} // namespace

// The panels laid over a courseware window and the page bar.
class tst_CoursewarePanels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void downloadProgress_data();
    void downloadProgress();
    void downloadStatus();
    void convertingPanel();
    void loadFailPanel();
    void pageBar_data();
    void pageBar();
    void pageBarLooks();
};

void tst_CoursewarePanels::initTestCase()
{
    Test::applySkin();
}

void tst_CoursewarePanels::downloadProgress_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("size");
    // With a total of 0 there is nothing to divide by: the percentage stays 0 and no size is
    // written.
    QTest::newRow("nothing of nothing") << 0ll << 0ll << "正在下载: 0%"
                                        << "";
    QTest::newRow("half of 1 KB") << 512ll << 1024ll << "正在下载: 50%"
                                  << "大小: 1KB";
    QTest::newRow("1023 bytes") << 1023ll << 1023ll << "正在下载: 100%"
                                << "大小: 1023字节";
    QTest::newRow("1.5 KB") << 0ll << 1536ll << "正在下载: 0%"
                            << "大小: 1.5KB";
    // The percentage is cut, not rounded: 1048574 of 1048575 is 99.9999 and reads 99. The size is
    // still below 1 MB, so 1023.999 KB is shown with three significant digits, as 1.02e+03.
    QTest::newRow("just under 1 MB") << 1048574ll << 1048575ll << "正在下载: 99%"
                                     << "大小: 1.02e+03KB";
    QTest::newRow("1 MB") << 1ll << 1048576ll << "正在下载: 0%"
                          << "大小: 1MB";
    QTest::newRow("2.5 MB") << 1310720ll << 2621440ll << "正在下载: 50%"
                            << "大小: 2.5MB";
    // Both counts exceed the 32-bit range, and so does a product such as 3000000000 * 100.
    // 6000000000 / 1048576 is about 5722, hence 5.72e+03.
    QTest::newRow("past 2 GB, 64-bit sums") << 3000000000ll << 6000000000ll << "正在下载: 50%"
                                            << "大小: 5.72e+03MB";
}

void tst_CoursewarePanels::downloadProgress()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, status);
    QFETCH(QString, size);
    DownloadStatusView view(nullptr);
    view.SetProgress(received, total);
    QCOMPARE(textOf(&view, "DownloadViewStatusLabel"), status);
    QCOMPARE(textOf(&view, "DownloadViewFileSizeLabel"), size);

    // The same total again moves the percentage but leaves the size text alone.
    auto *sizeLabel = child<QLabel>(&view, "DownloadViewFileSizeLabel");
    // A marker text the view would never produce: if SetProgress wrote the size again for an
    // unchanged total, the marker would be gone.
    sizeLabel->setText(QStringLiteral("kept"));
    view.SetProgress(total, total);
    QCOMPARE(sizeLabel->text(), QStringLiteral("kept"));
    if (total)
        QCOMPARE(textOf(&view, "DownloadViewStatusLabel"), QStringLiteral("正在下载: 100%"));
}

void tst_CoursewarePanels::downloadStatus()
{
    DownloadStatusView view(nullptr);
    view.SetFilename(QStringLiteral("三角函数复习.pptx"));
    auto *retry = child<QPushButton>(&view, "DownloadViewRetryBtn");
    QCOMPARE(retry->text(), QStringLiteral("重试"));
    QCOMPARE(child<QProgressBar>(&view, "ReplayDwonloadPanelProgressBar")->size(), QSize(600, 8));
    QSignalSpy retried(&view, &DownloadStatusView::signal_retryClicked);

    // Half of the total, so 50% is on record before the failure text replaces it; the return to
    // Downloading further down must bring the same 50% back.
    view.SetProgress(2621440 / 2, 2621440);
    view.SetStatus(DownloadStatusView::Failed);
    QCOMPARE(textOf(&view, "DownloadViewStatusLabel"), QStringLiteral("下载失败"));
    // Grabbing also shows the view. Without it the visibility check on the retry button would fail
    // whatever the status.
    const QImage image = grabbed(&view, QSize(960, 540), QStringLiteral("download-status.png"));
    QVERIFY(!image.isNull());
    QVERIFY(retry->isVisible());
    QVERIFY(laidOutCleanly(&view));
    QVERIFY(drawnWithRealGlyphs(child<QLabel>(&view, "DownloadViewFileNameLabel"),
                                QStringLiteral("三角函数复习")));
    // The panel's dark blue fills the window.
    QCOMPARE(image.pixelColor(5, 5), QColor(53, 68, 94));
    QTest::mouseClick(retry, Qt::LeftButton);
    QCOMPARE(retried.count(), 1);

    view.SetStatus(DownloadStatusView::Downloading);
    QVERIFY(!retry->isVisible());
    QCOMPARE(textOf(&view, "DownloadViewStatusLabel"), QStringLiteral("正在下载: 50%"));
    view.SetStatus(DownloadStatusView::Succeeded);
    QVERIFY(!retry->isVisible());
    QCOMPARE(textOf(&view, "DownloadViewStatusLabel"), QStringLiteral("下载成功"));
}

void tst_CoursewarePanels::convertingPanel()
{
    const QString help = transFailedHelpText();
    QVERIFY(help.startsWith(QStringLiteral("\n\n可能失败原因:\n\n1.PPT中含有音视频")));
    QVERIFY(help.contains(QStringLiteral("请在官方版office中打开\n  并重新保存上传\n\n5.")));
    QVERIFY(help.endsWith(QStringLiteral("5.请确认文件处于非只读/未加密状态")));
    // Catches a lost or extra line break in the parts of the text that the three checks above do
    // not cover.
    QCOMPARE(help.count(QLatin1Char('\n')), 13);

    ConvertingPanel panel(nullptr);
    auto *detail = child<QLabel>(&panel, "ConvertingPanelDetail");
    QCOMPARE(detail->text(), help);
    panel.resize(800, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(textOf(&panel, "ConvertingPanelTip"), QStringLiteral("请稍等，文件正在拼命转码中..."));
    QVERIFY(!detail->isVisible());
    // The icon is found by position, not by name: this takes the first QLabel directly under the
    // panel. The movie check that follows confirms it is the animated one.
    auto *icon = panel.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(icon && icon->movie());
    // Polls, because the animation may start only once events have been processed.
    QTRY_COMPARE(icon->movie()->state(), QMovie::Running);

    panel.SetConvertState(ConvertingPanel::Failed);
    QCOMPARE(textOf(&panel, "ConvertingPanelTip"), QStringLiteral("额，文件转码失败了~"));
    QVERIFY(detail->isVisible());
    QVERIFY(!icon->movie());
    // ReturnByValue selects the QLabel::pixmap overload that returns a QPixmap instead of a
    // pointer.
    QCOMPARE(icon->pixmap(Qt::ReturnByValue).size(), QSize(48, 48));
    const QImage image = grabbed(&panel, QSize(800, 600), QStringLiteral("converting-failed.png"));
    QVERIFY(!image.isNull());
    QVERIFY(laidOutCleanly(&panel));
    // simplified() turns the line breaks and indents into single spaces, so the helper gets the
    // help as one line.
    QVERIFY(drawnWithRealGlyphs(detail, help.simplified()));

    // Converting again brings the animation back.
    panel.SetConvertState(ConvertingPanel::Converting);
    QVERIFY(icon->movie());
    QVERIFY(!detail->isVisible());
}

void tst_CoursewarePanels::loadFailPanel()
{
    LoadFailPanel panel(nullptr);
    QSignalSpy reload(&panel, &LoadFailPanel::signal_reload);
    auto *button = child<QPushButton>(&panel, "CommonBtn1");
    QCOMPARE(button->text(), QStringLiteral("重新加载"));
    QCOMPARE(textOf(&panel, "LoadFailTip"), QStringLiteral("额，加载失败了~"));
    const QImage image = grabbed(&panel, QSize(800, 500), QStringLiteral("load-failed.png"));
    QVERIFY(!image.isNull());
    QVERIFY(laidOutCleanly(&panel));
    QCOMPARE(child<QLabel>(&panel, "LoadFailIcon")->size(), QSize(230, 177));
    // The common blue button.
    QCOMPARE(image.pixelColor(button->geometry().topLeft() + QPoint(4, 4)),
             QColor(0x33, 0x81, 0xFF));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(reload.count(), 1);
}

void tst_CoursewarePanels::pageBar_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("emitted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("prevEnabled");
    QTest::addColumn<bool>("nextEnabled");
    // action: "set N" calls setCurrentPage(N); "total N" setTotalPage(N); "prev", "next"
    // click the buttons; "type T" types T and presses return; "leave T" types T and leaves.
    QTest::newRow("a page in range")
        << 10 << 1 << "set 4" << true << QList<int>{} << "4" << true << true;
    QTest::newRow("page 0") << 10 << 3 << "set 0" << false << QList<int>{} << "3" << true << true;
    QTest::newRow("one past the total")
        << 10 << 3 << "set 11" << false << QList<int>{} << "3" << true << true;
    // Asking for the page already shown counts as refused, just like a page out of range: the call
    // returns false.
    QTest::newRow("the page shown")
        << 10 << 1 << "set 1" << false << QList<int>{} << "1" << false << true;
    QTest::newRow("the last page")
        << 10 << 1 << "set 10" << true << QList<int>{} << "10" << true << false;
    QTest::newRow("one page") << 1 << 1 << "set 1" << false << QList<int>{} << "1" << false
                              << false;
    QTest::newRow("the same total")
        << 10 << 1 << "total 10" << false << QList<int>{} << "1" << false << true;
    // Only the total changes here: the next button keeps the disabled state it got at page 10 of
    // 10, although there are now 20 pages.
    QTest::newRow("a new total") << 10 << 10 << "total 20" << true << QList<int>{} << "10" << true
                                 << false;
    QTest::newRow("previous") << 10 << 5 << "prev" << true << QList<int>{4} << "4" << true << true;
    QTest::newRow("next") << 10 << 5 << "next" << true << QList<int>{6} << "6" << true << true;
    QTest::newRow("no total yet: next does nothing")
        << 0 << 0 << "next" << true << QList<int>{} << "" << true << true;
    QTest::newRow("no total yet: previous does nothing")
        << 0 << 0 << "prev" << true << QList<int>{} << "" << true << true;
    QTest::newRow("typed and confirmed")
        << 10 << 3 << "type 7" << true << QList<int>{7} << "7" << true << true;
    // A number past the total is not emitted, yet it stays in the edit; only leaving the bar, as
    // in the next row, puts the current page back.
    QTest::newRow("typed past the total")
        << 10 << 3 << "type 12" << true << QList<int>{} << "12" << true << true;
    QTest::newRow("typed and left")
        << 10 << 3 << "leave 7" << true << QList<int>{} << "3" << true << true;
}

void tst_CoursewarePanels::pageBar()
{
    QFETCH(int, total);
    QFETCH(int, page);
    QFETCH(QString, action);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, emitted);
    QFETCH(QString, shown);
    QFETCH(bool, prevEnabled);
    QFETCH(bool, nextEnabled);

    QWidget owner;
    auto *bar = new PageToolbarView(&owner);
    owner.resize(300, 60);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // The total goes first, since a page beyond the total is refused.
    bar->setTotalPage(total);
    bar->setCurrentPage(page);
    // Created after the setup calls, so only what the action itself emits is counted.
    QSignalSpy asked(bar, &PageToolbarView::currentPageChanged);
    auto *edit = child<QLineEdit>(bar, "CurrentPageEdit");

    const QString verb = action.section(' ', 0, 0);
    const QString argument = action.section(' ', 1);
    // Clicks and typing return nothing, so their rows carry true in the accepted column.
    bool result = true;
    if (verb == QLatin1String("set")) {
        result = bar->setCurrentPage(argument.toInt());
    } else if (verb == QLatin1String("total")) {
        result = bar->setTotalPage(argument.toInt());
    } else if (verb == QLatin1String("prev") || verb == QLatin1String("next")) {
        const char *name = verb == QLatin1String("prev") ? "PrevPageButton" : "NextPageButton";
        QTest::mouseClick(child<QPushButton>(bar, name), Qt::LeftButton);
    } else {
        edit->setFocus();
        // Typing then replaces the old number: on page 3, "7" gives 7 and not 37.
        edit->selectAll();
        QTest::keyClicks(edit, argument);
        if (verb == QLatin1String("type")) {
            QTest::keyClick(edit, Qt::Key_Return);
        } else {
            // Sent straight to the bar, so the result does not depend on where the real pointer
            // is.
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(bar, &leave);
        }
    }
    QCOMPARE(result, accepted);
    QList<int> pages;
    for (const QList<QVariant> &arguments : qAsConst(asked))
        pages.append(arguments.at(0).toInt());
    QCOMPARE(pages, emitted);
    // A typed page waits for the owner's confirmation.
    if (verb == QLatin1String("type"))
        QCOMPARE(bar->getCurrentPage(), page);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(child<QPushButton>(bar, "PrevPageButton")->isEnabled(), prevEnabled);
    QCOMPARE(child<QPushButton>(bar, "NextPageButton")->isEnabled(), nextEnabled);
}

void tst_CoursewarePanels::pageBarLooks()
{
    QWidget owner;
    owner.setAutoFillBackground(true);
    owner.setPalette(QPalette(QColor(QStringLiteral("#F6F7F8"))));
    auto *bar = new PageToolbarView(&owner);
    bar->setTotalPage(50);
    bar->setCurrentPage(1);
    // Centres the bar in the 300 by 60 owner: (300 - 188) / 2 = 56 and (60 - 30) / 2 = 15.
    bar->move(56, 15);
    const QImage faded = grabbed(&owner, QSize(300, 60), QStringLiteral("page-bar-faded.png"));
    QVERIFY(!faded.isNull());
    QCOMPARE(bar->size(), QSize(188, 30));
    QVERIFY(laidOutCleanly(bar));
    // Checked separately because laidOutCleanly passes over a label that is hidden.
    QVERIFY(bar->rect().contains(child<QLabel>(bar, "TotalPageLabel")->geometry()));

    // Hovering fades the bar in: the dark background shows at full strength.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(bar, &enter);
    QTest::qWait(300);
    const QImage shown = owner.grab().toImage();
    shown.save(QStringLiteral(LS_GRAB_DIR "/page-bar.png"));
    // The bar's own point (20, 3) is (76, 18) in the owner's picture, since the bar sits at (56,
    // 15).
    const QPoint inside = bar->pos() + QPoint(20, 3);
    QVERIFY(shown.pixelColor(inside).lightness() < faded.pixelColor(inside).lightness());
    // The comparison above only proves that the bar got darker; this limit proves that it ended up
    // dark.
    QVERIFY(shown.pixelColor(inside).lightness() < 80);
}

QTEST_MAIN(tst_CoursewarePanels)
#include "tst_coursewarepanels.moc"
