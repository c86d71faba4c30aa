/*
 * Drives the client's small widgets as a user would, with clicks, keys and focus changes, and
 * checks the signals they send, their geometry and the pixels they paint. Most cases build a fresh
 * widget, find its inner parts by object name and compare against a table of rows. Two helpers
 * serve them: a parent widget that collects keys its children let through, and a walk over a
 * grabbed image that lists its colour runs. The skin is applied once before the first case, and
 * the tool tip is shared by the whole process, so cases that use it must clear it.
 */
#include "Common/AnimatedProgressBar.h"
#include "Common/ClickableLabel.h"
#include "Common/CustomCheckableBtn.h"
#include "Common/CustomEditBox.h"
#include "Common/CustomLineEdit.h"
#include "Common/CustomProgressBar.h"
#include "Common/ElidedTextLabel.h"
#include "Common/RoundCornerMark.h"
#include "CustomQApplication.h"
#include "PlainTextSupport.h"
#include "SkinTestSupport.h"

#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace LS;

namespace {

// Receives the keys that the widgets under test let through.
class KeySink : public QWidget
{
public:
    QList<int> keys;

protected:
    // Does not call the base class, so the event stays accepted and goes no further up. Qt passes
    // a key to the parent when the child ignores it, which is how keys get here.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

// Colours met walking along the bar's axis from `from`, one entry per run.
QList<QColor> colourRuns(const QImage &image, QPoint from, QPoint step)
{
    // Widths are dropped: six blue pixels, four white and six blue give blue, white, blue. Colours
    // are compared exactly, so a smoothed edge would add runs of its own.
    QList<QColor> runs;
    // The walk ends on leaving the image, so the step must not be zero; a start outside the image
    // gives an empty list.
    for (QPoint p = from; image.rect().contains(p); p += step) {
        const QColor c = image.pixelColor(p);
        if (runs.isEmpty() || runs.last() != c)
            runs.append(c);
    }
    return runs;
}

} // namespace

class tst_SmallWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void clickableLabel_data();
    void clickableLabel();
    void lineEditInputMethod_data();
    void lineEditInputMethod();
    void editBoxLayout();
    void editBoxDelayedSearch();
    void editBoxImmediateSignal();
    void editBoxEnterKey_data();
    void editBoxEnterKey();
    void editBoxFocusToClearButton();
    void editBoxEasyMode();
    void elidedLabel_data();
    void elidedLabel();
    void badgeNumber_data();
    void badgeNumber();
    void badgeKeys();
    void segmentedBar_data();
    void segmentedBar();
    void animatedBar();
    void checkableButton_data();
    void checkableButton();
};

void tst_SmallWidgets::initTestCase()
{
    Test::applySkin();
}

void tst_SmallWidgets::clickableLabel_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("clicks");
    // The button travels through the table as an int and is cast back where the click is made.
    QTest::newRow("left") << int(Qt::LeftButton) << 1;
    QTest::newRow("right") << int(Qt::RightButton) << 0;
}

void tst_SmallWidgets::clickableLabel()
{
    QFETCH(int, button);
    QFETCH(int, clicks);
    ClickableLabel label;
    label.resize(50, 20);
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::MouseButton(button));
    QCOMPARE(clicked.count(), clicks);
}

void tst_SmallWidgets::lineEditInputMethod_data()
{
    QTest::addColumn<bool>("imeOff");
    QTest::newRow("input method allowed") << false;
    QTest::newRow("input method off") << true;
}

void tst_SmallWidgets::lineEditInputMethod()
{
    QFETCH(bool, imeOff);
    CustomLineEdit edit(imeOff);
    QVERIFY(!edit.testAttribute(Qt::WA_MacShowFocusRect));
    // Input methods ask through the query event; without an answer the widget's
    // own input-method attribute decides.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    // sendEvent is synchronous, so the answer is already in the query on the next line.
    QApplication::sendEvent(&edit, &query);
    QCOMPARE(query.value(Qt::ImEnabled).toBool(), !imeOff);
    // Other queries are still answered by the line edit.
    edit.setText(QStringLiteral("abc"));
    QCOMPARE(edit.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("abc"));
}

