/*
 * Tests QmlWidget through small QML views: what it logs while loading, what QML can reach from it,
 * how a parent changes its settings, and how it handles tooltips and enter and leave events. Each
 * of these tests builds its own widget, so no state passes from one to the next. The last test
 * builds none and instead scans the QML sources under :/Qml as plain text.
 */
#include "Common/QmlWidget.h"

#include <QApplication>
#include <QDirIterator>
#include <QEnterEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>

using LS::QmlWidget;

namespace {

// Installed as an event filter, it tallies events by type before the watched object gets them. A
// type not yet seen counts as 0.
class EventCounter : public QObject
{
public:
    using QObject::QObject;
    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        ++m_counts[event->type()];
        // False lets the event travel on, so counting does not change how the watched object
        // behaves.
        return false;
    }

private:
    QHash<int, int> m_counts;
};

// QToolTip does not hand out its label, so it is looked up among the top-level widgets by Qt's
// internal class name. A hidden label can outlive its tip, hence the visibility check; null means
// no tip is on screen.
QWidget *tooltipLabel()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class tst_QmlWidget : public QObject
{
    Q_OBJECT

private slots:
    void logsLoadingAndWarnings_data();
    void logsLoadingAndWarnings();
    void givesHelperToQml();
    void embeddedAndTopLevelSettings_data();
    void embeddedAndTopLevelSettings();
    void embeddedViewIsTransparent();
    void showsAndHidesTooltips();
    void passesEnterAndLeaveToQuickWindow();
    void everyTextOfTheViewsChoosesItsFormat();
};

void tst_QmlWidget::logsLoadingAndWarnings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("plain") << "Test/TooltipView.qml"
                           << "TooltipView.qml" << QStringList() << true;
    // A leading slash must neither break loading nor show up in the logged file name.
    QTest::newRow("leading slash") << "/Test/TooltipView.qml"
                                   << "TooltipView.qml" << QStringList() << true;
    QTest::newRow("warnings") << "Test/WarningView.qml"
                              << "WarningView.qml" << QStringList{"missingFirst", "missingSecond"}
                              << true;
    QTest::newRow("missing") << "Test/Missing.qml"
                             << "Missing.qml" << QStringList() << false;
}

void tst_QmlWidget::logsLoadingAndWarnings()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QStringList, warnings);
    QFETCH(bool, loaded);

    // Expectations are registered before the widget is built, because loading happens in its
    // constructor. QtTest fails the test if an expected message never arrives, so these calls are
    // checks as well as filters.
    for (const QString &word : warnings) {
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[Qml\\] Warning '") +
                                                           QRegularExpression::escape(file) +
                                                           QStringLiteral("': .*") + word));
    }
    // The loading line is expected for the missing file too. It has to end with the duration, as
    // in "[Qml] Loading 'Missing.qml': 3ms".
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^\\[Qml\\] Loading '") +
                                                       QRegularExpression::escape(file) +
                                                       QStringLiteral("': \\d+ms$")));
    if (!loaded)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Missing.qml")));
    QmlWidget view(name, nullptr);
    QCOMPARE(view.rootObject() != nullptr, loaded);
}

void tst_QmlWidget::givesHelperToQml()
{
    QmlWidget view(QStringLiteral("Test/TooltipView.qml"), nullptr);
    QVERIFY(view.rootObject());
    // The QML root copies the helper's value into its own property; comparing it with the
    // application attribute shows that the helper was reachable from QML.
    QCOMPARE(view.rootObject()->property("softwareRendering").toBool(),
             QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL));
}

void tst_QmlWidget::embeddedAndTopLevelSettings_data()
{
    QTest::addColumn<bool>("embedded");
    QTest::newRow("embedded") << true;
    QTest::newRow("top level") << false;
}

void tst_QmlWidget::embeddedAndTopLevelSettings()
{
    QFETCH(bool, embedded);
    QWidget parent;
    QmlWidget view(QStringLiteral("Test/TooltipView.qml"), embedded ? &parent : nullptr);
    // An untouched QQuickWidget supplies Qt's defaults, so the top-level case proves that nothing
    // was changed without writing those defaults down here.
    QQuickWidget plain;
    QCOMPARE(view.testAttribute(Qt::WA_AlwaysStackOnTop), embedded);
    QCOMPARE(view.quickWindow()->color(),
             embedded ? QColor(Qt::transparent) : plain.quickWindow()->color());
    QCOMPARE(view.resizeMode(), embedded ? QQuickWidget::SizeViewToRootObject : plain.resizeMode());
    QCOMPARE(view.size(), QSize(300, 100));
}

void tst_QmlWidget::embeddedViewIsTransparent()
{
    QWidget parent;
    parent.resize(320, 120);
    parent.setAutoFillBackground(true);
    // Red behind the view makes transparency visible: wherever the QML paints nothing, the
    // parent's red has to come through.
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::red);
    parent.setPalette(palette);
    QmlWidget view(QStringLiteral("Test/TooltipView.qml"), &parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QImage image;
    // The scene may not be rendered on the first grab, so grabbing repeats until the view's green
    // pixel appears. The last grab stays in image, so the red pixel is checked in a picture known
    // to contain the QML content.
    QTRY_VERIFY_WITH_TIMEOUT(
        (image = parent.grab().toImage()).pixelColor(210, 10) == QColor(0, 255, 0), 5000);
    image.save(QDir::temp().filePath(QStringLiteral("tst_qmlwidget_embedded.png")));
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::red));
}

