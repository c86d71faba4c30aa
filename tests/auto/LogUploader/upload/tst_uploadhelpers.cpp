/*
 * Checks the helper code behind log uploads: MD5 digests, Base64 text, byte range parsing, the
 * JSON of a track record and the masking of secrets in log text. A _data slot fills a table, and
 * the slot of the same name runs once per row, fetching the columns by name. Expected digests are
 * literals or come from Qt's own hash, so the helpers are not compared with themselves. The value
 * masking test also depends on shared state: mask_secrets looks for the values of a live
 * LogSecrets object without being handed it.
 */
#include "Base64.h"
#include "CTrack.h"
#include "MD5.h"
#include "upload_log.h"
#include "uploader.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTest>

class tst_UploadHelpers : public QObject
{
    Q_OBJECT

private slots:
    void md5_data();
    void md5();
    void md5file();
    void md5sum6();
    void base64_data();
    void base64();
    void base64Decode_data();
    void base64Decode();
    void contentRange_data();
    void contentRange();
    void trackRecord_data();
    void trackRecord();
    void trackMarks();
    void maskSecrets_data();
    void maskSecrets();
    void maskSecretValues_data();
    void maskSecretValues();
};

void tst_UploadHelpers::md5_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    // The digests down to the 80 digits are literals, which keeps these rows independent of any
    // hash code, Qt's included.
    QTest::newRow("empty") << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("a") << QByteArray("a") << QByteArray("0cc175b9c0f1b6a831c399e269772661");
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << QByteArray("c3fcd3d76192e4007dfb496cca67e13b");
    QTest::newRow("80 digits") << QByteArray("1234567890").repeated(8)
                               << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
    // Lengths around the 56-byte padding boundary and the 64-byte block.
    for (int n : {55, 56, 63, 64, 65, 1023, 1025}) {
        // MD5 adds one marker byte and an 8-byte length: 55 + 1 + 8 is exactly one 64-byte block,
        // while 56 bytes already need a second one.
        const QByteArray data(n, 'x');
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(n)))
            << data << QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    }
}

void tst_UploadHelpers::md5()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    QCOMPARE(QByteArray::fromStdString(MD5::md5(input.constData(), size_t(input.size()))), digest);
    // Fed in uneven pieces, the digest is the same.
    MD5 pieces;
    // Seven does not divide 64, so pieces straddle the block boundary: 64 bytes arrive as nine
    // pieces of 7 and one of 1. For empty input the loop body never runs, and hexdigest is asked
    // without any update.
    for (int i = 0; i < input.size(); i += 7)
        pieces.update(input.constData() + i, size_t(qMin(7, input.size() - i)));
    QCOMPARE(QByteArray::fromStdString(pieces.hexdigest()), digest);
}

// Covers both forms of md5file: one opens the file by name, the other reads a stream that the
// caller has opened and positioned.
void tst_UploadHelpers::md5file()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    QByteArray data;
    // The i / 7 term keeps the pattern from repeating every 256 bytes, so a buffer that is lost or
    // hashed twice is not masked by identical neighbours.
    for (int i = 0; i < 300000; ++i)
        data.append(char(i * 31 + i / 7));
    file.write(data);
    // QFile buffers its writes; without the flush, md5file, which opens the file separately, could
    // see a shorter one.
    file.flush();
    const QByteArray expected = QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
    QCOMPARE(QByteArray::fromStdString(MD5::md5file(file.fileName().toUtf8().constData())),
             expected);

    // From the stream's position to its end; the stream stays open.
    FILE *stream = fopen(file.fileName().toUtf8().constData(), "rb");
    QVERIFY(stream);
    // Hashing must start here and not rewind: the expected digest covers the remaining 299000 of
    // the 300000 bytes.
    fseek(stream, 1000, SEEK_SET);
    QCOMPARE(QByteArray::fromStdString(MD5::md5file(stream)),
             QCryptographicHash::hash(data.mid(1000), QCryptographicHash::Md5).toHex());
    QVERIFY(fseek(stream, 0, SEEK_SET) == 0);
    fclose(stream);
}

