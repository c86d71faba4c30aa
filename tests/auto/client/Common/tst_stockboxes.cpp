/*
 * Exercises the message, input and text boxes, the title bar and the toast as a user meets them: a
 * widget is shown, clicked or typed into, then judged by its geometry, texts, callbacks or
 * signals, and by whether it still exists. A fresh 800x600 parent window is made before each test
 * run and deleted after it, so a box left open by one data row cannot be found by the next. Boxes
 * opened through static calls are looked up by type below that window, and their parts by object
 * name. The data functions fill the rows which the matching test functions fetch by column name.
 */
#include "Common/CommonTitleBar.h"
#include "Common/CustomInputDlg.h"
#include "Common/CustomMsgBox.h"
#include "Common/CustomTextDlg.h"
#include "Common/ToastWidget.h"
#include "PlainTextSupport.h"
#include "SkinTestSupport.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace LS;

namespace {

// Searches the whole subtree, not only direct children, and returns null when no T has that name.
// Many callers dereference the result at once, so a renamed object crashes the test instead of
// failing a check.
template<typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// How Chinese text arrives: committed by the input method.
void typeThroughInputMethod(QWidget *edit, const QString &text)
{
    // sendEvent delivers before it returns, so the event can live on the stack and the text is in
    // the field for the caller's next line. No key events are involved, unlike with keyClicks.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

// The mask is looked up below the window, not below the box. The result is null once the mask is
// deleted, which messageBoxAnswers uses as its last check.
QFrame *maskOf(QWidget *parent)
{
    return child<QFrame>(parent, "MaskLayerFrame");
}

} // namespace

// Qt Test runs the private slots in order of declaration, calls a slot ending in _data first to
// collect rows, and wraps each row in init and cleanup.
class tst_StockBoxes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void messageBoxCustomTexts();
    void inputDialogConfirmState();
    void inputDialogAnswers_data();
    void inputDialogAnswers();
    void inputDialogLabels();
    void toastPlacement_data();
    void toastPlacement();
    void toastKeptWhenNotDeleting();
    void toastWithoutParent();
    void titleCentred();
    void boxTextsArePlainText();
    void textDialog();

private:
    // Owned by the fixture and parent of the boxes, so it must outlive a box built on a test's
    // stack.
    QWidget *m_window = nullptr;
};

void tst_StockBoxes::initTestCase()
{
    // The skin has to be in place before widgets are measured: toastPlacement depends on its
    // 12-pixel font.
    Test::applySkin();
}

void tst_StockBoxes::init()
{
    m_window = new QWidget;
    m_window->resize(800, 600);
    m_window->show();
    // Qt reports a child widget as visible only while its parents are, so the window must be up
    // before a test asks for the mask's visibility.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_StockBoxes::cleanup()
{
    // Takes along boxes still open, such as the one the "escape does nothing" row leaves behind.
    delete m_window;
    m_window = nullptr;
}

void tst_StockBoxes::messageBoxButtons_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("confirmShown");
    QTest::addColumn<bool>("cancelShown");

    // Flags 1 gives the confirm button alone and 3 gives both.
    QTest::newRow("confirm only") << 1 << true << false;
    QTest::newRow("both") << 3 << true << true;
}

