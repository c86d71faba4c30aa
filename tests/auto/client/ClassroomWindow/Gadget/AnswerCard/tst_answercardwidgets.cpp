// The answer card's windows as drawn and handled, without a room: the statistics'
// figures, chart and table, the teacher's setting window, the student's answering and
// result windows, the statistics window's buttons, and grabs of them under X.

#include "Base/Locale.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCard.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerChoiceWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerNavChoiceWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerOptionChoiceWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerOptionSettingWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerResultWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerSettingWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsContentWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsSummary.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsTableModel.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsTableView.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerStatisticsWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerSyncHelper.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerAnimationStacked.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerNavWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/Common/AnswerOptionBtn.h"
#include "Common/RoundCornerMark.h"
#include "Common/ToastWidget.h"
#include "CustomQApplication.h"
#include "PlainTextSupport.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QStackedBarSeries>

#include <memory>

using namespace LS;

namespace {

// Qt Test cases that build the answer card's widgets on a bare canvas, drive them through their
// buttons and the calls their owner would make, and check the texts, states and signals that come
// back. status() turns short literal lists into the state that the statistics model, summary and
// window take; the other helpers read back toasts, button texts, bar values, glyphs and geometry.
// initTestCase() loads the zh-CN texts and the style sheet once, and the Chinese literals compared
// below depend on it. init() and cleanup() then give each test row its own canvas, which owns the
// windows made on it.
constexpr qint64 kStart = 1700000000000;
// Upper limit for the polling QTRY checks, not a fixed delay: they go on as soon as the condition
// holds.
constexpr int kWaitMs = 3000;

// One participant of a made-up card. The position in answers is the question's index, so the
// second pair belongs to question 1; an empty list is a participant who is in the card but has not
// answered.
struct Answered
{
    unsigned int uid;
    QVector<QPair<QString, qint64>> answers; // answer and its time after the card's start
};

// Builds the state the statistics read. The options and results vectors run in parallel, one entry
// for each question. The flag defaults to 1, a running card; statisticsForStaff() passes 2 for an
// ended one.
AnswerCardGadgetStatus status(const QVector<QString> &options,
                              const QVector<QString> &results,
                              const QVector<Answered> &participants,
                              int flag = 1)
{
    AnswerCardGadgetStatus s;
    s.card_flag = flag;
    s.card_option = options;
    s.card_result = results;
    s.card_start_ts = kStart;
    // The service's clock stands 60 s after the start, so a window built from this opens with a
    // minute already run. statisticsButtons() overrides it to test the count.
    s.server_now_ts = kStart + 60000;
    for (const Answered &p : participants) {
        QVector<AnswerCardUserAnswer> answers;
        for (const auto &a : p.answers) {
            AnswerCardUserAnswer answer;
            answer.answer = a.first;
            answer.answer_ts = kStart + a.second;
            answers.append(answer);
        }
        // Inserted even when the list of answers is empty: such participants still count in the
        // total, which is how "7/10" can come out with three of them silent.
        s.user_answers_map.insert({p.uid, QStringLiteral("学生%1").arg(p.uid)}, answers);
    }
    return s;
}

// Looks the id up in the texts loaded by initTestCase(), so a comparison follows the locale file
// instead of repeating the wording.
QString tr(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

// Tells whether the network error notice is up in this window. The search goes through all
// descendants, and a toast that exists but is hidden does not count.
bool toastShown(const QWidget *window)
{
    const auto toasts = window->findChildren<ToastWidget *>();
    for (const ToastWidget *toast : toasts) {
        const QLabel *label = toast->findChild<QLabel *>();
        // The label is tested for null before its text is read, as a toast may have no label
        // child.
        if (toast->isVisible() && label && label->text() == tr("IDS_NET_ERROR"))
            return true;
    }
    return false;
}

// Gives the question buttons' texts in the order navButtons() has them, so one comparison checks
// number, order and wording.
QStringList navTexts(const AnswerNavWidget *nav)
{
    QStringList texts;
    for (const QPushButton *button : nav->navButtons())
        texts << button->text();
    return texts;
}

// Copies the bar set into a list, which QCOMPARE can compare and print as a whole.
QList<qreal> setValues(const QtCharts::QBarSet *set)
{
    QList<qreal> values;
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    return values;
}

// Every character of the text has a glyph in the font the widget draws with.
bool drawsAllGlyphs(const QWidget *widget, const QString &text)
{
    QTextLayout layout(text, widget->font());
    // A QTextLayout has no glyphs until it has been laid out; without these calls glyphRuns()
    // would be empty and the function would return false for every text.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs) {
        for (quint32 glyph : run.glyphIndexes()) {
            // Glyph index 0 is by convention the font's "missing glyph" box.
            if (glyph == 0)
                return false;
        }
    }
    // Text that gives no runs at all counts as not drawn, so an empty text cannot pass by having
    // nothing to check.
    return !runs.isEmpty();
}

// A label shows its whole text: the window holds it and its text fits.
void verifyShownWhole(const QLabel *label)
{
    // A failed QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // caller goes on with its next label.
    QVERIFY2(label->isVisible(), qPrintable(label->text()));
    // The label's rectangle in its window's coordinates, however deeply it is nested, so that it
    // can be compared with the window's own rect().
    const QRect inWindow(label->mapTo(label->window(), QPoint(0, 0)), label->size());
    QVERIFY2(label->window()->rect().contains(inWindow), qPrintable(label->text()));
    // Rich text is left out: horizontalAdvance() would measure the tags as if they were drawn, and
    // the label would seem too narrow.
    if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()))
        QVERIFY2(label->contentsRect().width() >=
                     label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
}

// Saves a picture of the window for a person to look at; the picture itself is not compared with
// anything. mkpath() also succeeds when the directory is already there.
void saveGrab(QWidget *window, const QString &name)
{
    QVERIFY(QDir().mkpath(QStringLiteral(LS_GRAB_DIR)));
    const QImage image = window->grab().toImage();
    // LS_GRAB_DIR has to be a string literal, since it is joined to "/" at compile time.
    QVERIFY(image.save(QStringLiteral(LS_GRAB_DIR "/") + name));
}

} // namespace