void tst_UploadHelpers::md5sum6()
{
    // The expected text is a literal, so a change in how the six characters are formed shows up
    // here.
    QCOMPARE(QString::fromStdString(MD5::md5sum6(std::string("abc"))), QStringLiteral("k1isYo"));
}

void tst_UploadHelpers::base64_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    // The rows from "f" to "foobar" go through the three possible remainders of length divided by
    // 3: one byte left over gives two padding signs, two give one, none gives none.
    QTest::newRow("f") << QByteArray("f") << QByteArray("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QByteArray("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QByteArray("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QByteArray("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QByteArray("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QByteArray("Zm9vYmFy");
    // The explicit length keeps the zero byte, at which a plain C string would end. The first
    // three bytes give "//4A", the lone 0x80 gives "gA==".
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\x00\x80", 4) << QByteArray("//4AgA==");
}

void tst_UploadHelpers::base64()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, encoded);
    const std::string text = Base64::encodeFromArray(input.constData(), size_t(input.size()));
    QCOMPARE(QByteArray::fromStdString(text), encoded);
    // Both ways of encoding must agree, and decoding must give back the input, zero bytes
    // included.
    QCOMPARE(QByteArray::fromStdString(Base64::encode(input.toStdString())), encoded);
    QCOMPARE(QByteArray::fromStdString(Base64::decode(text)), input);
}

void tst_UploadHelpers::base64Decode_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("decoded");
    // The line feed and the asterisk drop out before the characters are grouped in fours, leaving
    // "Zm9vYmFy".
    QTest::newRow("foreign characters skipped")
        << QByteArray("Zm9v\nYm*Fy") << QByteArray("foobar");
    // What follows the padding is ignored: the result is "f", not "ffoo".
    QTest::newRow("stops at padding") << QByteArray("Zg==Zm9v") << QByteArray("f");
    QTest::newRow("padding too early is skipped") << QByteArray("=Zm9v") << QByteArray("foo");
}

void tst_UploadHelpers::base64Decode()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, decoded);
    QCOMPARE(QByteArray::fromStdString(Base64::decode(text.toStdString())), decoded);
}

// The text has the form start-end/total. Results from -1 to -4 tell which part was unusable. The
// numbers carry a u suffix because Qt Test insists that a value has exactly its column's type.
void tst_UploadHelpers::contentRange_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::addColumn<uint>("start");
    QTest::addColumn<uint>("end");
    QTest::addColumn<uint>("total");
    QTest::newRow("probe answer") << "0-1023/1000000" << 0 << 0u << 1023u << 1000000u;
    QTest::newRow("no dash") << "1023/1000000" << -1 << 0u << 0u << 0u;
    QTest::newRow("no slash") << "0-1023" << -2 << 0u << 0u << 0u;
    QTest::newRow("nothing after slash") << "0-1023/" << -3 << 0u << 0u << 0u;
    // The total is judged last, when start and end are already stored, so -4 comes with a start of
    // 0 and an end of 1023.
    QTest::newRow("zero total") << "0-1023/0" << -4 << 0u << 1023u << 0u;
    // Text without leading digits counts as 0 and therefore ends in the same result as a zero
    // total.
    QTest::newRow("total not a number") << "0-1023/abc" << -4 << 0u << 1023u << 0u;
    QTest::newRow("leading digits only") << "5x-9y/10z" << 0 << 5u << 9u << 10u;
}

void tst_UploadHelpers::contentRange()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    unsigned gotStart = 0, gotEnd = 0, gotTotal = 0;
    QCOMPARE(uploader::get_content_range(text.toStdString(), gotStart, gotEnd, gotTotal), result);
    // After -1, -2 or -3 the three outputs are not compared, so callers should not rely on them.
    if (result == 0 || result == -4) {
        QTEST(uint(gotStart), "start");
        QTEST(uint(gotEnd), "end");
        QTEST(uint(gotTotal), "total");
    }
}