void tst_StockBoxes::messageBoxButtons()
{
    QFETCH(int, flags);
    QFETCH(bool, confirmShown);
    QFETCH(bool, cancelShown);

    // The call returns while the box is still open, without waiting for an answer. The empty
    // braces leave out both callbacks.
    CustomMsgBox::InformationWithShow(m_window, QStringLiteral("标题"), QStringLiteral("内容"), {},
                                      {}, flags);
    auto *box = m_window->findChild<CustomMsgBox *>();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->objectName(), QStringLiteral("CustomMsgBox"));
    QCOMPARE(box->size(), QSize(430, 210));
    // Both buttons exist in both rows; the unwanted one is hidden, not missing, so its text can
    // still be checked.
    auto *confirm = child<QPushButton>(box, "CommonBtn1");
    auto *cancel = child<QPushButton>(box, "CommonBtn2");
    QCOMPARE(confirm->isVisible(), confirmShown);
    QCOMPARE(cancel->isVisible(), cancelShown);
    QCOMPARE(confirm->text(), QStringLiteral("确定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QCOMPARE(confirm->size(), QSize(98, 28));
    QVERIFY(confirm->isDefault());
    QCOMPARE(child<QLabel>(box, "CustomMsgBoxContentLabel")->text(), QStringLiteral("内容"));

    // The row is centred in the box: alone, or together with the 30-pixel gap.
    const int left = confirm->mapTo(box, QPoint(0, 0)).x();
    // With confirm alone, 98 pixels in a 430-pixel box run from 166 to 264, middle 215. With a
    // cancel button of equal width the row is 98 + 30 + 98 = 226, from 102 to 328, middle 215
    // again. One pixel of slack absorbs integer halving.
    const int right =
        cancelShown ? cancel->mapTo(box, QPoint(cancel->width(), 0)).x() : left + confirm->width();
    QVERIFY(qAbs((left + right) / 2 - box->width() / 2) <= 1);
    if (cancelShown)
        QCOMPARE(cancel->mapTo(box, QPoint(0, 0)).x() - (left + confirm->width()), 30);
}

void tst_StockBoxes::messageBoxAnswers_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("key"); // 0: click the button named in `button`
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("withCancelCallback");
    // Exact call counts, so a callback that runs twice fails as well as one that doesn't run.
    QTest::addColumn<int>("confirms");
    QTest::addColumn<int>("cancels");
    QTest::addColumn<bool>("closes");

    QTest::newRow("return confirms") << 1 << int(Qt::Key_Return) << "" << true << 1 << 0 << true;
    QTest::newRow("enter confirms") << 3 << int(Qt::Key_Enter) << "" << true << 1 << 0 << true;
    // A plain QDialog closes on Escape; this row demands that the box stays open and calls neither
    // callback.
    QTest::newRow("escape does nothing")
        << 3 << int(Qt::Key_Escape) << "" << true << 0 << 0 << false;
    QTest::newRow("space does nothing") << 3 << int(Qt::Key_Space) << "" << true << 0 << 0 << false;
    QTest::newRow("confirm click") << 3 << 0 << "CommonBtn1" << true << 1 << 0 << true;
    QTest::newRow("cancel click") << 3 << 0 << "CommonBtn2" << true << 0 << 1 << true;
    // Calling an empty std::function throws, so the box has to close here without invoking it.
    QTest::newRow("cancel without callback") << 3 << 0 << "CommonBtn2" << false << 0 << 0 << true;
}

void tst_StockBoxes::messageBoxAnswers()
{
    QFETCH(int, flags);
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(bool, withCancelCallback);
    QFETCH(int, confirms);
    QFETCH(int, cancels);
    QFETCH(bool, closes);

    int confirmed = 0;
    int cancelled = 0;
    // Starts as true so that only a callback which really saw the mask hidden can make it false.
    bool maskShownDuringCallback = true;
    // Captured by reference and filled in after the box is open, but before the click or key that
    // runs the callback. Answering earlier would dereference null.
    QFrame *mask = nullptr;
    std::function<void()> onCancel;
    if (withCancelCallback)
        onCancel = [&] { ++cancelled; };
    CustomMsgBox::InformationWithShow(
        m_window, QStringLiteral("提示"), QStringLiteral("确定要离开教室吗？"),
        [&] {
            ++confirmed;
            maskShownDuringCallback = mask->isVisible();
        },
        onCancel, flags);
    // The box deletes itself after an answer; the QPointer turns null then, where a raw pointer
    // would dangle.
    QPointer<CustomMsgBox> box = m_window->findChild<CustomMsgBox *>();
    QVERIFY(box);
    mask = maskOf(m_window);
    QVERIFY(mask);
    QVERIFY(mask->isVisible());
    // The mask covers the window's whole client area, here 0,0 to 800x600.
    QCOMPARE(mask->geometry(), m_window->rect());

    if (key)
        QTest::keyClick(box.data(), Qt::Key(key));
    else
        QTest::mouseClick(child<QPushButton>(box, button.toLatin1().constData()), Qt::LeftButton);

    QCOMPARE(confirmed, confirms);
    QCOMPARE(cancelled, cancels);
    // Rows without an answer end here, with box and mask still up; cleanup removes them.
    if (!closes) {
        QVERIFY(box && box->isVisible());
        QVERIFY(mask->isVisible());
        return;
    }
    // The box hides before its callback runs and then deletes itself, mask included.
    if (confirms)
        QVERIFY(!maskShownDuringCallback);
    // The deletion may come later than the click, so this keeps processing events until the
    // pointer is null or two seconds pass.
    QTRY_VERIFY_WITH_TIMEOUT(!box, 2000);
    QVERIFY(!maskOf(m_window));
}