void tst_SmallWidgets::editBoxLayout()
{
    CustomEditBox box;
    // The odd height shows the rounding: (31 - 12) / 2 gives 9 for the search icon and (31 - 18) /
    // 2 gives 6 for the clear button, both rounded down.
    box.resize(200, 31);
    box.show();
    auto *edit = box.findChild<CustomLineEdit *>(QStringLiteral("CustomEditBoxLineEdit"));
    auto *search = box.findChild<QPushButton *>(QStringLiteral("CustomEditBoxSearchBtn"));
    auto *clear = box.findChild<QPushButton *>(QStringLiteral("CustomEditBoxClearBtn"));
    // findChild returns null when no child has the name, so this must come before the pointers are
    // used.
    QVERIFY(edit && search && clear);
    QCOMPARE(box.objectName(), QStringLiteral("CustomEditBox"));
    QCOMPARE(edit->placeholderText(), QStringLiteral("搜索姓名"));
    QCOMPARE(search->geometry(), QRect(7, 9, 12, 12));
    QCOMPARE(clear->geometry(), QRect(200 - 18 - 7, 6, 18, 18));
    // The edit covers the whole box and the two buttons lie on top of it.
    QCOMPARE(edit->geometry(), box.rect());
    QVERIFY(!clear->isVisible());

    box.SetCurrText(QStringLiteral("张"));
    // isVisible also needs the parent to be shown, hence the show() above. Text set by the program
    // brings up the button just as typing does.
    QVERIFY(clear->isVisible());
    QCOMPARE(box.GetCurrText(), QStringLiteral("张"));
    box.clear();
    QVERIFY(!clear->isVisible());

    box.setRegExpValidator(QStringLiteral("[0-9]*"));
    // Each letter is refused as it is typed and the digits go in, so "a1b2" leaves "12".
    QTest::keyClicks(edit, QStringLiteral("a1b2"));
    QCOMPARE(box.GetCurrText(), QStringLiteral("12"));
}

void tst_SmallWidgets::editBoxDelayedSearch()
{
    CustomEditBox box;
    box.setDelayTimerInterval(200);
    box.show();
    auto *edit = box.findChild<CustomLineEdit *>();
    QSignalSpy edited(&box, &CustomEditBox::signal_textEdited);

    QTest::keyClicks(edit, QStringLiteral("li"));
    // Shorter than the 200 ms delay, so the next key arrives while the timer runs and must restart
    // it: one signal with "liu", not one for "li" and another for "liu".
    QTest::qWait(50);
    QTest::keyClicks(edit, QStringLiteral("u"));
    QCOMPARE(edited.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(edited.count(), 1, 2000);
    QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("liu"));
    // The timer stops itself: no repeats.
    QTest::qWait(450);
    // 450 ms is more than two further intervals, enough for a repeating timer to show itself.
    QCOMPARE(edited.count(), 1);

    // The clear button answers at once, with the empty text, even with a delay.
    QTest::mouseClick(box.findChild<QPushButton *>(QStringLiteral("CustomEditBoxClearBtn")),
                      Qt::LeftButton);
    // Checked with no wait after the click, so the signal cannot have come through the delay
    // timer.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edited.at(1).at(0).toString(), QString());
    QCOMPARE(box.GetCurrText(), QString());
}

void tst_SmallWidgets::editBoxImmediateSignal()
{
    CustomEditBox box;
    box.show();
    QSignalSpy edited(&box, &CustomEditBox::signal_textEdited);
    QTest::keyClicks(box.findChild<CustomLineEdit *>(), QStringLiteral("ab"));
    // Without a delay each key sends its own signal, and each carries the whole text so far, not
    // the last character.
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edited.at(1).at(0).toString(), QStringLiteral("ab"));
    // Text set by the program is not an edit.
    box.SetCurrText(QStringLiteral("x"));
    QCOMPARE(edited.count(), 2);
}

void tst_SmallWidgets::editBoxEnterKey_data()
{
    QTest::addColumn<bool>("enterEnabled");
    QTest::newRow("enabled") << true;
    QTest::newRow("disabled") << false;
}