// The expected order is an environment prefix followed by the order id. Placeholders made of
// eights stand in for an order id that is empty or hidden, and for a uid of 0.
void tst_UploadHelpers::trackRecord_data()
{
    QTest::addColumn<int>("env");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("orderId");
    QTest::addColumn<int>("uid");
    QTest::addColumn<QString>("expectedOrder");
    QTest::addColumn<qint64>("expectedUid");
    // Step 698 replaces the order id even though "42" is set; the next row shows the same id
    // coming through at step 700.
    QTest::newRow("default step hides the order")
        << 3 << 698 << "42" << 7 << "pd8888888888" << qint64(7);
    QTest::newRow("other step, other env") << 2 << 700 << "42" << 7 << "qa42" << qint64(7);
    QTest::newRow("empty order id") << 1 << 700 << "" << 7 << "rd8888888888" << qint64(7);
    QTest::newRow("unknown env") << 9 << 700 << "5" << 7 << "unkown5" << qint64(7);
    QTest::newRow("uid 0") << 2 << 700 << "42" << 0 << "qa42" << qint64(88888888);
}

void tst_UploadHelpers::trackRecord()
{
    QFETCH(int, env);
    QFETCH(int, step);
    QFETCH(QString, orderId);
    QFETCH(int, uid);
    CTrack track;
    track.env_num = env;
    track.terminal = 4;
    track.order_id = orderId.toStdString();
    track.uid = uid;
    // A room id of 0 is replaced like a uid of 0, hence the 88888888 expected below.
    track.room_id = 0;
    // Null means that there is no mark data; the record still carries a "mark" member, as an empty
    // object.
    const QByteArray json = QByteArray::fromStdString(track.BuildTrackJson(step, 201, nullptr));
    const QJsonObject record = QJsonDocument::fromJson(json).object();
    QTEST(record.value(QStringLiteral("order_id")).toString(), "expectedOrder");
    QCOMPARE(record.value(QStringLiteral("ver")).toInt(), 1);
    QCOMPARE(record.value(QStringLiteral("terminal")).toInt(), 4);
    const QJsonObject body = record.value(QStringLiteral("body")).toObject();
    QCOMPARE(body.value(QStringLiteral("step")).toInt(), step);
    // Going through a variant reads the value whether the record writes it as a number or as a
    // string.
    QCOMPARE(body.value(QStringLiteral("roomid")).toVariant().toLongLong(), qint64(88888888));
    QTEST(body.value(QStringLiteral("uid")).toVariant().toLongLong(), "expectedUid");
    QCOMPARE(body.value(QStringLiteral("client_ver")).toString(), QStringLiteral("1.0.0"));
    QVERIFY(body.value(QStringLiteral("mark")).toObject().isEmpty());
    // Member order is part of the record.
    QVERIFY(json.startsWith("{\"order_id\":"));
    // Order is checked on the raw bytes, since a parsed QJsonObject does not keep the order in
    // which members were written.
    QVERIFY(json.contains("\"body\":{\"step\":"));
}

// Each kind of mark data writes its own members in a fixed order, whatever the order of
// assignment: file_name is set first here and written last.
void tst_UploadHelpers::trackMarks()
{
    CTrack track;
    TrackMarkUploadData progress;
    progress.file_name = "biz_1_2_key";
    progress.total_time = 3;
    progress.speed = 4000;
    progress.file_size = 100000;
    progress.ratio = 50;
    QByteArray json = QByteArray::fromStdString(track.BuildTrackJson(700, 201, &progress));
    QVERIFY2(json.contains("\"mark\":{\"total_time\":3,\"speed\":4000,\"ratio\":50,"
                           "\"file_size\":100000,\"file_name\":\"biz_1_2_key\"}"),
             json.constData());

    TrackMarkUploadFailData failure;
    failure.file_name = "biz_1_2_key";
    failure.code = 52;
    failure.detail = "Server returned nothing";
    json = QByteArray::fromStdString(track.BuildTrackJson(700, 209, &failure));
    QVERIFY2(json.contains("\"mark\":{\"code\":52,\"detail\":\"Server returned nothing\","
                           "\"file_name\":\"biz_1_2_key\"}"),
             json.constData());
}