void tst_StockBoxes::messageBoxCustomTexts()
{
    // Lives on the stack although it has a parent: it is destroyed at the end of the function,
    // before cleanup deletes the window, so it is not deleted twice. The button texts are set
    // without showing the box.
    CustomMsgBox box(m_window, QStringLiteral("t"), 3, QStringLiteral("进入"),
                     QStringLiteral("稍后"));
    QCOMPARE(child<QPushButton>(&box, "CommonBtn1")->text(), QStringLiteral("进入"));
    QCOMPARE(child<QPushButton>(&box, "CommonBtn2")->text(), QStringLiteral("稍后"));
}

void tst_StockBoxes::inputDialogConfirmState()
{
    CustomInputDlg dlg(m_window);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto *edit = child<QLineEdit>(&dlg, "CommonEdit");
    auto *confirm = child<QPushButton>(&dlg, "CommonBtn1");
    QVERIFY(edit && confirm);
    QCOMPARE(edit->size(), QSize(200, 26));
    QCOMPARE(edit->maxLength(), 100);
    // Offscreen keeps the parent the active window; the field is the box's focus.
    QCOMPARE(dlg.focusWidget(), edit);
    QVERIFY(!confirm->isEnabled());

    // Removing one of two characters leaves "a", which still allows confirming; only the second
    // Backspace empties the field and disables the button.
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QVERIFY(confirm->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(confirm->isEnabled());
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!confirm->isEnabled());
}

void tst_StockBoxes::inputDialogAnswers_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("oks");
    QTest::addColumn<int>("cancels");

    QTest::newRow("confirm") << "CommonBtn1" << 1 << 0;
    QTest::newRow("cancel") << "CommonBtn2" << 0 << 1;
    // Closing by the title bar button counts as cancelling, not as a third outcome.
    QTest::newRow("close button") << "CommonWndCloseBtnMac" << 0 << 1;
}

void tst_StockBoxes::inputDialogAnswers()
{
    QFETCH(QString, widget);
    QFETCH(int, oks);
    QFETCH(int, cancels);

    CustomInputDlg dlg(m_window);
    dlg.setTitle(QStringLiteral("新建文件夹"));
    // The spies must be connected before the click, as they record only later emissions.
    QSignalSpy ok(&dlg, &CustomInputDlg::ok);
    QSignalSpy cancel(&dlg, &CustomInputDlg::cancel);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(maskOf(m_window)->isVisible());
    // Text is needed even for this simple click: an empty field keeps confirm disabled, and a
    // disabled button ignores the mouse.
    typeThroughInputMethod(child<QLineEdit>(&dlg, "CommonEdit"), QStringLiteral("课件"));

    auto *btn = child<QPushButton>(&dlg, widget.toLatin1().constData());
    QVERIFY(btn);
    btn->show(); // the close button shows only under the pointer
    QTest::mouseClick(btn, Qt::LeftButton);
    QCOMPARE(ok.count(), oks);
    QCOMPARE(cancel.count(), cancels);
    // The entered text travels as the first argument of ok. It is read only when ok was emitted,
    // because at(0) on an empty spy asserts.
    if (oks)
        QCOMPARE(ok.at(0).at(0).toString(), QStringLiteral("课件"));
    QVERIFY(!dlg.isVisible());
    // Unlike the answered message box, whose mask is gone, this dialog's mask is hidden and can
    // still be found.
    QVERIFY(!maskOf(m_window)->isVisible());
}