// Lets QVector<Answered> travel in a QVariant, which addColumn() and QFETCH need. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Answered)

class tst_AnswerCardWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added, with init() and cleanup() around each row.
    void summary_data();
    void summary();
    void averageTime_data();
    void averageTime();
    void chartCountsLetters();
    void tableListsAnswersOnce();
    void placeholders_data();
    void placeholders();
    void optionsFromString_data();
    void optionsFromString();
    void settingWindowQuestions();
    void settingOptionsGrowAndShrink();
    void settingPrepareAndFailure();
    void choicePagesFollowResults();
    void choiceCommitCountsWhenAccepted();
    void choiceRestore();
    void resultMarks();
    void resultAnswersArePlainText();
    void statisticsButtons();
    void statisticsStaysOnTableAcrossQuestions();
    void statisticsForStaff();
    void hiddenWindowButtonsStayHidden();
    void grabs();

private:
    // Parent of the windows under test, made anew by init(). As a QPointer it turns null once the
    // canvas is deleted.
    QPointer<QWidget> m_canvas;
};

void tst_AnswerCardWidgets::initTestCase()
{
    // Has to come before any widget is made, because the tests compare the Chinese wording of
    // labels, buttons and table headers.
    Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    QFile css(QStringLiteral(":/skin.css"));
    // If this fails, Qt Test runs none of the test functions, so the geometry checks never run
    // against unstyled widgets.
    QVERIFY(css.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(css.readAll()));
}

void tst_AnswerCardWidgets::init()
{
    // A new canvas each time means that no toast, button or window of an earlier row can be found
    // by a later one.
    m_canvas = new QWidget;
    m_canvas->resize(1200, 800);
    m_canvas->show();
}

void tst_AnswerCardWidgets::cleanup()
{
    // The windows are the canvas's children.
    delete m_canvas;
    // Objects given to deleteLater() would otherwise wait for the event loop and could live on
    // into the next test. The null receiver stands for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_AnswerCardWidgets::summary_data()
{
    QTest::addColumn<QVector<Answered>>("participants");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("rate");

    QVector<Answered> ten;
    // Participants 1 to 3 answer A, 4 to 7 answer B and 8 to 10 nothing. That makes 7 of 10
    // answered and, with A as the right answer, 3 of 10 right, or 30%.
    for (unsigned int uid = 1; uid <= 10; ++uid) {
        if (uid <= 3)
            ten.append(Answered{uid, {{QStringLiteral("A"), 5000}}});
        else if (uid <= 7)
            ten.append(Answered{uid, {{QStringLiteral("B"), 5000}}});
        else
            ten.append(Answered{uid, {}});
    }
    QTest::newRow("7 of 10 answered, 3 right") << ten << "7/10"
                                               << "30%";
    // "AB" contains the right letter A but is not equal to it, so it counts as wrong. 1 of 3 is
    // 33.3%, shown as 33%.
    QTest::newRow("1 right of 3 is truncated")
        << QVector<Answered>{{1, {{"A", 1000}}}, {2, {{"B", 1000}}}, {3, {{"AB", 1000}}}} << "3/3"
        << "33%";
    // The rate is taken over all participants, not over those who answered: 3 of 7 is 42.8%, cut
    // to 42%, where 3 of 3 answers would have given 100%.
    QTest::newRow("3 right of 7") << QVector<Answered>{{1, {{"A", 1}}}, {2, {{"A", 1}}},
                                                       {3, {{"A", 1}}}, {4, {}},
                                                       {5, {}},         {6, {}},
                                                       {7, {}}}
                                  << "3/7"
                                  << "42%";
    // With no participants there is nothing to divide by; the rate has to come out as 0%.
    QTest::newRow("nobody") << QVector<Answered>{} << "0/0"
                            << "0%";
}

void tst_AnswerCardWidgets::summary()
{
    QFETCH(QVector<Answered>, participants);
    QFETCH(QString, count);
    QFETCH(QString, rate);
    // The summary lives on the stack although the canvas is its parent. Its destructor takes it
    // off the canvas before cleanup() deletes that, so it is not deleted twice.
    AnswerStatisticsSummary summary(0, status({"ABCD"}, {"A"}, participants), m_canvas);
    QCOMPARE(summary.countText(), count);
    QCOMPARE(summary.rateText(), rate);
    // Only the empty card's average is looked at here; averageTime() covers the others.
    if (participants.isEmpty())
        QCOMPARE(summary.averageText(), QStringLiteral("00:00"));
}

void tst_AnswerCardWidgets::averageTime_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QVector<Answered>>("participants");
    QTest::addColumn<QString>("average");

    // (45 + 75) / 2 = 60 s. The wrong answer B counts for the time just as the right one does.
    QTest::newRow("45 s and 75 s")
        << 0 << QVector<Answered>{{1, {{"A", 45000}}}, {2, {{"B", 75000}}}} << "01:00";
    // As soon as somebody has answered, the shown time is at least one second, so that 00:00 stays
    // for "nobody answered".
    QTest::newRow("0.4 s shows 1 s") << 0 << QVector<Answered>{{1, {{"A", 400}}}} << "00:01";
    QTest::newRow("0 s shows 1 s") << 0 << QVector<Answered>{{1, {{"A", 0}}}} << "00:01";
    // 7200 s would be 120 minutes, which two digits cannot hold; the text stops at 99:59, that is
    // 5999 s.
    QTest::newRow("2 h stops at 99:59")
        << 0 << QVector<Answered>{{1, {{"A", 2 * 3600 * 1000}}}} << "99:59";
    // 25 h is more than a day: a value that wrapped round at 24 h would show one hour here instead
    // of the upper limit.
    QTest::newRow("a day and more stops at 99:59")
        << 0 << QVector<Answered>{{1, {{"A", qint64(25) * 3600 * 1000}}}} << "99:59";
    // The participant is there but has no answer, so the one second minimum does not apply.
    QTest::newRow("nobody answered") << 0 << QVector<Answered>{{1, {}}} << "00:00";
    // A later question is timed from the same participant's previous answer: 40 s - 10 s = 30 s.
    // Participant 2 never answered the second question and is left out; counting them with 0 s
    // would give 00:15.
    QTest::newRow("second question from the first answer")
        << 1 << QVector<Answered>{{1, {{"A", 10000}, {"B", 40000}}}, {2, {{"A", 5000}}}} << "00:30";
}

