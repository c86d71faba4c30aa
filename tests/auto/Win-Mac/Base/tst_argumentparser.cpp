/*
 * Feeds argument lists to CArgumentParser and compares the whole resulting map with the expected
 * one, so a surplus entry fails a case just as a missing one does. The table-driven test covers
 * the QStringList overload, which splits joined pairs at "&&" and keeps a lone bare word as a key.
 * The argc/argv overload is checked apart because its rules are stricter.
 */
#include "Base/commandline/CArgumentParser.h"

#include <QTest>

using Args = QMap<QString, QString>;

class tst_ArgumentParser : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void plainVariant();
};

void tst_ArgumentParser::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Args>("expected");

    const QString program = QStringLiteral("/opt/Veltro/Contents/MacOS/marlo_classroom");
    QTest::newRow("program path is a key") << QStringList{program} << Args{{program, QString()}};
    QTest::newRow("joined pairs")
        << QStringList{QStringLiteral("appDir=/opt/Veltro app/Contents/MacOS/&&env=5")}
        << Args{{QStringLiteral("appDir"), QStringLiteral("/opt/Veltro app/Contents/MacOS/")},
                {QStringLiteral("env"), QStringLiteral("5")}};
    // A word without "=" becomes a key only when it is the whole argument. Here "env=3&&-debug"
    // yields env alone, while "-debug" by itself in the next row is kept.
    QTest::newRow("joined word without = dropped")
        << QStringList{QStringLiteral("env=3&&-debug")}
        << Args{{QStringLiteral("env"), QStringLiteral("3")}};
    QTest::newRow("bare word on its own")
        << QStringList{QStringLiteral("-debug")} << Args{{QStringLiteral("-debug"), QString()}};
    QTest::newRow("two = ignored") << QStringList{QStringLiteral("a=b=c")} << Args{};
    QTest::newRow("two = in a joined piece ignored")
        << QStringList{QStringLiteral("a=b=c&&d=e")}
        << Args{{QStringLiteral("d"), QStringLiteral("e")}};
    QTest::newRow("empty value") << QStringList{QStringLiteral("noCheckUpdate=")}
                                 << Args{{QStringLiteral("noCheckUpdate"), QString()}};
    // Nothing before the "=" still makes an entry, under the empty key. That differs from an empty
    // piece between separators, which makes none.
    QTest::newRow("empty key") << QStringList{QStringLiteral("=1")}
                               << Args{{QString(), QStringLiteral("1")}};
    QTest::newRow("later value wins, keys case-sensitive")
        << QStringList{QStringLiteral("env=1"), QStringLiteral("env=2"), QStringLiteral("Env=3")}
        << Args{{QStringLiteral("env"), QStringLiteral("2")},
                {QStringLiteral("Env"), QStringLiteral("3")}};
    QTest::newRow("nothing trimmed") << QStringList{QStringLiteral(" ut = 1 ")}
                                     << Args{{QStringLiteral(" ut "), QStringLiteral(" 1 ")}};
    // Splitting at "&&" gives "", "", "ut=2" and "", and just the third piece becomes an entry.
    QTest::newRow("empty pieces kept and skipped")
        << QStringList{QStringLiteral("&&&&ut=2&&")}
        << Args{{QStringLiteral("ut"), QStringLiteral("2")}};
}

void tst_ArgumentParser::parse()
{
    QFETCH(QStringList, args);
    QFETCH(Args, expected);
    Args out;
    CArgumentParser::ParseArguments(args, out);
    QCOMPARE(out, expected);
}

void tst_ArgumentParser::plainVariant()
{
    // The byte arrays own the writable characters that argv points to, so they must outlive the
    // call. "prog" has no "=", and both "x=1&&y=2" and "a=b=c" have two, which leaves a1 as the
    // one argument that counts.
    QByteArray a0("prog"), a1("noCheckUpdate=1"), a2("x=1&&y=2"), a3("a=b=c");
    char *argv[] = {a0.data(), a1.data(), a2.data(), a3.data()};
    Args out;
    CArgumentParser::ParseArguments(4, argv, out);
    // Only arguments with exactly one "=" count; "&&" is not split here.
    QCOMPARE(out, (Args{{QStringLiteral("noCheckUpdate"), QStringLiteral("1")}}));
}

QTEST_GUILESS_MAIN(tst_ArgumentParser)
#include "tst_argumentparser.moc"