void tst_SmallWidgets::editBoxEnterKey()
{
    QFETCH(bool, enterEnabled);
    KeySink parent;
    auto *box = new CustomEditBox(&parent);
    box->setEnterKeyEnabled(enterEnabled);
    parent.show();
    QSignalSpy search(box, &CustomEditBox::signal_search);
    QSignalSpy enter(box, &CustomEditBox::enterKeyPressed);

    QTest::keyClick(box->findChild<CustomLineEdit *>(), Qt::Key_Return);
    // The search signal does not depend on the setting. Enabling the key adds enterKeyPressed and
    // lets Return through to the parent; disabled, the box swallows Return.
    QCOMPARE(search.count(), 1);
    QCOMPARE(enter.count(), enterEnabled ? 1 : 0);
    QCOMPARE(parent.keys, enterEnabled ? QList<int>{Qt::Key_Return} : QList<int>{});

    // Other keys the line edit leaves alone reach the parent either way.
    parent.keys.clear();
    QTest::keyClick(box->findChild<CustomLineEdit *>(), Qt::Key_F5);
    QCOMPARE(parent.keys, QList<int>{Qt::Key_F5});
}

void tst_SmallWidgets::editBoxFocusToClearButton()
{
    QWidget window;
    auto *other = new QPushButton(&window);
    other->move(0, 40);
    auto *box = new CustomEditBox(&window);
    box->resize(200, 30);
    auto *edit = box->findChild<CustomLineEdit *>();
    auto *clear = box->findChild<QPushButton *>(QStringLiteral("CustomEditBoxClearBtn"));
    QSignalSpy focusIn(box, &CustomEditBox::focusIn);
    QSignalSpy focusOut(box, &CustomEditBox::focusOut);
    window.show();
    // Focus events are delivered only within an active window, so the case cannot start before
    // this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Activation may already have put the focus somewhere in the box. Moving it away and clearing
    // both spies gives the counts below a known start.
    other->setFocus(Qt::TabFocusReason);
    focusIn.clear();
    focusOut.clear();

    box->setFocus();
    // Focus given to the box is handed on to its line edit.
    QVERIFY(edit->hasFocus());
    QCOMPARE(focusIn.count(), 1);
    QCOMPARE(edit->property("state").toString(), QStringLiteral("active"));

    QTest::keyClicks(edit, QStringLiteral("x"));
    clear->setFocus(Qt::MouseFocusReason);
    // Going from the edit to the box's own clear button does not count as leaving the box, so
    // there is no signal and the state stays active.
    QCOMPARE(focusOut.count(), 0);
    QCOMPARE(edit->property("state").toString(), QStringLiteral("active"));

    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->property("state").toString(), QStringLiteral("active")); // left from the button
    // The focus has to be in the edit again, because it is leaving from the edit that sends
    // focusOut and resets the state.
    edit->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusOut.count(), 1);
    QCOMPARE(edit->property("state").toString(), QStringLiteral("normal"));
}

void tst_SmallWidgets::editBoxEasyMode()
{
    CustomEditBox box;
    box.show();
    auto *edit = box.findChild<CustomLineEdit *>();
    // In an empty edit the cursor sits where text would start, so its left side measures the
    // padding the style leaves, without reading the style sheet.
    const int paddedTextStart = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    box.setEasyMode();
    // Easy mode works by renaming the edit, so that a different style rule matches it.
    QCOMPARE(edit->objectName(), QStringLiteral("CustomEditBoxLineEditNoPaddingLeft"));
    QVERIFY(!box.findChild<QPushButton *>(QStringLiteral("CustomEditBoxSearchBtn"))->isVisible());
    // The new style applies: no room left for the search icon.
    QVERIFY(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < paddedTextStart - 20);
    // Easy mode hides the clear button once only.
    box.SetCurrText(QStringLiteral("a"));
    QVERIFY(box.findChild<QPushButton *>(QStringLiteral("CustomEditBoxClearBtn"))->isVisible());
}

void tst_SmallWidgets::elidedLabel_data()
{
    QTest::addColumn<int>("elidedWidth");
    QTest::addColumn<bool>("showTip");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("elided");
    QTest::addColumn<bool>("tip");

    const QString longText =
        QStringLiteral("这是一个非常非常长的课程名称，用来检查省略号是否出现在右侧").repeated(2);
    // A width of 0 means none was set: the text is cut at the default of 300 pixels and no tip
    // appears, although tips are switched on.
    QTest::newRow("default width, no tip") << 0 << true << longText << true << false;
    QTest::newRow("set width with tip") << 80 << true << longText << true << true;
    QTest::newRow("tip off") << 80 << false << longText << true << false;
    // Nothing is cut off, so there is nothing for a tip to add and none may appear.
    QTest::newRow("fits") << 300 << true << QStringLiteral("短名") << false << false;
    // A course or teacher name is its characters, never markup.
    QTest::newRow("markup") << 80 << true << QStringLiteral("<b>王老师</b><img src=\"local.png\">")
                            << true << true;
}