// Checks the average and, where it can, the table's time column against the same expected text, so
// the two cannot drift apart.
void tst_AnswerCardWidgets::averageTime()
{
    QFETCH(int, question);
    QFETCH(QVector<Answered>, participants);
    QFETCH(QString, average);
    const AnswerCardGadgetStatus s = status({"ABCD", "ABCD"}, {"A", "B"}, participants);
    QCOMPARE(AnswerStatisticsWidget::timeText(
                 AnswerStatisticsSummary::calculateAverageTime(question, s)),
             average);
    // The table shows each participant's own time by the same rule.
    AnswerStatisticsTableModel model;
    model.update(question, s);
    // Only with a single participant who answered is the average also that participant's own time.
    // With two the table has other values, and with no answer it has no row.
    if (participants.size() == 1 && model.rowCount() == 1)
        QCOMPARE(model.index(0, 1).data().toString(), average);
}

// Follows one state from the letter counts through the bars to the summary's texts. Each letter of
// a multiple answer is counted separately: "AC" and "A" give A 2 and C 1, "B" gives B 1.
void tst_AnswerCardWidgets::chartCountsLetters()
{
    const AnswerCardGadgetStatus s = status(
        {"ABCD"}, {"AC"}, {{1, {{"AC", 1000}}}, {2, {{"A", 1000}}}, {3, {{"B", 1000}}}, {4, {}}});
    QMap<QString, int> counts;
    AnswerStatisticsSummary::collectChartData(0, s, counts);
    // QMap keeps its keys sorted, so the values compared next stand in the order A to D. D has to
    // be there with 0 although nobody chose it, or its bar would be missing from the axis.
    QCOMPARE(counts.keys(), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(counts.values(), (QList<int>{2, 1, 1, 0}));

    AnswerStatisticsSummary summary(0, s, m_canvas);
    const auto series = summary.chart()->series();
    QCOMPARE(series.size(), 1);
    auto *bars = qobject_cast<QtCharts::QStackedBarSeries *>(series.first());
    QVERIFY(bars);
    // Two sets stacked on each other, one for each colour. The test relies on their order: the
    // other letters first, the correct ones second.
    QCOMPARE(bars->count(), 2);
    QtCharts::QBarSet *other = bars->barSets().at(0);
    QtCharts::QBarSet *correct = bars->barSets().at(1);
    // A 2 and C 1 in the correct colour; B, a wrong choice, in the other; D at 0.
    QCOMPARE(setValues(correct), (QList<qreal>{2, 0, 1, 0}));
    // Both sets have a value for every letter, with 0 where the letter belongs to the other set.
    // This keeps the bars in line with the axis categories.
    QCOMPARE(setValues(other), (QList<qreal>{0, 1, 0, 0}));
    QCOMPARE(correct->color(), QColor(33, 201, 149));
    QCOMPARE(other->color(), QColor(161, 201, 238));
    // value(0) gives null when there is no horizontal axis, so the QVERIFY below fails cleanly
    // where first() on an empty list would crash.
    auto *axis =
        qobject_cast<QtCharts::QBarCategoryAxis *>(summary.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->categories(), (QStringList{"A", "B", "C", "D"}));
    QCOMPARE(summary.countText(), QStringLiteral("3/4"));
    // Only the exact "AC" is right, and "A" alone is not: 1 of 4 participants is 25%.
    QCOMPARE(summary.rateText(), QStringLiteral("25%"));
}

// The model adds to its rows from one update() to the next. Each call below passes a whole new
// state, and the rows already listed have to survive it.
void tst_AnswerCardWidgets::tableListsAnswersOnce()
{
    AnswerStatisticsTableModel model;
    // Participant 3 is in the state without an answer and gets no row.
    model.update(0, status({"ABCD"}, {"A"}, {{7, {{"A", 3000}}}, {3, {}}}));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 3);
    // Outside a room the name is the key's.
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("学生7"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("00:03"));
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("A"));
    QCOMPARE(model.index(0, 1).data(AnswerStatisticsTableModel::kTimeRole).toString(),
             QStringLiteral("00:03"));
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("答案"));
    // Only the roles meant for showing give data; the edit role gives none.
    QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
    // Row 5 does not exist, so index() returns an invalid index and data() has to cope with it.
    QVERIFY(!model.index(5, 0).data().isValid());

    // The late participant is listed once answered, after the first; the first row keeps
    // what it showed even though the answer data changed.
    model.update(0, status({"ABCD"}, {"A"}, {{7, {{"C", 9000}}}, {3, {{"B", 4000}}}}));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("A"));
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("00:03"));
    // Participant 3 comes after 7 although the number is smaller: rows stand in the order in which
    // the answers arrived.
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("学生3"));
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("B"));
    // Participant 7 is missing from this state, yet the row stays, and participant 3 is not added
    // a second time.
    model.update(0, status({"ABCD"}, {"A"}, {{3, {{"B", 4000}}}}));
    QCOMPARE(model.rowCount(), 2);
}

void tst_AnswerCardWidgets::placeholders_data()
{
    QTest::addColumn<QVector<QString>>("results");
    QTest::addColumn<QVector<QString>>("placeholders");
    // "AC" and "BCDF" both become "AB", and "B" becomes "A". This is enough for the answering
    // window, which picks single or multiple choice from the results, as
    // choicePagesFollowResults() shows, while the right letters stay unknown.
    QTest::newRow("single or multiple, not how many")
        << QVector<QString>{"AC", "B", "BCDF"} << QVector<QString>{"AB", "A", "AB"};
    QTest::newRow("none") << QVector<QString>{} << QVector<QString>{};
}

void tst_AnswerCardWidgets::placeholders()
{
    QFETCH(QVector<QString>, results);
    QFETCH(QVector<QString>, placeholders);
    QCOMPARE(AnswerSyncHelper::placeholderResults(results), placeholders);
}

