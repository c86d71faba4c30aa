#pragma once

#include <QString>

#include <memory>

namespace LS {
namespace Test {

class DemoState;
class FileStore;
class LocalService;

// The people of the demo classes, as every route here knows them. The first three are
// the user service's demo accounts (same uid, phone and nick name); the second
// student only appears in classes.
struct DemoPerson
{
    unsigned int uid;
    const char *phone;
    const char *nickName;
};

constexpr DemoPerson kDemoTeacher{10001, "13800000001", "王老师"};
constexpr DemoPerson kDemoStudent{10002, "13800000002", "小明"};
constexpr DemoPerson kDemoSupervisor{10003, "13800000003", "督导"};
constexpr DemoPerson kDemoStudent2{10004, "13800000004", "小红"};

// The demo courses: digit-string ids and six-digit invitation codes, as the client's
// boxes accept them.
struct DemoCourseIds
{
    const char *id;
    unsigned int room;
    const char *invite;
};

constexpr DemoCourseIds kDemoLive{"2001001", 50001, "305821"};  // running now
constexpr DemoCourseIds kDemoSoon{"2001002", 50002, "417392"};  // in two hours
constexpr DemoCourseIds kDemoPast{"2001003", 50003, "528463"};  // yesterday, recorded
constexpr DemoCourseIds kDemoTrial{"2001004", 50004, "639574"}; // a trial tomorrow

// The public folder of the drive; its name starts with the prefix the client reads
// as public.
constexpr char kDemoPublicFolder[] = "/公共课件_资源";

// The routes of every demo area (course service, cloud drive, scores, rooms and what
// later areas add), sharing one demo state, on one loopback service. State changes (new
// folders, deleted courses, tool actions, chosen gifts) last as long as the service.
// The state is handed back so that a test or the standalone program can tune it.
std::shared_ptr<DemoState> registerServiceClientRoutes(LocalService &service);

// Makes every upload that the drive's pre-check asked for a drive entry once the file
// store has it (GET "/files/<key>" serves it); one of a transcoded kind is converting
// (pushes 118, then 119 when converted after the state's delay). With keptFile, the
// uploads and folders users make are written there and listed again by a service started
// later on the same store, as long as the store still holds their bytes.
void linkUploadsToDrive(FileStore &store,
                        const std::shared_ptr<DemoState> &state,
                        const QString &keptFile = QString());

} // namespace Test
} // namespace LS
