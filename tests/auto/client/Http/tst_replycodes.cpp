// One rule for a service's result code across the clients that read one: only an
// integral 0 is success; a code that is not an integer is a failure, never 0.

#include "Http/Course/SupervisionHttpHelper.h"
#include "Http/FileSystem/FileSystemHttpHelper.h"
#include "Http/Gadget/ScoreHttpHelper.h"
#include "Http/User/AvatarSettingHttpHelper.h"

#include "ServiceClientFixture.h"

#include <QTest>

using namespace ServiceClientTest;

namespace {

// The outcome each call reported, by call name: true for success.
using Outcomes = QMap<QString, bool>;

// One line per call, so a mismatch names the call and what it did.
QStringList describe(const QStringList &calls, const Outcomes &outcomes)
{
    QStringList lines;
    for (const QString &call : calls) {
        const auto it = outcomes.constFind(call);
        lines << call + (it == outcomes.cend() ? QStringLiteral(": no answer")
                         : it.value()          ? QStringLiteral(": ok")
                                               : QStringLiteral(": failed"));
    }
    return lines;
}

} // namespace

class tst_ReplyCodes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void malformedCodeFails_data();
    void malformedCodeFails();

private:
    Fixture m_fixture;
};

void tst_ReplyCodes::initTestCase()
{
    QVERIFY(m_fixture.start());
    Fixture::logIn();
}

void tst_ReplyCodes::init()
{
    m_fixture.reset();
}

void tst_ReplyCodes::malformedCodeFails_data()
{
    QTest::addColumn<QByteArray>("code"); // the "code" member, or nothing
    QTest::addColumn<bool>("addressOk");  // the peek address is read without a code

    QTest::newRow("empty text") << QByteArray(R"("code":"",)") << false;
    QTest::newRow("text") << QByteArray(R"("code":"abc",)") << false;
    QTest::newRow("fraction") << QByteArray(R"("code":0.4,)") << false;
    QTest::newRow("false") << QByteArray(R"("code":false,)") << false;
    QTest::newRow("missing") << QByteArray() << true;
}

void tst_ReplyCodes::malformedCodeFails()
{
    QFETCH(QByteArray, code);
    QFETCH(bool, addressOk);

    // Everything else in the answer would make a good reply.
    const QByteArray body = "{" + code +
                            R"("msg":"m","infos":[],"items":[],"service_addr":"127.0.0.1:9700",)"
                            R"("file_path":"/a.pdf","files":[],"dirs":[]})";
    for (const char *method : {"GET", "POST"})
        m_fixture.service.addPrefixRoute(QLatin1String(method), QStringLiteral("/api/v1/"),
                                         jsonReply(body));

    Outcomes outcomes;
    const auto note = [&outcomes](const char *call, bool ok) {
        outcomes.insert(QLatin1String(call), ok);
    };

    // The cloud drive hands the record on; its owners take any code but 0 as a failure.
    LS::FileSystemHttpHelper drive(nullptr);
    connect(&drive, &LS::FileSystemHttpHelper::cdReply, this,
            [&](QSharedPointer<LS::FSCDResponse> resp) { note("cd_pc", resp->code == 0); });
    connect(&drive, &LS::FileSystemHttpHelper::uploadFileReply, this,
            [&](QSharedPointer<LS::FSUploadFileResponse> resp) {
                note("upload_file", resp->code == 0);
            });
    // The pre-check reports a malformed code as a failed request, never as an answer.
    connect(&drive, &LS::FileSystemHttpHelper::uploadFileNetError, this,
            [&] { note("upload_file", false); });
    connect(&drive, &LS::FileSystemHttpHelper::moveFileReply, this,
            [&] { note("move_file", true); });
    connect(&drive, &LS::FileSystemHttpHelper::moveFileNetError, this,
            [&] { note("move_file", false); });
    drive.cd_pc(QStringLiteral("/"), false);
    drive.uploadFile(LS::FSUploadFileRequest{QStringLiteral("/"), QStringLiteral("a.pdf"),
                                             QStringLiteral("0123"), 4});
    drive.moveFile(QStringLiteral("/a.pdf"), QStringLiteral("/b/a.pdf"));

    LS::ScoreHttpHelper score(nullptr);
    connect(&score, &LS::ScoreHttpHelper::getGiftListResp, this,
            [&](LS::GetAvailableGiftListResponse &) { note("gift_list", true); });
    connect(&score, &LS::ScoreHttpHelper::getGiftListNetError, this,
            [&] { note("gift_list", false); });
    connect(&score, &LS::ScoreHttpHelper::distributeScoreCardResp, this,
            [&] { note("score_card", true); });
    connect(&score, &LS::ScoreHttpHelper::distributeScoreCardNetError, this,
            [&] { note("score_card", false); });
    score.getGiftList(kUid);
    score.distributeScoreCard(QStringLiteral("c1"), kUid, {10002});

    LS::SupervisionHttpHelper supervision(nullptr);
    connect(&supervision, &LS::SupervisionHttpHelper::fetchCourseFinished, this,
            [&] { note("rtclass", true); });
    connect(&supervision, &LS::SupervisionHttpHelper::fetchCourseNetError, this,
            [&] { note("rtclass", false); });
    connect(&supervision, &LS::SupervisionHttpHelper::fetchSubjectFinished, this,
            [&] { note("subject", true); });
    connect(&supervision, &LS::SupervisionHttpHelper::fetchSubjectNetError, this,
            [&] { note("subject", false); });
    connect(&supervision, &LS::SupervisionHttpHelper::fetchMonitorHostReply, this,
            [&] { note("monitor_addr", true); });
    connect(&supervision, &LS::SupervisionHttpHelper::fetchMonitorHostNetError, this,
            [&] { note("monitor_addr", false); });
    supervision.fetchFullCourse();
    supervision.fetchSubjectList();
    supervision.fetchMonitorHost();

    LS::AvatarSettingHttpHelper profile;
    int profileCode = 0;
    connect(&profile, &LS::AvatarSettingHttpHelper::signal_fetchUserInfoResponse, this,
            [&] { note("user_info", true); });
    connect(&profile, &LS::AvatarSettingHttpHelper::signal_fetchUserInfoNetError, this,
            [&](int code) {
                profileCode = code;
                note("user_info", false);
            });
    profile.fetchUserInfo({kUid});

    const QStringList calls{"cd_pc",   "upload_file", "move_file",    "gift_list", "score_card",
                            "rtclass", "subject",     "monitor_addr", "user_info"};
    // A call that never answers shows in the comparison below.
    (void)QTest::qWaitFor([&] { return outcomes.size() == calls.size(); }, kWaitMs);
    Outcomes expected;
    for (const QString &call : calls)
        expected.insert(call, call == QLatin1String("monitor_addr") && addressOk);
    QCOMPARE(describe(calls, outcomes), describe(calls, expected));
    QCOMPARE(profileCode, -1);
}

QTEST_GUILESS_MAIN(tst_ReplyCodes)
#include "tst_replycodes.moc"