void tst_AnswerCardWidgets::optionsFromString_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("letters");
    QTest::newRow("ABCD") << "ABCD"
                          << "ABCD";
    // The string stands for a range from A to its last letter, so "AF" gives six options, not two.
    QTest::newRow("only the last letter counts") << "AF"
                                                 << "ABCDEF";
    // One letter beyond F voids the whole string; A and B are not kept.
    QTest::newRow("not a letter of the card") << "ABG" << QString();
    QTest::newRow("lower case") << "abc" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_AnswerCardWidgets::optionsFromString()
{
    QFETCH(QString, options);
    QFETCH(QString, letters);
    QString got;
    // Turns the options back into letters, so that one string comparison checks both which options
    // came and their order.
    for (AnswerOptionBtn::Option option : AnswerOptionBtn::optionsFromString(options))
        got += AnswerOptionBtn::letterOf(option);
    QCOMPARE(got, letters);
    QCOMPARE(AnswerOptionBtn::optionFromString(QStringLiteral("C")), AnswerOptionBtn::OptionC);
    // The single form takes exactly one letter; two letters give NoOption instead of the first.
    QCOMPARE(AnswerOptionBtn::optionFromString(QStringLiteral("CD")), AnswerOptionBtn::NoOption);
}

// Walks one setting window from its first question to the maximum and back by one. The steps build
// on each other: the start button is enabled only while each question has a checked option, and a
// dot marks a question that still lacks one.
void tst_AnswerCardWidgets::settingWindowQuestions()
{
    auto *setting = new AnswerSettingWidget(m_canvas);
    setting->show();
    QVERIFY(QTest::qWaitForWindowExposed(setting));
    AnswerNavWidget *nav = setting->navWidget();
    QCOMPARE(setting->pages()->count(), 1);
    QCOMPARE(setting->page(0)->optionsString(), QStringLiteral("ABCD"));
    QCOMPARE(nav->status(), AnswerNavWidget::TextMode);
    QCOMPARE(nav->label()->text(), QStringLiteral("请选择答案"));
    QVERIFY(!setting->startButton()->isEnabled());
    // Checks B, the only answer still missing, and so enables the start.
    setting->page(0)->buttons().at(1)->click();
    QVERIFY(setting->startButton()->isEnabled());

    // The added question becomes the current one, and as it has no answer yet the start is
    // disabled again.
    setting->addOne();
    QCOMPARE(navTexts(nav), (QStringList{"第1题", "第2题"}));
    QVERIFY(nav->navButtons().at(1)->isChecked());
    QCOMPARE(setting->pages()->currentIndex(), 1);
    QVERIFY(!setting->startButton()->isEnabled());
    // The new question has a dot, hidden while it is the one shown; the first has none.
    QVERIFY(nav->cornerMark(1));
    QVERIFY(!nav->cornerMark(0));
    // A check that something does not appear needs time for it to go wrong; without the wait a dot
    // shown by a later event would be missed.
    QTest::qWait(50);
    QVERIFY(!nav->cornerMark(1)->isVisible());
    nav->navButtons().at(0)->click();
    QCOMPARE(setting->pages()->currentIndex(), 0);
    QTRY_VERIFY(nav->cornerMark(1)->isVisible());
    const QRect second = nav->navButtons().at(1)->geometry();
    // The dot's corner lies 5 pixels in and 5 pixels up from the button's top right.
    // QRect::right() is left + width - 1, the last pixel inside the button.
    QCOMPARE(nav->cornerMark(1)->pos(), QPoint(second.right() - 5, second.top() - 5));
    // Answers the second question while the first is shown. The dot has to go and the start has to
    // become enabled without a change of page.
    setting->page(1)->buttons().at(0)->click();
    QVERIFY(!nav->cornerMark(1));
    QVERIFY(setting->startButton()->isEnabled());

    // Two questions and three more make five, the maximum, where the add button is turned off.
    for (int i = 0; i < 3; ++i)
        setting->addOne();
    QCOMPARE(setting->pages()->count(), AnswerSettingWidget::kMaxQuestions);
    QVERIFY(!setting->addButton()->isEnabled());
    QCOMPARE(nav->navButtons().size(), 5);
    // The last question goes with its button; the add button comes back.
    nav->removeOneNavBtn();
    QCOMPARE(setting->pages()->count(), 4);
    QCOMPARE(nav->navButtons().size(), 4);
    QVERIFY(setting->addButton()->isEnabled());
    QVERIFY(nav->navButtons().last()->isChecked());
    QCOMPARE(setting->pages()->currentIndex(), 3);
}

void tst_AnswerCardWidgets::settingOptionsGrowAndShrink()
{
    AnswerOptionSettingWidget options(m_canvas);
    options.addDefaultOptions();
    // Made after the default options, so that only signals from the steps below are recorded.
    QSignalSpy committable(&options, &AnswerOptionWidget::commitableChanged);
    // ABCD and two more give ABCDEF. F is the last letter a card can have, so the add button hides
    // itself.
    options.addOneButton()->click();
    options.addOneButton()->click();
    QCOMPARE(options.optionsString(), QStringLiteral("ABCDEF"));
    // isHidden() is asked and not isVisible(): the options widget itself is never shown here, so
    // isVisible() would be false in either case.
    QVERIFY(options.addOneButton()->isHidden());
    // Calls past the hidden button; a seventh option has to be refused.
    options.addNextOption();
    QCOMPARE(options.lastOption(), 6);

    options.buttons().at(0)->click();
    // takeLast() reads the newest signal and removes it, so the check after the removals looks at
    // a different one.
    QCOMPARE(committable.takeLast().at(0).toBool(), true);
    // Six calls on six options: four of them remove F, E, D and C, and the last two do nothing
    // because two options are the minimum.
    for (int i = 0; i < 6; ++i)
        options.removeOneOption();
    QCOMPARE(options.optionsString(), QStringLiteral("AB"));
    QVERIFY(!options.addOneButton()->isHidden());
    QCOMPARE(committable.takeLast().at(0).toBool(), false);
    // Two options stay: no remove button over the last one.
    options.showCloseBtn();
    QVERIFY(options.closeButton()->isHidden());
    // The check on A survives the removal of the others.
    QCOMPARE(options.resultsString(), QStringLiteral("A"));
}

