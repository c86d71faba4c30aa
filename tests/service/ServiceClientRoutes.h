#pragma once

namespace LS {
namespace Test {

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

// The course service ("api/v1/course/", with the supervision and tool commands),
// the cloud drive ("api/v1/netdisk/"), the score service ("api/v1/score/") and the
// room service (at the root), on one loopback service. State changes (new folders,
// deleted courses, tool actions, chosen gifts) last as long as the service.
void registerServiceClientRoutes(LocalService &service);

} // namespace Test
} // namespace LS