void tst_StockBoxes::inputDialogLabels()
{
    CustomInputDlg dlg(m_window);
    auto *title = child<QLabel>(&dlg, "CustomInputContentLabel");
    auto *tip = child<QLabel>(&dlg, "CustomInputContentTip");
    dlg.show();
    QVERIFY(!title->isVisible());
    QVERIFY(!tip->isVisible());
    // Both labels start hidden because they are empty. Setting a text on the open dialog shows its
    // label at once, and an empty title hides it again.
    dlg.setContentTitle(QStringLiteral("名称"));
    dlg.setContentTip(QStringLiteral("不超过10个字"));
    QVERIFY(title->isVisible());
    QVERIFY(tip->isVisible());
    dlg.setContentTitle(QString());
    QVERIFY(!title->isVisible());

    // Typing past the limit drops the surplus: "abcdef" leaves "abc".
    dlg.setMaxLength(3);
    auto *edit = child<QLineEdit>(&dlg, "CommonEdit");
    QTest::keyClicks(edit, QStringLiteral("abcdef"));
    QCOMPARE(edit->text(), QStringLiteral("abc"));
}

void tst_StockBoxes::toastPlacement_data()
{
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<QString>("text");

    QTest::newRow("short text") << QSize(400, 300) << QStringLiteral("网络异常");
    QTest::newRow("wider than parent")
        << QSize(60, 300) << QStringLiteral("当前网络不稳定，正在重新连接");
    // Centring gives (20 - 37) / 2, a negative offset, so the toast must stay at y 0; in a parent
    // 300 high it sits at 131.
    QTest::newRow("parent lower than toast") << QSize(400, 20) << QStringLiteral("已保存");
    // Names in join notices and service messages are their characters, never markup.
    QTest::newRow("markup") << QSize(400, 300) << QStringLiteral("<b>小明</b>{picture} 进入了课堂");
}

void tst_StockBoxes::toastPlacement()
{
    QFETCH(QSize, parentSize);
    QFETCH(QString, text);
    const Test::PictureProbe picture;
    QVERIFY(picture.isValid());
    text.replace(QLatin1String("{picture}"), picture.markup());

    // A parent of its own, since the rows vary its size; it is destroyed on return.
    QWidget parent;
    parent.resize(parentSize);
    parent.show();
    ToastWidget::Display(&parent, text, 300);
    QPointer<ToastWidget> toast = parent.findChild<ToastWidget *>();
    QVERIFY(toast);
    QVERIFY(toast->isVisible());
    auto *label = child<QLabel>(toast, "ToastWidgetLabel");
    VERIFY_LITERAL(label, text);
    QCOMPARE(toast->size(), QSize(label->sizeHint().width() + 20, 37));
    // Four characters must give more than 20 + 24 = 44 pixels; a missing or tiny font would fall
    // short.
    QVERIFY(toast->width() > 20 + text.size() * 6); // the 12-pixel skin font is in use
    QCOMPARE(toast->pos(), QPoint(qMax(0, (parentSize.width() - toast->width()) / 2),
                                  qMax(0, (parentSize.height() - 37) / 2)));

    // Halfway through its 300 milliseconds the toast must still be up; after that it has to delete
    // itself, not merely hide.
    QTest::qWait(150);
    QVERIFY(toast && toast->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!toast, 2000);
    QVERIFY(!picture.opened());
}

void tst_StockBoxes::toastKeptWhenNotDeleting()
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    // With the last argument false the toast only hides when its time is up, so it can be a stack
    // object and be used again. Constructing it does not show it.
    ToastWidget toast(&parent, QStringLiteral("提示"), 100, false);
    QVERIFY(!toast.isVisible());
    toast.show();
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 2000);
    QCOMPARE(toast.parentWidget(), &parent);

    // A new text changes the width, but the toast keeps its position and is not centred anew.
    const QPoint placed = toast.pos();
    toast.SetText(QStringLiteral("一段更长的提示文字"));
    QCOMPARE(toast.width(), child<QLabel>(&toast, "ToastWidgetLabel")->sizeHint().width() + 20);
    QCOMPARE(toast.pos(), placed);
}