// Covers the start of a card from both sides: what is sent, the lock while the reply is awaited,
// and the way back after a failure, when the user has to be able to try again without setting
// everything anew.
void tst_AnswerCardWidgets::settingPrepareAndFailure()
{
    auto *setting = new AnswerSettingWidget(m_canvas);
    setting->show();
    QSignalSpy prepared(setting, &AnswerSettingWidget::prepareAnswer);
    // Options 0 and 2 of the first question are A and C, the "AC" expected below. The second
    // question ends with B alone.
    setting->page(0)->buttons().at(0)->click();
    setting->page(0)->buttons().at(2)->click();
    setting->addOne();
    setting->page(1)->buttons().at(1)->click();
    // Unchecking the only checked option of a question disables the start again.
    setting->page(1)->buttons().at(1)->click();
    QVERIFY(!setting->startButton()->isEnabled());
    setting->page(1)->buttons().at(1)->click();
    QVERIFY(setting->startButton()->isEnabled());

    setting->startButton()->click();
    QCOMPARE(prepared.size(), 1);
    // The signal's argument comes out of the spy as a QVariant. Its two lists run in parallel:
    // question 0 has options "ABCD" and result "AC".
    const auto data = prepared.first().at(0).value<AnswerCard::PrepareData>();
    QCOMPARE(data.options, (QVector<QString>{"ABCD", "ABCD"}));
    QCOMPARE(data.results, (QVector<QString>{"AC", "B"}));
    QVERIFY(!setting->startButton()->isEnabled());
    QVERIFY(!setting->addButton()->isEnabled());
    // While the service answers, what was sent cannot change or be sent twice.
    setting->page(1)->buttons().at(3)->click();
    QVERIFY(!setting->startButton()->isEnabled());
    QCOMPARE(setting->page(1)->resultsString(), QStringLiteral("B"));

    setting->onPrepareFailed();
    QVERIFY(toastShown(setting));
    QVERIFY(setting->startButton()->isEnabled());
    QVERIFY(setting->addButton()->isEnabled());

    // With five questions the add button stays off after a failure.
    for (int i = 0; i < 3; ++i) {
        setting->addOne();
        // Every added question needs a checked option. Otherwise the start button would stay
        // disabled, the click below would do nothing, and the failure would be tested without a
        // request.
        setting->page(setting->pages()->count() - 1)->buttons().at(0)->click();
    }
    setting->startButton()->click();
    setting->onPrepareFailed();
    QVERIFY(setting->startButton()->isEnabled());
    QVERIFY(!setting->addButton()->isEnabled());
}

void tst_AnswerCardWidgets::choicePagesFollowResults()
{
    // The first list has the options of each page and the second its result. A result of one
    // letter makes a single choice page, one of two letters a multiple choice page.
    auto *choice = new AnswerChoiceWidget(
        {{"ABCD", "ABC", "ABCDEF", "AB", "ABCD"}, {"A", "A", "AB", "A", "AB"}}, m_canvas);
    choice->show();
    QCOMPARE(choice->page(0)->type(), AnswerOptionChoiceWidget::SingleChoice);
    QCOMPARE(choice->page(2)->type(), AnswerOptionChoiceWidget::MultipleChoice);
    QCOMPARE(choice->page(1)->optionsString(), QStringLiteral("ABC"));
    QCOMPARE(choice->page(2)->optionsString(), QStringLiteral("ABCDEF"));
    QVERIFY(!choice->commitButton()->isEnabled());

    // Single choice: a second option replaces the first; multiple choice keeps both.
    choice->page(0)->buttons().at(0)->click();
    choice->page(0)->buttons().at(1)->click();
    QCOMPARE(choice->page(0)->resultsString(), QStringLiteral("B"));
    // Page 2 is not the one shown, but a click() on its buttons works all the same, as pages keep
    // their own choice.
    choice->page(2)->buttons().at(0)->click();
    choice->page(2)->buttons().at(2)->click();
    QCOMPARE(choice->page(2)->resultsString(), QStringLiteral("AC"));

    AnswerNavChoiceWidget nav(m_canvas);
    // The arguments are multiple choice or not, the question's number from 1, and the total; the
    // numbers appear as Chinese numerals.
    nav.setChoiceText(true, 3, 5);
    QCOMPARE(nav.label()->text(), QStringLiteral("<font color=\"#4BB8FF\">第三题(多选)</font>"
                                                 "请选择答案     共五题"));
    // Six is more than a card's five questions: the numeral's place is left empty and the rest of
    // the text stays.
    nav.setChoiceText(false, 6, 6);
    QCOMPARE(nav.label()->text(), QStringLiteral("<font color=\"#4BB8FF\">第题(单选)</font>"
                                                 "请选择答案     共题"));
}

// Follows the answers through commit, refusal and acceptance. A click on commit only sends; the
// answer is stored and the next question shown in onCommitAccepted(), so a refused answer is
// neither lost nor counted.
void tst_AnswerCardWidgets::choiceCommitCountsWhenAccepted()
{
    auto *choice = new AnswerChoiceWidget({{"ABCD", "ABCD"}, {"AB", "A"}}, m_canvas);
    choice->show();
    QSignalSpy committed(choice, &AnswerChoiceWidget::answerCommit);
    QVERIFY(choice->navWidget()->label()->text().contains(QStringLiteral("第一题(多选)")));
    // A and D make the multiple answer "AD", sent as one string.
    choice->page(0)->buttons().at(0)->click();
    choice->page(0)->buttons().at(3)->click();
    QVERIFY(choice->commitButton()->isEnabled());
    choice->commitButton()->click();
    QCOMPARE(committed.size(), 1);
    QCOMPARE(committed.first().at(0).toString(), QStringLiteral("AD"));

    // Not counted until the service says so: still question 1, nothing to send again.
    QCOMPARE(choice->currentQuestion(), 0);
    QVERIFY(!choice->commitButton()->isEnabled());
    QVERIFY(choice->allAnswers().isEmpty());
    // B is clicked while the reply is awaited. It must not be added, or the page would show
    // something other than what was sent.
    choice->page(0)->buttons().at(1)->click();
    QVERIFY(!choice->commitButton()->isEnabled());
    QCOMPARE(choice->page(0)->resultsString(), QStringLiteral("AD"));

    // Refused: a notice, and the answer can be sent again.
    choice->onCommitFailed();
    QVERIFY(toastShown(choice));
    QVERIFY(choice->commitButton()->isEnabled());
    QCOMPARE(choice->currentQuestion(), 0);
    // Sending again needs no new choice; the same "AD" is still checked.
    choice->commitButton()->click();
    QCOMPARE(committed.size(), 2);
    choice->onCommitAccepted();
    QCOMPARE(choice->allAnswers(), QVector<QString>{"AD"});
    QCOMPARE(choice->currentQuestion(), 1);
    QVERIFY(!choice->commitButton()->isEnabled());
    QVERIFY(choice->navWidget()->label()->text().contains(QStringLiteral("第二题(单选)")));

    // The last question stays until the owner closes the window.
    choice->page(1)->buttons().at(2)->click();
    choice->commitButton()->click();
    choice->onCommitAccepted();
    QCOMPARE(choice->currentQuestion(), 1);
    QVERIFY(choice->isAllAnswerCommitted());
    QCOMPARE(choice->allAnswers(), (QVector<QString>{"AD", "C"}));
    QVERIFY(choice->isVisible());
    // A stray acceptance changes nothing.
    choice->onCommitAccepted();
    QCOMPARE(choice->allAnswers().size(), 2);
}

