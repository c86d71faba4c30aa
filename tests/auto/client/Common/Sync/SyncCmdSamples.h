/*
 * Builds one flat list of sync command records for tests to write, read back and compare. All
 * makes a single Values counter from the seed, and the records draw their addressee, version and
 * members from it, so the same seed gives the same list again. Make starts a record, while
 * FillBoard and FillMultimedia set the members that kinds of board object share. Members that take
 * only certain codes get fixed numbers, because a reader would replace or refuse others. The order
 * of the draws decides the values, so an added draw shifts those after it.
 */
#pragma once

// One record of every command class with every field set to a distinct, non-initial value,
// including values at the edges of the narrow fields. Shared by the unit, fuzz and
// benchmark programs; `seed` varies the values.

#include "Common/Sync/BoardSyncEvent.h"

#include <memory>
#include <vector>

namespace SyncCmdSamples {

using CmdPtr = std::shared_ptr<LS::BaseCmd>;

// Hands out consecutive numbers, so that two members swapped by a writer or a reader show up as a
// difference instead of comparing equal.
class Values
{
public:
    // Seed 0 starts at 1 and seed 1 at 1001. A list draws fewer than 1000 numbers, so neighbouring
    // seeds share none. The product is int arithmetic, so a seed beyond about two million either
    // way would overflow.
    explicit Values(int seed) : m_next(seed * 1000 + 1) {}
    qint32 Int() { return m_next++; }
    QString Str(const char *prefix)
    {
        // The quote and the backslash must be escaped in JSON and the two Chinese characters
        // encoded. The drawn number at the end keeps two strings with the same prefix apart.
        return QString::fromUtf8(prefix) + QStringLiteral(" \"q\" \\ \u4e2d\u6587 #") +
               QString::number(m_next++);
    }

private:
    qint32 m_next;
};

// Draws the addressee and the version before the caller draws the record's own members: with seed
// 0 the first record gets 1 and 2. The concrete type is returned so that the caller can still
// reach those members before the record goes into the list as a CmdPtr.
template<typename T> std::shared_ptr<T> Make(Values &v)
{
    auto c = std::make_shared<T>();
    c->to_uid = quint32(v.Int());
    c->ver = v.Int();
    return c;
}

template<typename T> void FillBoard(Values &v, T &b)
{
    b.cw_id = v.Int();
    b.cw_zorder = v.Int();
    b.z = v.Int();
    // Negative, so that a reader or writer losing the sign of the 16-bit field is noticed.
    b.page = qint16(-v.Int());
    // The low 15 bits still tell the draw: 18 gives 0x8012, which is held as -32750.
    b.object_id = qint16(0x8000 | v.Int()); // beyond 0x7FFF: written negative
    b.creator_id = v.Int();
}

// Draws the board members first, then the media ones. The two flags cannot be drawn, so both are
// set to true.
template<typename T> void FillMultimedia(Values &v, T &m)
{
    FillBoard(v, m);
    m.key = v.Int();
    m.pos = v.Int();
    m.time = v.Int();
    m.loop = true;
    m.play = true;
    m.name = v.Str("name");
    m.url = v.Str("url");
    m.pos_x = v.Int();
    m.pos_y = -v.Int();
}

inline std::vector<CmdPtr> All(int seed = 0)
{
    using namespace LS;
    Values v(seed);
    std::vector<CmdPtr> out;

    auto chat = Make<ChatEvent>(v);
    chat->uid = v.Int();
    // Adds a line break, a tab and a control character to the text, which JSON may hold only in
    // escaped form.
    chat->SetMsg(v.Str("chat\n\t\x01"));
    out.push_back(chat);

    auto handup = Make<HandupCmd>(v);
    handup->uid = v.Int();
    out.push_back(handup);

    auto window = Make<WindowStateSyncCmd>(v);
    window->state = v.Int();
    out.push_back(window);

    auto meta = Make<CWMetaSyncCmd>(v);
    meta->cw_id = v.Int();
    meta->cw_zorder = v.Int();
    meta->cw_type = 8; // the last kind: a reader takes no other number
    meta->cw_flags = v.Int();
    meta->uid = v.Int();
    meta->cw_name = v.Str("name");
    meta->cw_netpath = v.Str("netpath");
    meta->cw_ori_url = v.Str("ori");
    meta->cw_conv_url = v.Str("conv");
    meta->cw_package_url = v.Str("package");
    // The second bookmark has a negative position and an empty text, so both ends of that pair are
    // tried along with an ordinary one. Elements in braces are evaluated from left to right, which
    // keeps the draws in order.
    meta->bookmark = {{v.Int(), v.Str("mark")}, {-v.Int(), QString()}};
    out.push_back(meta);

    auto mainView = Make<MainViewSyncCommand>(v);
    mainView->cw_id = v.Int();
    mainView->cw_zorder = v.Int();
    mainView->pos = v.Int();
    out.push_back(mainView);

    auto ppt = Make<PPTSyncCommand>(v);
    ppt->cw_id = v.Int();
    ppt->cw_zorder = v.Int();
    ppt->step = v.Int();
    ppt->slide = v.Int();
    ppt->flag = v.Int();
    out.push_back(ppt);

    auto pdf = Make<PDFSyncCommand>(v);
    pdf->cw_id = v.Int();
    pdf->cw_zorder = v.Int();
    pdf->page = v.Int();
    pdf->offset = -v.Int();
    out.push_back(pdf);

    auto media = Make<MediaSyncCommand>(v);
    media->cw_id = v.Int();
    media->cw_zorder = v.Int();
    media->pos = v.Int();
    media->flag = MediaSyncCommand::Play | MediaSyncCommand::Loop;
    // A fresh record has true here, so only false shows that the member was carried over.
    media->necessary = false;
    out.push_back(media);

    auto h5 = Make<H5CWSyncCommand>(v);
    h5->cw_id = v.Int();
    h5->cw_zorder = v.Int();
    h5->total_page = v.Int();
    h5->curr_page = v.Int();
    h5->flag = v.Int();
    out.push_back(h5);

    auto tag = Make<BoardTagSyncEvent>(v);
    FillBoard(v, *tag);
    tag->base = v.Int();
    tag->limit = v.Int();
    out.push_back(tag);

    auto text = Make<BoardTextSyncEvent>(v);
    FillBoard(v, *text);
    text->pos_x = v.Int();
    text->pos_y = v.Int();
    // Too large for 16 bits: it wraps to 40000 - 65536 = -25536.
    text->width = qint16(40000);
    text->height = qint16(v.Int());
    text->color = 5; // colour codes at the ends of theirs: a reader takes no other
    text->value = v.Str("text");
    text->font_size = qint8(v.Int());
    out.push_back(text);

    auto picture = Make<BoardPictureSyncEvent>(v);
    FillBoard(v, *picture);
    picture->pos_x = v.Int();
    picture->pos_y = v.Int();
    picture->width = qint16(v.Int());
    picture->height = qint16(-v.Int());
    picture->path = v.Str("path");
    picture->angle = v.Int();
    out.push_back(picture);

    auto shape = Make<BoardShapeSyncEvent>(v);
    FillBoard(v, *shape);
    shape->type = v.Int();
    shape->width = v.Int();
    shape->style = v.Int();
    shape->color = 4;
    shape->points = {{v.Int(), v.Int(), v.Int()}, {v.Int(), -v.Int(), v.Int()}};
    out.push_back(shape);

    // The same class as the shape before it, with the other object type: there two points are
    // written as a pair of members, here a list of any length.
    auto polyline = Make<BoardShapeSyncEvent>(v);
    FillBoard(v, *polyline);
    polyline->object_type = BoardShapeSyncEvent::kPolylineObjectType;
    polyline->type = v.Int();
    polyline->width = v.Int();
    polyline->style = v.Int();
    polyline->color = 0;
    for (int i = 0; i < 3; ++i)
        polyline->points.append({v.Int(), v.Int(), v.Int()});
    out.push_back(polyline);

    auto audio = Make<BoardAudioSyncEvent>(v);
    FillMultimedia(v, *audio);
    out.push_back(audio);

    auto video = Make<BoardVideoSyncEvent>(v);
    FillMultimedia(v, *video);
    video->icon = v.Str("icon");
    out.push_back(video);

    auto player = Make<BoardPlayerSyncEvent>(v);
    FillMultimedia(v, *player);
    player->mid = v.Int();
    player->max = true;
    player->width = qint16(v.Int());
    player->height = qint16(v.Int());
    out.push_back(player);

    auto sticker = Make<BoardStickerSyncEvent>(v);
    FillBoard(v, *sticker);
    sticker->type = v.Int();
    sticker->color = 3;
    sticker->width = qint16(v.Int());
    sticker->height = qint16(v.Int());
    sticker->pos_x = v.Int();
    sticker->pos_y = v.Int();
    out.push_back(sticker);

    auto total = Make<CWTotalStateSyncCmd>(v);
    total->max_id = v.Int();
    out.push_back(total);

    auto praise = Make<PraiseCmd>(v);
    praise->uid = v.Int();
    out.push_back(praise);

    auto echo = Make<ReportEchoCmd>(v);
    echo->uid = v.Int();
    // Replaces the number that Make drew.
    echo->to_uid = 0xFFFFFFFFu; // written -1
    out.push_back(echo);

    auto seats = Make<UserCameraStateCmd>(v);
    for (int i = 0; i < 2; ++i) {
        UserCameraStateItem item;
        item.uid = v.Int();
        item.x = v.Int();
        item.y = v.Int();
        item.index = v.Int();
        item.state = v.Int();
        item.width = v.Int();
        item.height = v.Int();
        seats->data.append(item);
    }
    out.push_back(seats);

    auto rotate = Make<RotateStageData>(v);
    rotate->is_on = true;
    rotate->time = v.Int();
    out.push_back(rotate);

    out.push_back(Make<PraiseRankingData>(v));

    auto card = Make<AnswerCardSyncCmd>(v);
    // The empty last option must keep its place in the list when read back.
    card->options = {v.Str("A"), v.Str("B"), QString()};
    card->results = {v.Str("B")};
    card->type = 2;
    out.push_back(card);

    auto score = Make<ScoreSyncCmd>(v);
    // Counted down from the top of the range, so that with small seeds the number lies above 2^31,
    // where a signed member would make it negative.
    score->uid = 0xFFFFFFF0u - quint32(v.Int());
    score->user_name = v.Str("user");
    score->item_url = v.Str("item");
    out.push_back(score);

    auto destroy = Make<GadgetDestroyCmd>(v);
    destroy->type = 5;
    out.push_back(destroy);

    auto dice = Make<DiceGadgetPlayCmd>(v);
    // Above 127, so a signed byte would turn it into -56.
    dice->number = 200;
    out.push_back(dice);

    auto raceStart = Make<RaceGadgetStartCmd>(v);
    raceStart->uid = v.Int();
    raceStart->student = 1;
    out.push_back(raceStart);

    auto raceFinish = Make<RaceGadgetFinishCmd>(v);
    raceFinish->uid = v.Int();
    out.push_back(raceFinish);

    auto timer = Make<TimerGadgetStartCmd>(v);
    timer->time = v.Int();
    out.push_back(timer);

    auto trigger = Make<PPTTriggerSyncCommand>(v);
    trigger->cw_id = v.Int();
    trigger->element_id = v.Str("element");
    trigger->flag = 4;
    trigger->value = v.Int();
    out.push_back(trigger);

    auto h5Trigger = Make<PPTH5TriggerSyncCommand>(v);
    // The class declares a cw_id of its own that hides the inherited one, so the base member needs
    // its qualified name.
    h5Trigger->CWStateSyncCmd::cw_id = v.Int(); // not sent
    h5Trigger->cw_zorder = v.Int();             // not sent
    h5Trigger->xpath = v.Str("/html/body");
    h5Trigger->cw_id = v.Int();
    h5Trigger->slide = v.Int();
    out.push_back(h5Trigger);

    auto sheetUser = Make<AnswerSheetUserCmd>(v);
    sheetUser->id = v.Int();
    sheetUser->page = v.Int();
    out.push_back(sheetUser);

    auto sheetBoard = Make<AnswerSheetBoardCmd>(v);
    sheetBoard->boardId = v.Int();
    out.push_back(sheetBoard);

    auto sheetAction = Make<AnswerSheetActionCmd>(v);
    sheetAction->page = v.Int();
    sheetAction->action = 2;
    out.push_back(sheetAction);

    auto afk = Make<UserAFKStateChangedCmd>(v); // fields not sent
    afk->uid = v.Int();
    afk->state = v.Int();
    out.push_back(afk);

    auto pk = Make<PKMetaSyncCmd>(v);
    // False because a fresh record has true.
    pk->available = false;
    pk->groups = {{0, v.Int()}, {1, v.Int()}};
    pk->user_info_length = v.Int();
    out.push_back(pk);

    auto deviceAuth = Make<UserDeviceAuthorizationStateCmd>(v); // fields not sent
    // The highest and the lowest of the 32 bits.
    deviceAuth->state_bits = 0x80000001u;
    out.push_back(deviceAuth);

    out.push_back(Make<PreOpenCameraCmd>(v));
    return out;
}

} // namespace SyncCmdSamples