void tst_SmallWidgets::elidedLabel()
{
    QFETCH(int, elidedWidth);
    QFETCH(bool, showTip);
    QFETCH(QString, text);
    QFETCH(bool, elided);
    QFETCH(bool, tip);

    QToolTip::hideText();
    // The tip is one window for the whole process and hideText takes effect after a short delay,
    // so a tip from the row before could still be up.
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 2000);
    ElidedTextLabel label;
    label.setElidedWidth(elidedWidth);
    label.setShowTip(showTip);
    label.setText(text);
    label.show();

    const int limit = elidedWidth > 0 ? elidedWidth : 300;
    // text() returns what is displayed, which differs from the text that was set exactly when it
    // had to be cut.
    QCOMPARE(label.text() != text, elided);
    QVERIFY(label.fontMeterics().horizontalAdvance(label.text()) <= limit);
    QCOMPARE(label.fontMeterics().height(), QFontMetrics([] {
                                                QFont f;
                                                f.setPixelSize(14);
                                                return f;
                                            }())
                                                .height());
    if (elided)
        QVERIFY(label.text().endsWith(QChar(0x2026)));
    VERIFY_LITERAL(&label, text);

    QEvent enter(QEvent::Enter);
    // Sent by hand, so the case does not depend on where the mouse pointer is. The tip must be up
    // as soon as the handler returns.
    QApplication::sendEvent(&label, &enter);
    QCOMPARE(QToolTip::isVisible(), tip);
    if (tip)
        QCOMPARE(Test::toolTipShown(QToolTip::text()), text);
    QToolTip::hideText();
}

void tst_SmallWidgets::badgeNumber_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("add");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("visible");

    // An empty text counts as 0. One digit takes 18 x 13 pixels and two digits 24 x 15, so the
    // badge must resize when it goes from 9 to 10.
    QTest::newRow("empty plus one") << "" << 1 << "1" << QSize(18, 13) << true;
    QTest::newRow("nine") << "5" << 4 << "9" << QSize(18, 13) << true;
    QTest::newRow("nine to ten") << "9" << 1 << "10" << QSize(24, 15) << true;
    QTest::newRow("ninety-nine") << "90" << 9 << "99" << QSize(24, 15) << true;
    // 95 + 10 would be 105; the badge stops at 99.
    QTest::newRow("capped at 99") << "95" << 10 << "99" << QSize(24, 15) << true;
    // At zero the badge hides, so the size is left unset here and is not compared. A result below
    // zero, such as 3 - 10, is also shown as 0.
    QTest::newRow("one to zero") << "1" << -1 << "0" << QSize() << false;
    QTest::newRow("below zero") << "3" << -10 << "0" << QSize() << false;
}

void tst_SmallWidgets::badgeNumber()
{
    QFETCH(QString, start);
    QFETCH(int, add);
    QFETCH(QString, shown);
    QFETCH(QSize, size);
    QFETCH(bool, visible);

    QWidget parent;
    auto *badge = new RoundCornerMark(6, 6, &parent);
    parent.show();
    badge->setText(start);
    badge->incrNumber(add);
    QCOMPARE(badge->text(), shown);
    QCOMPARE(badge->isVisible(), visible);
    if (visible)
        QCOMPARE(badge->size(), size);
    QCOMPARE(badge->objectName(), QStringLiteral("RoundCornerMark"));
    QCOMPARE(badge->alignment(), Qt::AlignCenter);
}