// Rebuilds a window from the answers already given: they are stored as committed, and the window
// goes to the first question without one.
void tst_AnswerCardWidgets::choiceRestore()
{
    auto *choice = new AnswerChoiceWidget({{"ABCD", "ABCD", "ABC"}, {"AB", "A", "A"}}, m_canvas);
    choice->show();
    // Letters the page does not have are ignored.
    choice->restoreAnswerState({"BC", "DF"});
    QCOMPARE(choice->currentQuestion(), 2);
    QCOMPARE(choice->allAnswers(), (QVector<QString>{"BC", "D"}));
    QVERIFY(!choice->isAllAnswerCommitted());
    QVERIFY(choice->navWidget()->label()->text().contains(QStringLiteral("第三题")));
    QVERIFY(!choice->commitButton()->isEnabled());
}

void tst_AnswerCardWidgets::resultMarks()
{
    // The answers are compared as strings, so "CA" against "AC" gets the wrong mark although the
    // letters are the same. The third question has no answer: it shows "-" and no mark at all.
    auto *result = new AnswerResultWidget({"CA", "B"}, {"AC", "B", "D"}, m_canvas);
    result->show();
    QCOMPARE(result->headline(), QStringLiteral("答题结束"));
    QCOMPARE(result->myAnswerTexts(), (QStringList{"CA", "B", "-"}));
    QCOMPARE(result->resultTexts(), (QStringList{"AC", "B", "D"}));
    QCOMPARE(result->markOf(0), QStringLiteral("AnswerResultWidget_wrong"));
    QCOMPARE(result->markOf(1), QStringLiteral("AnswerResultWidget_right"));
    QCOMPARE(result->markOf(2), QString());
    delete result;

    auto *none = new AnswerResultWidget({}, {"A", "B"}, m_canvas);
    QCOMPARE(none->myAnswerTexts(), (QStringList{"-", "-"}));
    QCOMPARE(none->markOf(0), QString());
    delete none;

    // Waiting, then final.
    auto *waiting = new AnswerResultWidget({"A", "C"}, QVector<QString>(2), m_canvas);
    waiting->setText(tr("IDS_WAIT_FOR_RESULTS"));
    waiting->show();
    QCOMPARE(waiting->resultTexts(), (QStringList{"", ""}));
    QCOMPARE(waiting->markOf(0), QString());
    // The same window changes over: the headline becomes the final one, and the marks are worked
    // out from the answers it has kept.
    waiting->setResult({"A", "B"});
    QCOMPARE(waiting->headline(), QStringLiteral("答题结束"));
    QCOMPARE(waiting->resultTexts(), (QStringList{"A", "B"}));
    QCOMPARE(waiting->markOf(0), QStringLiteral("AnswerResultWidget_right"));
    QCOMPARE(waiting->markOf(1), QStringLiteral("AnswerResultWidget_wrong"));

    // Without any results the window still has five result places, while the list of own answers
    // holds just the one given.
    auto *empty = new AnswerResultWidget({"A"}, {}, m_canvas);
    QCOMPARE(empty->resultTexts().size(), 5);
    QCOMPARE(empty->myAnswerTexts(), QStringList{"A"});
    delete empty;
}

// The answers come from the room and the service: each shows as it is, already before the card
// is first shown (a label takes its text for markup as soon as it gets it) and when the right
// answers arrive while it is shown.
void tst_AnswerCardWidgets::resultAnswersArePlainText()
{
    // Declared before the cards, so it outlives them and can report at the end whether its picture
    // was opened.
    const Test::PictureProbe picture;
    QVERIFY(picture.isValid());
    const QString mine = picture.markup();
    const QString right = QStringLiteral("<b>C</b>");
    // Finds the answer labels by object name. The own answer comes first and the right one second,
    // which the at(0) and at(1) below rely on.
    const auto answers = [](const QWidget *card) {
        return card->findChildren<QLabel *>(QStringLiteral("AnswerResultWidget_answer"));
    };
    // The unique_ptr deletes the card even when a failed check leaves the function early. The name
    // final is allowed, since the word is special only in certain places of a class declaration.
    std::unique_ptr<AnswerResultWidget> final(new AnswerResultWidget({mine}, {right}, m_canvas));
    QCOMPARE(answers(final.get()).size(), 2);
    VERIFY_LITERAL(answers(final.get()).at(0), mine);
    VERIFY_LITERAL(answers(final.get()).at(1), right);

    std::unique_ptr<AnswerResultWidget> waiting(
        new AnswerResultWidget({mine}, QVector<QString>(1), m_canvas));
    waiting->show();
    // The second way in: here the right answer reaches a card that is already on screen, not
    // through the constructor.
    waiting->setResult({right});
    QCOMPARE(answers(waiting.get()).size(), 2);
    VERIFY_LITERAL(answers(waiting.get()).at(0), mine);
    VERIFY_LITERAL(answers(waiting.get()).at(1), right);
    // Asked last, after both cards: a label that took the answer for markup would have tried to
    // load the picture.
    QVERIFY(!picture.opened());
}