void tst_StockBoxes::toastWithoutParent()
{
    // Must come before the call that warns. It also makes the test fail if the warning is not
    // issued.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("Toast without a parent")));
    ToastWidget::Display(nullptr, QStringLiteral("x"), 100);
    // A toast made without a parent would be a top-level widget, so this is where one would turn
    // up.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ToastWidget *>(w));
}

void tst_StockBoxes::titleCentred()
{
    CommonTitleBar bar;
    QCOMPARE(bar.objectName(), QStringLiteral("CommonTitleBar"));
    bar.resize(300, 36);
    bar.show();
    QCOMPARE(bar.height(), 36);
    auto *label = child<QLabel>(&bar, "CommonTitleBarLabel");
    // A short and a longer title show that the label is resized and centred for each: the middle
    // of a 300x36 bar is 150,18.
    for (const QString &title : {QStringLiteral("提示"), QStringLiteral("一个更长一些的标题")}) {
        bar.SetTitle(title);
        QCOMPARE(label->size(), label->sizeHint());
        QCOMPARE(label->pos(), QPoint(150 - label->width() / 2, 18 - label->height() / 2));
    }
    // Resizing alone, with no new title, has to move the label to the new middle at 250.
    bar.resize(500, 36);
    QCOMPARE(label->x(), 250 - label->width() / 2);
}

// Boxes show course names and service replies in their titles and texts, measured before the
// box is first shown: both come out as they are, and nothing their markup names is loaded.
void tst_StockBoxes::boxTextsArePlainText()
{
    const Test::PictureProbe picture;
    QVERIFY(picture.isValid());
    const QString title = picture.markup() + QStringLiteral("第一课");
    const QString text = QStringLiteral("<b>小明</b>") + picture.markup();
    CustomMsgBox::InformationWithShow(m_window, title, text, {}, {}, CustomMsgBox::ConfirmBtn);
    auto *box = m_window->findChild<CustomMsgBox *>();
    QVERIFY(box);
    VERIFY_LITERAL(child<QLabel>(box, "CommonTitleBarLabel"), title);
    VERIFY_LITERAL(child<QLabel>(box, "CustomMsgBoxContentLabel"), text);
    // The message box is still open, so both share the window and are told apart by type.
    CustomTextDlg::Information(m_window, title, text, {}, {}, CustomMsgBox::ConfirmBtn);
    auto *dialog = m_window->findChild<CustomTextDlg *>();
    QVERIFY(dialog);
    VERIFY_LITERAL(child<QLabel>(dialog, "CustomTextDlgContentLabel"), text);
    QVERIFY(!picture.opened());
    box->close();
    dialog->close();
}

void tst_StockBoxes::textDialog()
{
    bool confirmed = false;
    // The marker ### in the text is shown as a line break.
    CustomTextDlg::Information(
        m_window, QStringLiteral("说明"), QStringLiteral("第一行###第二行"),
        [&] { confirmed = true; }, {}, 3);
    QPointer<CustomTextDlg> dlg = m_window->findChild<CustomTextDlg *>();
    QVERIFY(dlg);
    QCOMPARE(dlg->size(), QSize(730, 540));
    QCOMPARE(child<QLabel>(dlg, "CustomTextDlgContentLabel")->text(),
             QStringLiteral("第一行\n第二行"));

    auto *confirm = child<QPushButton>(dlg, "CommonBtn1");
    QVERIFY(!confirm->isEnabled());
    auto *radio = dlg->findChild<QRadioButton *>();
    // A radio button reacts only over its indicator and text, so the click goes near the left
    // edge; the middle of a wide one could miss. Checking it is what enables confirm.
    QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(5, radio->height() / 2));
    QVERIFY(confirm->isEnabled());
    QTest::mouseClick(confirm, Qt::LeftButton);
    QVERIFY(confirmed);
    QTRY_VERIFY_WITH_TIMEOUT(!dlg, 2000);
}

QTEST_MAIN(tst_StockBoxes)
#include "tst_stockboxes.moc"