void tst_SmallWidgets::badgeKeys()
{
    QWidget parent;
    parent.resize(100, 80);
    auto *badge = new RoundCornerMark(0, 0, &parent);
    // A two-digit number makes the badge 24 x 15, so inside the 100 x 80 parent its furthest
    // position is (76, 65).
    badge->incrNumber(12);
    badge->move(10, 50);
    parent.show();

    struct Step
    {
        Qt::Key key;
        QPoint after;
    };
    // Each arrow moves the badge 20 pixels and stops at the parent's edge: left from 10 gives 0,
    // not -10; down from 50 gives 65, not 70; right from 60 gives 76, not 80. Return goes back to
    // where the badge stood before the first arrow.
    const Step steps[] = {
        {Qt::Key_Left, {0, 50}},   {Qt::Key_Up, {0, 30}},     {Qt::Key_Right, {20, 30}},
        {Qt::Key_Down, {20, 50}},  {Qt::Key_Down, {20, 65}},  {Qt::Key_Right, {40, 65}},
        {Qt::Key_Right, {60, 65}}, {Qt::Key_Right, {76, 65}}, {Qt::Key_Return, {10, 50}},
    };
    for (const Step &step : steps) {
        // A release with no press before it: the badge acts on the release.
        QTest::keyRelease(badge, step.key);
        QCOMPARE(badge->pos(), step.after);
    }
    // The next key saves the position again.
    QTest::keyRelease(badge, Qt::Key_Up);
    QTest::keyRelease(badge, Qt::Key_Return);
    QCOMPARE(badge->pos(), QPoint(10, 50));

    // The ellipse is painted in the badge colour, the corners stay clear.
    badge->setColor(QColor(0, 200, 0));
    const QImage shot = badge->grab().toImage();
    // Row 1 at half width is just inside the top of the ellipse, above the digits, so it must have
    // the badge's exact green.
    QCOMPARE(shot.pixelColor(badge->width() / 2, 1).green(), 200);
    QVERIFY(shot.pixelColor(0, 0) != QColor(0, 200, 0));
}

void tst_SmallWidgets::segmentedBar_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("barLength");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("backBar");
    QTest::addColumn<int>("filled");
    QTest::addColumn<int>("back");

    // A segment and its gap take 6 + 4 = 10 pixels, so 100 pixels hold 10 segments. A value of 55
    // out of 100 fills 5.5 of them, rounded down to 5, and the back bar has the other 5.
    QTest::newRow("100 px, half") << QSize(100, 10) << 0 << 6 << 4 << 0 << 100 << 55 << true << 5
                                  << 5;
    QTest::newRow("right to left")
        << QSize(100, 10) << 1 << 6 << 4 << 0 << 100 << 30 << true << 3 << 7;
    // The length is now the height: 50 pixels at 3 + 3 each hold 8 whole segments, and half of
    // them are filled.
    QTest::newRow("level from bottom")
        << QSize(10, 50) << 2 << 3 << 3 << 0 << 100 << 50 << true << 4 << 4;
    QTest::newRow("top down") << QSize(10, 50) << 3 << 3 << 3 << 0 << 100 << 100 << true << 8 << 0;
    QTest::newRow("no back bar") << QSize(100, 10) << 0 << 6 << 4 << 0 << 100 << 55 << false << 5
                                 << 0;
    // The share is value over maximum, 55 of 100, so 5 segments. Counting from the minimum would
    // give 5 of 50 and a single segment.
    QTest::newRow("minimum not subtracted")
        << QSize(100, 10) << 0 << 6 << 4 << 50 << 100 << 55 << true << 5 << 5;
    // With minimum equal to maximum nothing is drawn, not even the back bar. The same holds for a
    // bar length of 0 and for a widget too small for one segment.
    QTest::newRow("empty range") << QSize(100, 10) << 0 << 6 << 4 << 100 << 100 << 55 << true << 0
                                 << 0;
    QTest::newRow("no bar length")
        << QSize(100, 10) << 0 << 0 << 4 << 0 << 100 << 55 << true << 0 << 0;
    QTest::newRow("too small for one")
        << QSize(4, 10) << 0 << 6 << 4 << 0 << 100 << 55 << true << 0 << 0;
    // The filled count stays within the segments there are: too high a value fills all 10, and a
    // negative one fills none and leaves 10 at the back.
    QTest::newRow("value above maximum")
        << QSize(100, 10) << 0 << 6 << 4 << 0 << 100 << 250 << true << 10 << 0;
    QTest::newRow("negative value")
        << QSize(100, 10) << 0 << 6 << 4 << 0 << 100 << -20 << true << 0 << 10;
    // The range is valid, but a maximum of 0 cannot serve as a divisor. The expected result is no
    // filled segment and a full back bar.
    QTest::newRow("maximum zero") << QSize(100, 10) << 0 << 6 << 4 << -10 << 0 << -5 << true << 0
                                  << 10;
}