// Takes a running card through its whole life: counting, a failed and a successful end, a failed
// restart, a failed close and at last the real one. After each failure the button used has to work
// again.
void tst_AnswerCardWidgets::statisticsButtons()
{
    AnswerCardGadgetStatus s = status({"ABCD"}, {"A"}, {{1, {{"A", 2000}}}, {2, {}}});
    // 65 s after the start the clock would read 00:01:05. Waiting for 00:01:06 below proves both
    // that it starts from the service's time and that it runs.
    s.server_now_ts = kStart + 65000;
    auto *stats = new AnswerStatisticsWidget(s, m_canvas);
    stats->show();
    QSignalSpy ended(stats, &AnswerStatisticsWidget::endAnswer);
    QSignalSpy restarted(stats, &AnswerStatisticsWidget::restart);
    QSignalSpy closed(stats, &AnswerStatisticsWidget::closed);
    QCOMPARE(navTexts(stats->navWidget()), QStringList{"第1题"});
    QVERIFY(stats->endButton()->isVisible());
    QVERIFY(!stats->restartButton()->isVisible());
    QVERIFY(!stats->isClosable());
    // The running time counts on from the service's clock.
    QTRY_COMPARE_WITH_TIMEOUT(stats->timingLabel()->text(), QStringLiteral("00:01:06"), kWaitMs);
    QVERIFY(stats->timingLabel()->isVisible());

    stats->endButton()->click();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!stats->endButton()->isEnabled());
    QVERIFY(!stats->isTiming());
    // The click stopped the clock, and a failed end does not start it again. The wait of 1200 ms
    // below is longer than one second's step, so a clock still running would be noticed.
    const QString frozen = stats->timingLabel()->text();
    stats->onEndAnswerFailed();
    QVERIFY(toastShown(stats));
    QVERIFY(stats->endButton()->isEnabled());
    QTest::qWait(1200);
    QCOMPARE(stats->timingLabel()->text(), frozen);

    // The second try goes through: the end button gives way to the restart button, and only now
    // may the window be closed.
    stats->endButton()->click();
    stats->onEndAnswerFinished();
    QVERIFY(!stats->endButton()->isVisible());
    QVERIFY(stats->restartButton()->isVisible());
    QVERIFY(stats->isClosable());

    stats->restartButton()->click();
    QCOMPARE(restarted.size(), 1);
    QVERIFY(!stats->restartButton()->isEnabled());
    // One failure call serves both requests that destroy the card: here it gives the restart
    // button back, further down the right to close.
    stats->onDestroyFailed();
    QVERIFY(stats->restartButton()->isEnabled());

    // The close button asks; the window stays until the close went through.
    auto *close = stats->findChild<QPushButton *>(QStringLiteral("CommonWndCloseBtnMac"));
    QVERIFY(close);
    close->click();
    QCOMPARE(closed.size(), 1);
    QVERIFY(stats->isVisible());
    QVERIFY(!stats->isClosable());
    stats->onDestroyFailed();
    QVERIFY(stats->isClosable());
    // Turns null when the window is deleted. The check after it polls, so the deletion may also
    // happen later from the event loop.
    QPointer<AnswerStatisticsWidget> gone(stats);
    stats->onDestroyFinished();
    QTRY_VERIFY_WITH_TIMEOUT(!gone, kWaitMs);
}

void tst_AnswerCardWidgets::statisticsStaysOnTableAcrossQuestions()
{
    // Participant 1 has answered both questions, participant 2 only the first. So question 2 has
    // one table row and "1/2".
    const AnswerCardGadgetStatus s =
        status({"ABCD", "ABC"}, {"A", "C"}, {{1, {{"A", 2000}, {"C", 3000}}}, {2, {{"B", 1000}}}});
    auto *stats = new AnswerStatisticsWidget(s, m_canvas);
    stats->show();
    QCOMPARE(navTexts(stats->navWidget()), (QStringList{"第1题", "第2题"}));
    QVERIFY(stats->navWidget()->navButtons().at(0)->isChecked());
    stats->page(0)->summary()->detailButton()->click();
    QCOMPARE(stats->page(0)->currentIndex(), int(AnswerStatisticsContentWidget::TablePage));
    stats->navWidget()->navButtons().at(1)->click();
    QCOMPARE(stats->currentQuestion(), 1);
    // The table was opened on question 1 only; changing the question has to carry that choice over
    // to the other page.
    QCOMPARE(stats->page(1)->currentIndex(), int(AnswerStatisticsContentWidget::TablePage));
    QCOMPARE(stats->page(1)->table()->model()->rowCount(), 1);
    QCOMPARE(stats->page(1)->summary()->countText(), QStringLiteral("1/2"));
    stats->page(1)->backButton()->click();
    QCOMPARE(stats->page(1)->currentIndex(), int(AnswerStatisticsContentWidget::SummaryPage));

    // A new state refreshes the page shown.
    stats->onStatusUpdated(
        status({"ABCD", "ABC"}, {"A", "C"},
               {{1, {{"A", 2000}, {"C", 3000}}}, {2, {{"B", 1000}, {"C", 4000}}}}));
    QCOMPARE(stats->page(1)->summary()->countText(), QStringLiteral("2/2"));
    QCOMPARE(stats->page(1)->summary()->rateText(), QStringLiteral("100%"));
}

void tst_AnswerCardWidgets::statisticsForStaff()
{
    // An ended card opens ended; for staff without a single button.
    auto *stats = new AnswerStatisticsWidget(status({"ABCD"}, {"A"}, {}, 2), m_canvas);
    QVERIFY(stats->isClosable());
    // Set before show(), so the buttons are not visible even for a moment.
    stats->setOptionable(false);
    stats->show();
    QVERIFY(!stats->endButton()->isVisible());
    QVERIFY(!stats->restartButton()->isVisible());
    QVERIFY(!stats->isTiming());
    auto *close = stats->findChild<QPushButton *>(QStringLiteral("CommonWndCloseBtnMac"));
    QVERIFY(close && !close->isVisible());
    // The end normally brings out the restart and close buttons, as statisticsButtons() shows; for
    // staff it must not.
    stats->onEndAnswerFinished();
    QVERIFY(!stats->restartButton()->isVisible());
    QVERIFY(!close->isVisible());
}