// In these rows secrets are found by the name before them, session_id, token, Session-Id or
// X-Token, as no value is registered.
void tst_UploadHelpers::maskSecrets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // The answer is JSON inside a JSON string, so the inner quotes appear as backslash and quote,
    // and that pair ends the value here.
    QTest::newRow("credential answer")
        << R"({"status_code":0,"msg":"{\"session_id\":\"abc\",\"token\":\"xyz\"}"})"
        << R"({"status_code":0,"msg":"{\"session_id\":\"***\",\"token\":\"***\"}"})";
    // Here the same backslash and quote pair belongs to the token, because the value opened with a
    // plain quote. The spaces around the colons must survive.
    QTest::newRow("request body")
        << R"({"file_key":"k","credit":{"session_id": "abc","token" : "x\"y"}})"
        << R"({"file_key":"k","credit":{"session_id": "***","token" : "***"}})";
    QTest::newRow("nothing secret") << R"({"status_code":1,"msg":"ok"})"
                                    << R"({"status_code":1,"msg":"ok"})";
    // With no closing quote, the value is taken to run to the end of the text.
    QTest::newRow("cut short") << R"({"token":"abc)"
                               << R"({"token":"***)";
    // Error answers that echo the request's headers.
    QTest::newRow("echoed header lines")
        << "POST /upload HTTP/1.1\r\nSession-Id: s1-abc\r\nX-Token: t1-xyz\r\nX-Key-Biz: log\r\n"
        << "POST /upload HTTP/1.1\r\nSession-Id: ***\r\nX-Token: ***\r\nX-Key-Biz: log\r\n";
    // Header names match in any case, and the value may end with the text instead of a line break.
    // Blanks after the colon are kept.
    QTest::newRow("echoed lower-case, last line") << "session-id:s1-abc\nx-token:  t1-xyz"
                                                  << "session-id:***\nx-token:  ***";
    QTest::newRow("echoed as JSON")
        << R"({"headers":{"Session-Id":"s1-abc","X-Token":"t1-xyz","Host":"h"}})"
        << R"({"headers":{"Session-Id":"***","X-Token":"***","Host":"h"}})";
    // In this raw string the \r is a backslash and a letter, not a control character, and it must
    // end the value all the same.
    QTest::newRow("echoed inside a JSON string")
        << R"({"msg":"Session-Id: s1-abc\r\nX-Token: t1-xyz\r\n"})"
        << R"({"msg":"Session-Id: ***\r\nX-Token: ***\r\n"})";
    // An answer of any size: its first 1024 bytes and its length, masked where the cut runs
    // through a secret.
    const QString pad = QString(1000, QLatin1Char('x'));
    // The text before the list is 8 + 1000 + 10 = 1018 characters long, so the 1024 that are kept
    // end after six of the y's.
    const QString big =
        R"({"msg":")" + pad + R"(","list":")" + QString(1 << 22, QLatin1Char('y')) + "\"}";
    QTest::newRow("4 MB answer") << big
                                 << big.left(1024) +
                                        QStringLiteral("\u2026 (%1 bytes)").arg(big.size());
    // The token's value starts at offset 1019, so the cut leaves only "one t" of it. That remnant
    // must be masked too, and the length given is that of the uncut text.
    const QString secret = R"({"msg":")" + pad + R"(","token":"one two three four five"})";
    QTest::newRow("cut through a secret")
        << secret
        << R"({"msg":")" + pad + R"(","token":"***)" +
               QStringLiteral("\u2026 (%1 bytes)").arg(secret.size());
}

void tst_UploadHelpers::maskSecrets()
{
    QFETCH(QString, text);
    QTEST(QString::fromStdString(mask_secrets(text.toStdString())), "masked");
}

