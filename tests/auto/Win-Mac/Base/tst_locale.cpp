/*
 * Checks how text tables are read: first single lines, then a small file with deliberate mistakes,
 * then the tables that ship with the programs. A valid line is a key, one tab and a text in double
 * quotes, with or without a line end. Malformed lines are logged and skipped, and for a repeated
 * key the first text stays. The shipped tables are held to a stricter rule, under which any
 * message while loading ends the run.
 */
#include "Base/Locale.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using LS::Locale;

class tst_Locale : public QObject
{
    Q_OBJECT
private slots:
    void lineValidity_data();
    void lineValidity();
    void loadRules_data();
    void loadRules();
    void programTables_data();
    void programTables();
    void missingKeyIsEmpty();
};

void tst_Locale::lineValidity_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << "IDS_A\t\"文本\"\n" << true << "IDS_A" << "文本";
    QTest::newRow("crlf") << "IDS_A\t\"x\"\r\n" << true << "IDS_A" << "x";
    QTest::newRow("no line end") << "IDS_A\t\"x\"" << true << "IDS_A" << "x";
    // Only the outermost quotes are taken off, so quotes inside the text need no escaping.
    QTest::newRow("inner quotes") << "IDS_D\t\"确定删除\"%1\"吗?\"" << true << "IDS_D"
                                  << "确定删除\"%1\"吗?";
    QTest::newRow("second tab belongs to text") << "IDS_T\t\"a\tb\"" << true << "IDS_T" << "a\tb";
    // A single quote character serves as both the opening and the closing one, which makes the
    // line valid with an empty text.
    QTest::newRow("lone quote") << "IDS_E\t\"" << true << "IDS_E" << "";
    // Spaces around the key stay part of it, so a lookup without them would not find this entry.
    QTest::newRow("key kept untrimmed") << " IDS_K \t\"v\"" << true << " IDS_K " << "v";
    QTest::newRow("space for tab") << "IDS_A \"x\"" << false << "" << "";
    QTest::newRow("no closing quote") << "IDS_A\t\"x" << false << "" << "";
    QTest::newRow("unquoted") << "IDS_A\tx" << false << "" << "";
    QTest::newRow("space before quote") << "IDS_A\t \"x\"" << false << "" << "";
    QTest::newRow("empty") << "\n" << false << "" << "";
}

void tst_Locale::lineValidity()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QString key;
    QString text;
    if (!valid)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("invalid line")));
    QCOMPARE(Locale::CheckLineValidity(line, key, text), valid);
    // For an invalid line the key and text columns are mere fillers, so they are not compared.
    if (valid) {
        QTEST(key, "key");
        QTEST(text, "text");
    }
}

void tst_Locale::loadRules_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("lf") << QByteArray("\n");
    QTest::newRow("crlf") << QByteArray("\r\n");
}

void tst_Locale::loadRules()
{
    QFETCH(QByteArray, lineEnd);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QList<QByteArray> lines = {"IDS_SHOT\t\"截图\"", "IDS_OTHER\t\"其他\"", "broken line",
                                     "IDS_SHOT\t\"截屏\"", "IDS_SAME\t\"其他\"", "IDS_LAST\t\"末\""};
    // The last line gets no line end, which shows that a table whose file stops right after the
    // closing quote loses nothing.
    for (int i = 0; i < lines.size(); ++i)
        file.write(lines.at(i) + (i + 1 < lines.size() ? lineEnd : QByteArray()));
    file.close();

    // One announcement covers one message, which matches the single broken line in the file.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("invalid line")));
    QHash<QString, QString> table;
    QStringList repeatedKeys;
    Locale::LoadLocaleFile(path, table, &repeatedKeys);
    QCOMPARE(repeatedKeys, QStringList{QStringLiteral("IDS_SHOT")});
    // Six lines less the broken one and the second IDS_SHOT leave four entries. IDS_OTHER and
    // IDS_SAME share a text, which is allowed; only repeated keys are reported.
    QCOMPARE(table.size(), 4);
    QCOMPARE(table.value(QStringLiteral("IDS_SHOT")), QStringLiteral("截图"));
    QCOMPARE(table.value(QStringLiteral("IDS_SAME")), QStringLiteral("其他"));
    QCOMPARE(table.value(QStringLiteral("IDS_LAST")), QStringLiteral("末"));

    // A missing file leaves the table as it was.
    Locale::LoadLocaleFile(dir.filePath(QStringLiteral("absent.txt")), table);
    QCOMPARE(table.size(), 4);
}

void tst_Locale::programTables_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("minimumKeys");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The build must define LS_SOURCE_DIR as a string literal. The tables are read from the source
    // tree, not from an installed program.
    const QString root = QStringLiteral(LS_SOURCE_DIR);
    // The number is a lower bound, so adding texts needs no change here, while a table that loses
    // entries and falls below it fails.
    QTest::newRow("client") << root + "/client/Resources/Locales/zh-CN.txt" << 630
                            << "IDS_SCREEN_SHOT" << "截图";
    QTest::newRow("log uploader") << root + "/LogUploader/Resources/Locales/zh-CN.txt" << 5
                                  << "IDS_APP_NAME_EN" << "Veltro";
    QTest::newRow("updater") << root + "/Updater/Resources/Locales/zh-CN.txt" << 19
                             << "IDS_UPDATE_SUCCEED" << "更新成功！";
}

void tst_Locale::programTables()
{
    QFETCH(QString, path);
    QFETCH(int, minimumKeys);
    QHash<QString, QString> table;
    // A shipped table is quiet at start: no malformed line, and no key given twice (the second
    // text would never be shown).
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) {
            // qFatal ends the whole test program, so the remaining tests do not run after the
            // first message.
            qFatal("a shipped table logs at load: %s", qPrintable(message));
        });
    QStringList repeatedKeys;
    Locale::LoadLocaleFile(path, table, &repeatedKeys);
    // Put back before the first check, because a failing QVERIFY2 returns at once and would leave
    // the fatal handler in place for later tests.
    qInstallMessageHandler(previous);
    QVERIFY2(repeatedKeys.isEmpty(), qPrintable(repeatedKeys.join(QStringLiteral(", "))));
    QVERIFY2(table.size() >= minimumKeys, qPrintable(QString::number(table.size())));
    QFETCH(QString, key);
    QTEST(table.value(key), "text");
    // Because keys are not trimmed, this also catches a stray space before a key: " IDS_K" does
    // not start with "IDS_".
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        QVERIFY2(it.key().startsWith(QLatin1String("IDS_")) || it.key().startsWith(QLatin1String("ID_")),
                 qPrintable(it.key()));
}

void tst_Locale::missingKeyIsEmpty()
{
    // An unknown key yields an empty string, not the key itself, and the critical message that
    // names the key is the only trace of it.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("Locale: Get string failed.*IDS_NOPE")));
    QCOMPARE(Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_NOPE")), QString());
}

QTEST_GUILESS_MAIN(tst_Locale)
#include "tst_locale.moc"