void tst_AnswerCardWidgets::hiddenWindowButtonsStayHidden()
{
    auto *stats = new AnswerStatisticsWidget(status({"ABCD"}, {"A"}, {}), m_canvas);
    stats->show();
    // windowHandle() is null until the native window exists, so the event below needs a window
    // that is already exposed.
    QVERIFY(QTest::qWaitForWindowExposed(stats));
    auto *close = stats->findChild<QPushButton *>(QStringLiteral("CommonWndCloseBtnMac"));
    QVERIFY(close);
    // The pointer in the corner where window buttons show.
    QMouseEvent move(QEvent::MouseMove, QPointF(18, 12), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Sent to the native window, so the event takes the way a real pointer move takes through Qt.
    // sendEvent() does not take ownership, which is why the same event can be used twice.
    QCoreApplication::sendEvent(stats->windowHandle(), &move);
    // Leaves time for a button that wrongly reacts to the pointer to show itself before its
    // absence is checked.
    QTest::qWait(300);
    QVERIFY(!close->isVisible());

    // Once the card has ended, the close button shows there.
    stats->onEndAnswerFinished();
    QCoreApplication::sendEvent(stats->windowHandle(), &move);
    QTRY_VERIFY_WITH_TIMEOUT(close->isVisible(), kWaitMs);
}

// Fills each window with typical contents, waits until it stands still, checks that texts and
// buttons are whole, and saves it. The checks come before the pictures, so a missing font is
// reported as such.
void tst_AnswerCardWidgets::grabs()
{
    auto *setting = new AnswerSettingWidget(m_canvas);
    setting->show();
    setting->page(0)->buttons().at(0)->click();
    setting->page(0)->buttons().at(2)->click();
    setting->addOne();
    // The second question gets a fifth option, E, which the next line checks. Five buttons need a
    // second row, the case looked at below.
    setting->page(1)->addOneButton()->click();
    setting->page(1)->buttons().at(4)->click();
    // The pages slide when the question changes; the grab has to wait out the slide and a little
    // more, or it would show two pages halfway.
    QTest::qWait(AnswerAnimationStacked::kSlideMs + 200);
    QVERIFY(QTest::qWaitForWindowExposed(setting));
    QVERIFY2(drawsAllGlyphs(setting->startButton(), setting->startButton()->text()),
             "no font draws the Chinese texts");
    // Compared in the window's coordinates, so a button pushed partly over the edge by the layout
    // is noticed.
    for (const QPushButton *button : {setting->addButton(), setting->startButton()})
        QVERIFY(setting->rect().contains(QRect(button->mapTo(setting, QPoint()), button->size())));
    for (const QPushButton *button : setting->navWidget()->navButtons())
        QVERIFY(drawsAllGlyphs(button, button->text()));
    // The five buttons of the second question fit in two rows above the buttons.
    const AnswerOptionSettingWidget *page = setting->page(1);
    const QRect pageRect(page->mapTo(setting, QPoint()), page->size());
    for (const AnswerOptionBtn *button : page->buttons())
        QVERIFY(pageRect.contains(QRect(button->mapTo(setting, QPoint()), button->size())));
    saveGrab(setting, QStringLiteral("answercard-setting.png"));

    // One row of each kind: right, wrong, and a third question without an answer.
    auto *result = new AnswerResultWidget({"AC", "B"}, {"AC", "D", "B"}, m_canvas);
    result->show();
    QVERIFY(QTest::qWaitForWindowExposed(result));
    QTest::qWait(100);
    for (const QLabel *label : result->findChildren<QLabel *>()) {
        // Labels without text have nothing that could be cut off, and some may be hidden on
        // purpose.
        if (!label->text().isEmpty())
            verifyShownWhole(label);
    }
    QVERIFY(drawsAllGlyphs(result->findChild<QLabel *>(QStringLiteral("AnswerNavWidget_Label")),
                           result->headline()));
    saveGrab(result, QStringLiteral("answercard-result.png"));

    auto *choice = new AnswerChoiceWidget({{"ABCD", "ABC", "ABCD"}, {"AB", "A", "A"}}, m_canvas);
    choice->show();
    // One committed answer of three leads to the second question. C is then chosen there but not
    // sent, so the picture shows the commit button enabled.
    choice->restoreAnswerState({"AB"});
    choice->page(1)->buttons().at(2)->click();
    QTest::qWait(AnswerAnimationStacked::kSlideMs + 200);
    QVERIFY(QTest::qWaitForWindowExposed(choice));
    saveGrab(choice, QStringLiteral("answercard-choice.png"));

    // On the first question 3 of 4 have answered, one of them right, so 25%; the average is (12 +
    // 31 + 8) / 3 = 17 s.
    AnswerCardGadgetStatus s =
        status({"ABCD", "ABC"}, {"AC", "B"},
               {{1, {{"AC", 12000}}}, {2, {{"A", 31000}}}, {3, {{"B", 8000}}}, {4, {}}});
    auto *stats = new AnswerStatisticsWidget(s, m_canvas);
    stats->show();
    QVERIFY(QTest::qWaitForWindowExposed(stats));
    // The clock may appear only after the window is shown, so its label is waited for before it is
    // measured.
    QTRY_VERIFY_WITH_TIMEOUT(stats->timingLabel()->isVisible(), kWaitMs);
    verifyShownWhole(stats->timingLabel());
    saveGrab(stats, QStringLiteral("answercard-statistics.png"));
    stats->page(0)->summary()->detailButton()->click();
    QTest::qWait(AnswerAnimationStacked::kSlideMs + 200);
    saveGrab(stats, QStringLiteral("answercard-statistics-table.png"));
}

int main(int argc, char **argv)
{
    // The application object has to exist before any widget and has to outlive the test object,
    // which holds the canvas.
    CustomQApplication app(argc, argv);
    tst_AnswerCardWidgets test;
    // qExec() returns the number of failed test functions, so the process ends with 0 only when
    // nothing failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_answercardwidgets.moc"