void tst_SmallWidgets::segmentedBar()
{
    QFETCH(QSize, size);
    QFETCH(int, direction);
    QFETCH(int, barLength);
    QFETCH(int, gap);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, backBar);
    QFETCH(int, filled);
    QFETCH(int, back);

    CustomProgressBar bar;
    // Makes everything the bar does not paint plain white, so the gaps can be told from the
    // segments.
    bar.setAutoFillBackground(true);
    bar.setPalette(QPalette(Qt::white));
    bar.resize(size);
    bar.SetRange(minimum, maximum);
    bar.SetBarLength(barLength);
    bar.SetBarInterVal(gap);
    bar.SetDisplayBackBar(backBar);
    bar.SetDirection(CustomProgressBar::Direction(direction));
    bar.SetValue(value);
    const QImage shot = bar.grab().toImage();

    // Walk from the edge the bar fills from.
    const int w = size.width();
    const int h = size.height();
    // Both arrays are indexed by the direction: 0 runs from the left, 1 from the right, 2 from the
    // bottom, 3 from the top. The walk follows the middle line and starts on the last pixel, w - 1
    // or h - 1, where it comes from the far side.
    const QPoint starts[] = {{0, h / 2}, {w - 1, h / 2}, {w / 2, h - 1}, {w / 2, 0}};
    const QPoint steps[] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    const QColor blue(0x33, 0x81, 0xFF), grey(0xD8, 0xD8, 0xD8), white(Qt::white);
    QList<QColor> want;
    // Each segment is followed by a white gap, so 2 filled and 1 back would read blue, white,
    // blue, white, grey, white.
    for (int i = 0; i < filled; ++i)
        want << blue << white;
    for (int i = 0; i < back; ++i)
        want << grey << white;
    // What follows the last segment is background, however wide.
    auto withoutTrailingWhite = [&white](QList<QColor> colours) {
        // Applied to both lists, so it makes no difference whether the last segment is followed by
        // a gap or ends at the widget's edge. A bar with no segments becomes an empty list on both
        // sides.
        while (!colours.isEmpty() && colours.last() == white)
            colours.removeLast();
        return colours;
    };
    QCOMPARE(withoutTrailingWhite(colourRuns(shot, starts[direction], steps[direction])),
             withoutTrailingWhite(want));
}

void tst_SmallWidgets::animatedBar()
{
    AnimatedProgressBar bar;
    QVERIFY(!bar.isTextVisible());
    bar.setValue(80);
    // The new value is not taken at once; the bar moves towards it as the event loop runs.
    QVERIFY(bar.value() < 80);
    QTRY_COMPARE_WITH_TIMEOUT(bar.value(), 80, 2000);

    // Retargeted while running, the bar runs on to the new value.
    QElapsedTimer clock;
    clock.start();
    bar.setValue(20);
    QTest::qWait(100);
    // Strictly between start and target shows that the animation is under way, so the next
    // setValue really interrupts it.
    QVERIFY(bar.value() < 80 && bar.value() > 20);
    bar.setValue(40);
    QTRY_COMPARE_WITH_TIMEOUT(bar.value(), 40, 2000);
    // Covers both moves and the 100 ms wait, so retargeting must not leave the bar crawling or
    // waiting for a long first run to end.
    QVERIFY(clock.elapsed() < 1000);
}

void tst_SmallWidgets::checkableButton_data()
{
    QTest::addColumn<bool>("autoCheck");
    QTest::newRow("auto") << true;
    QTest::newRow("owner decides") << false;
}

void tst_SmallWidgets::checkableButton()
{
    QFETCH(bool, autoCheck);
    CustomCheckableBtn btn;
    btn.resize(40, 20);
    btn.SetAutoCheck(autoCheck);
    QVERIFY(btn.isCheckable());
    QSignalSpy clicked(&btn, &QPushButton::clicked);
    QTest::mouseClick(&btn, Qt::LeftButton);
    // The click is reported in both rows. With automatic checking off the button stays unchecked,
    // though still checkable, until its owner sets the state.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(btn.isChecked(), autoCheck);
}

int main(int argc, char **argv)
{
    // The client's own application object: labels and tips as the program shows them.
    LS::CustomQApplication app(argc, argv);
    // Records where this source file is, which Qt Test uses to find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    tst_SmallWidgets test;
    // The result counts the failed cases and becomes the exit code, so 0 means that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_smallwidgets.moc"