void tst_QmlWidget::showsAndHidesTooltips()
{
    QmlWidget view(QStringLiteral("Test/TooltipView.qml"), nullptr);
    view.move(100, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<QQuickItem *> items =
        view.rootObject()->findChildren<QQuickItem *>(QStringLiteral("_tooltip_"));
    QCOMPARE(items.size(), 2);

    // Keyed by tip text because the order of findChildren says nothing about which item is which.
    // Two items with the same text would collapse into one entry and a later lookup would give
    // null.
    QHash<QString, QQuickItem *> byText;
    for (QQuickItem *item : items)
        byText.insert(item->property("tooltip").toString(), item);

    struct Case
    {
        QString text;
        QPoint widgetPoint; // the item's top-right corner
    };
    const Case cases[] = {{QStringLiteral("first tip"), QPoint(130, 20)},
                          {QStringLiteral("second tip"), QPoint(190, 50)}};
    for (const Case &c : cases) {
        QQuickItem *item = byText.value(c.text);
        QVERIFY(item);
        // Calls the item's signal by name, so no real mouse movement is needed. The result is
        // false if the item has no such member.
        QVERIFY(QMetaObject::invokeMethod(item, "tooltipAboutToShow"));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
        QCOMPARE(QToolTip::text(), c.text);
        QWidget *label = tooltipLabel();
        QVERIFY(label);
        // The label sits a few pixels below and right of the asked point.
        const QPoint offset = label->pos() - view.mapToGlobal(c.widgetPoint);
        // For the first tip the asked point is (130, 20) in the view; a label at (132, 36) in view
        // coordinates gives the offset 2,16 and passes. The range leaves room for style and
        // platform differences.
        QVERIFY2(offset.x() >= 0 && offset.x() <= 20 && offset.y() >= 0 && offset.y() <= 24,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

        // The tip must be gone before the next round, or the wait for a visible tip would succeed
        // at once on the old one.
        QVERIFY(QMetaObject::invokeMethod(item, "tooltipAboutToHide"));
        QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), 5000);
    }
}

void tst_QmlWidget::passesEnterAndLeaveToQuickWindow()
{
    QWidget parent;
    QmlWidget view(QStringLiteral("Test/TooltipView.qml"), &parent);
    EventCounter counter;
    view.quickWindow()->installEventFilter(&counter);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    // sendEvent delivers directly, so the counts can be read without running the event loop.
    QCoreApplication::sendEvent(&view, &enter);
    QCoreApplication::sendEvent(&view, &leave);
    // At least one rather than exactly one, since Qt may deliver further events of the same type
    // to the window.
    QVERIFY(counter.count(QEvent::Enter) >= 1);
    QVERIFY(counter.count(QEvent::Leave) >= 1);
}

// The views show names and texts from the room and the service: no text item of theirs keeps
// Qt Quick's guess whether its text is markup, so each one says which format it shows.
void tst_QmlWidget::everyTextOfTheViewsChoosesItsFormat()
{
    // The word boundary rejects names that merely end in Text, such as MyText, and requiring the
    // brace rejects longer ones such as TextInput. A qualified name like Controls.Label still
    // matches.
    static const QRegularExpression opening(QStringLiteral("\\b(Text|Label)\\s*\\{"));
    QStringList guessing;
    int items = 0;
    QDirIterator files(QStringLiteral(":/Qml"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        auto matches = opening.globalMatch(source);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            ++items;
            // The item's own block, up to its closing brace.
            int end = match.capturedEnd() - 1;
            // Scanning starts on the opening brace itself, so depth becomes 1 first and the loop
            // breaks when it returns to 0. For "Text { a: { } }" the depth runs 1, 2, 1, 0.
            // Without a closing brace the block extends to the end of the file.
            for (int depth = 0; end < source.size(); ++end) {
                if (source.at(end) == QLatin1Char('{'))
                    ++depth;
                else if (source.at(end) == QLatin1Char('}') && --depth == 0)
                    break;
            }
            const QStringRef block =
                source.midRef(match.capturedStart(), end - match.capturedStart());
            if (!block.contains(QLatin1String("textFormat:")))
                guessing << path + QLatin1Char(':') +
                                QString::number(
                                    source.leftRef(match.capturedStart()).count(QLatin1Char('\n')) +
                                    1);
        }
    }
    // Without this an empty resource folder, or a pattern that no longer matches, would pass
    // unnoticed.
    QVERIFY(items > 0);
    QVERIFY2(guessing.isEmpty(), qPrintable(guessing.join(QLatin1Char(' '))));
}

QTEST_MAIN(tst_QmlWidget)
#include "tst_qmlwidget.moc"
