/*
 * Checks the bookmark list as a widget: its size and label elision for different row counts, the
 * positions its signals carry, adding, renaming and deleting rows, and a saved picture of it. Each
 * test builds its own BookmarkView, so no rows carry over from one test to the next. Rows are
 * reached by index through ItemAt, and their label and buttons by object name. Tests that click,
 * scroll or grab show the view and wait for its window to be exposed first.
 */
#include "ClassroomWindow/Canvas/BookmarkItem.h"
#include "ClassroomWindow/Canvas/BookmarkView.h"
#include "SkinTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace LS;

namespace {

QLabel *labelOf(const BookmarkItem *row)
{
    // Gives null when the row has no child of that name; the callers dereference the result
    // unchecked, so renaming the label in BookmarkItem crashes these tests.
    return row->findChild<QLabel *>(QStringLiteral("BookmarkItemLabel"));
}

QVector<CWBookmarkItem> bookmarks(int count, const QString &desc)
{
    QVector<CWBookmarkItem> items;
    for (int i = 0; i < count; ++i)
        items.append({i * 10, desc});
    return items;
}

} // namespace

class BookmarkTest : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other slots, so every view is built with the skin already
    // applied.
    void initTestCase() { Test::applySkin(); }
    void sizesAndElision_data();
    void sizesAndElision();
    void signalsCarryThePosition();
    void editAndDeleteRows();
    void grab();
};

void BookmarkTest::sizesAndElision_data()
{
    // The column names and types must match the QFETCH calls in sizesAndElision().
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("elided");
    QTest::newRow("empty") << 0 << QString() << QSize(190, 20) << false;
    QTest::newRow("one row, short") << 1 << QStringLiteral("第一页") << QSize(190, 46) << false;
    QTest::newRow("five rows, long")
        << 5 << QStringLiteral("第三章 分数的意义与性质：约分和通分") << QSize(190, 150) << true;
    // The height is 26 px a row plus 20, up to a limit: five rows give 5 * 26 + 20 = 150, but six
    // would give 176 and stop at 160.
    QTest::newRow("six rows scroll")
        << 6 << QStringLiteral("Fractions") << QSize(190, 160) << false;
    QTest::newRow("long latin") << 1 << QStringLiteral("Adding fractions with unlike denominators")
                                << QSize(190, 46) << true;
}

void BookmarkTest::sizesAndElision()
{
    QFETCH(int, rows);
    QFETCH(QString, desc);
    QFETCH(QSize, size);
    QFETCH(bool, elided);
    BookmarkView view(bookmarks(rows, desc), nullptr);
    QCOMPARE(view.size(), size);
    QCOMPARE(view.Count(), rows);
    for (int i = 0; i < rows; ++i) {
        const QLabel *label = labelOf(view.ItemAt(i));
        QCOMPARE(label->text() != desc, elided);
        // The full text is offered as a tooltip only where the label had to cut it.
        QCOMPARE(label->toolTip(), elided ? desc : QString());
        if (elided) {
            QVERIFY(label->text().endsWith(QChar(0x2026)));
            // Measured with the label's own font, so the limit of 100 px holds for the text as
            // drawn, ellipsis included.
            QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= 100);
        }
    }
    // The rows beyond five scroll inside the fixed height.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const auto *area = view.findChild<QAbstractScrollArea *>();
    QCOMPARE(area->verticalScrollBar()->maximum() > 0, rows > 5);
}

void BookmarkTest::signalsCarryThePosition()
{
    // The positions differ from the row indexes 0, 1 and 2, so a signal that sent the index would
    // fail: row 1 must report 3.
    BookmarkView view(
        {{7, QStringLiteral("甲")}, {3, QStringLiteral("乙")}, {9, QStringLiteral("丙")}}, nullptr);
    QSignalSpy edit(&view, &BookmarkView::signal_editClicked);
    QSignalSpy remove(&view, &BookmarkView::signal_deleteClicked);
    QSignalSpy item(&view, &BookmarkView::signal_itemClicked);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTest::mouseClick(
        view.ItemAt(1)->findChild<QPushButton *>(QStringLiteral("BookmarkItemEditBtn")),
        Qt::LeftButton);
    QTest::mouseClick(
        view.ItemAt(2)->findChild<QPushButton *>(QStringLiteral("BookmarkItemDeleteBtn")),
        Qt::LeftButton);
    // Sent to the row itself, not to one of its buttons, halfway down its 26 px.
    QTest::mouseClick(view.ItemAt(0), Qt::LeftButton, {}, QPoint(40, 13));
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.at(0).at(0).toInt(), 3);
    QCOMPARE(remove.count(), 1);
    QCOMPARE(remove.at(0).at(0).toInt(), 9);
    QCOMPARE(item.count(), 1);
    QCOMPARE(item.at(0).at(0).toInt(), 7);
}

void BookmarkTest::editAndDeleteRows()
{
    BookmarkView view(nullptr);
    // Inserting twice at 0 puts the later bookmark first, so the positions read 2, 1, 3 after the
    // append.
    view.AddItem(0, {1, QStringLiteral("一")});
    view.AddItem(0, {2, QStringLiteral("二")});
    view.AddItem(5, {3, QStringLiteral("三")}); // past the end: appended
    QCOMPARE(view.Count(), 3);
    QCOMPARE(view.size(), QSize(190, 26 * 3 + 20));
    QCOMPARE(view.ItemAt(0)->GetItemData().pos, 2);
    QCOMPARE(view.ItemAt(2)->GetItemData().pos, 3);

    view.UpdateItem(1, QStringLiteral("新的名字"));
    QCOMPARE(labelOf(view.ItemAt(1))->text(), QStringLiteral("新的名字"));
    // The row keeps the bookmark it was built from.
    QCOMPARE(view.ItemAt(1)->GetItemData().desc, QStringLiteral("一"));

    // Removes position 2, so the row for position 1 moves up to index 0 and the view shrinks by 26
    // px.
    view.DeleteItem(0);
    QCOMPARE(view.Count(), 2);
    QCOMPARE(view.ItemAt(0)->GetItemData().pos, 1);
    QCOMPARE(view.size(), QSize(190, 26 * 2 + 20));
    // Rows that do not exist are left alone.
    view.DeleteItem(2);
    // With two rows left, 2 is the first index past the end and -1 lies before the start.
    view.DeleteItem(-1);
    view.UpdateItem(7, QStringLiteral("x"));
    QCOMPARE(view.Count(), 2);
}

void BookmarkTest::grab()
{
    BookmarkView view({{1, QStringLiteral("第一页：分数的意义")},
                       {4, QStringLiteral("例题二 通分以后再比较大小，注意分母")},
                       {9, QStringLiteral("Homework")}},
                      nullptr);
    // Set directly, so the picture does not depend on where the mouse pointer is.
    view.ItemAt(1)->SetHoverState();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.grab().toImage();
    // QImage::save does not create missing folders.
    QDir().mkpath(QStringLiteral(LS_GRAB_DIR));
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/bookmark-view.png")));
    // The hovered row's background, beside its label.
    QCOMPARE(image.pixelColor(130, 5 + 5 + 26 + 2), QColor(245, 245, 245));
}

QObject *createBookmarkTest()
{
    // Has no parent, so the caller owns it.
    return new BookmarkTest;
}

#include "tst_bookmarks.moc"