// The values of the secrets in use, wherever a line holds them and however it writes them.
void tst_UploadHelpers::maskSecretValues_data()
{
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    // The longer value has to win where both match; masking the session id first would leave
    // ".a1b2c3d4" in the line.
    QTest::newRow("token that begins with the session id")
        << QStringList{"sess-0123456789", "sess-0123456789.a1b2c3d4"}
        << "token sess-0123456789.a1b2c3d4 of sess-0123456789 expired"
        << "token *** of *** expired";
    // The values share the "1234" in the middle, so the two matches merge into one mask.
    QTest::newRow("overlapping values")
        << QStringList{"abcdefgh1234", "1234wxyz5678"} << "[abcdefgh1234wxyz5678]"
        << "[***]";
    // JSON allows a solidus with or without a backslash, so one registered value has to match both
    // spellings.
    QTest::newRow("JSON-escaped solidus")
        << QStringList{"tok/9f8e7d6c/5b4a"}
        << R"({"msg":"tok\/9f8e7d6c\/5b4a","echo":"tok/9f8e7d6c/5b4a"})"
        << R"({"msg":"***","echo":"***"})";
    QTest::newRow("JSON-escaped quote and backslash")
        << QStringList{R"(ab"cd\ef12)"} << R"({"x":"ab\"cd\\ef12"})"
        << R"({"x":"***"})";
    // Echoes that cut a secret short or write it in another notation.
    QTest::newRow("cut") << QStringList{"SESSION-SECRET-1"} << "session SESSION-SE... is unknown"
                         << "session ***... is unknown";
    // Only the last 11 of the secret's 16 characters appear; the row before shows its first 10.
    // Either end alone is enough to be masked.
    QTest::newRow("its end only") << QStringList{"SESSION-SECRET-1"} << "...ON-SECRET-1 expired"
                                  << "...*** expired";
    QTest::newRow("percent-encoded")
        << QStringList{"TOKEN/SECRET-1"} << "GET /try?token=TOKEN%2FSECRET-1&x=1 failed"
        << "GET /try?token=***&x=1 failed";
    // Hex digits of either case count as the same character: %2b is the plus sign, %2f the solidus
    // and %3d the equals sign.
    QTest::newRow("percent-encoded base64, lower-case hex")
        << QStringList{"dG9r+ZW4/c2Vj=="} << "token=dG9r%2bZW4%2fc2Vj%3d%3d"
        << "token=***";
    QTest::newRow("unicode-escaped") << QStringList{"TOKEN/SECRET-1"}
                                     << R"({"t":"TOKEN\u002fSECRET-1","u":"TOKEN\u002FSECRET-1"})"
                                     << R"({"t":"***","u":"***"})";
    // Escape and cut combine: the text holds the first 9 characters of the secret, one of them
    // written as a six-character escape.
    QTest::newRow("escaped and cut")
        << QStringList{"TOKEN/SECRET-1"} << R"({"t":"TOKEN\u002fSEC..."})"
        << R"({"t":"***..."})";
    // Masking such short values would blot out ordinary words and numbers. Seven characters are
    // left alone here, while the shortest value masked in this table has ten.
    QTest::newRow("too short to be a secret")
        << QStringList{"log", "1234567"} << "upload_file file=/tmp/a.log,ret=1234567 ."
        << "upload_file file=/tmp/a.log,ret=1234567 .";
}

void tst_UploadHelpers::maskSecretValues()
{
    QFETCH(QStringList, secrets);
    QFETCH(QString, text);
    // Held by pointer so that its life can end in the middle of the test. The values count from
    // add until the object is destroyed.
    QScopedPointer<LogSecrets> inUse(new LogSecrets);
    for (const QString &secret : secrets)
        inUse->add(secret.toStdString());
    QTEST(QString::fromStdString(mask_secrets(text.toStdString())), "masked");
    // Once the request is over, the values are no longer looked for.
    inUse.reset();
    // This also binds new rows: their text must not hold a secret that is recognised by its name,
    // such as a quoted "token" member, since that is masked even with no value registered.
    QCOMPARE(QString::fromStdString(mask_secrets(text.toStdString())), text);
}

QTEST_GUILESS_MAIN(tst_UploadHelpers)
#include "tst_uploadhelpers.moc"
