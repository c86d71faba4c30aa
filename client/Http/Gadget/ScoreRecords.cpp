/*
 * Maps the score records to their JSON members, for replies and for pushed notices. A converter
 * calls for a record's registration and receives pairs of a JSON name and a pointer to member,
 * through which it can fill an object. Derived reply records list their own members only; code and
 * msg are registered once, by ScoreCommonResponse, and are read in a pass of their own.
 */
#include "ScoreRecords.h"

#include "Http/Global/JSONValueConverter.h"
#include "Http/ServiceReplyRules.h"

namespace LS {

// The member's name is also its JSON name: LS_SCORE_FIELD(UserGiftInfo, uid) registers "uid" with
// &UserGiftInfo::uid. Renaming a member therefore changes the key that is looked for in the reply.
// The macro relies on a parameter called converter in the function that uses it.
#define LS_SCORE_FIELD(type, name) converter->registerField(QStringLiteral(#name), &type::name)

void ScoreCommonResponse::RegisterJSONConverter(JSONValueConverter<ScoreCommonResponse> *converter)
{
    // The code is registered through the rules shared by the service replies, not by the macro, so
    // its handling is decided there; msg is an ordinary field.
    ServiceReplyRules::registerCode(converter, &ScoreCommonResponse::code);
    LS_SCORE_FIELD(ScoreCommonResponse, msg);
}

void UserGiftInfo::RegisterJSONConverter(JSONValueConverter<UserGiftInfo> *converter)
{
    LS_SCORE_FIELD(UserGiftInfo, gift_id);
    LS_SCORE_FIELD(UserGiftInfo, gift_name);
    LS_SCORE_FIELD(UserGiftInfo, gift_url);
    LS_SCORE_FIELD(UserGiftInfo, mem_name);
    LS_SCORE_FIELD(UserGiftInfo, photo_url);
    LS_SCORE_FIELD(UserGiftInfo, uid);
    LS_SCORE_FIELD(UserGiftInfo, is_get_max_period_gift);
}

void GetUserGiftInfoResponse::RegisterJSONConverter(
    JSONValueConverter<GetUserGiftInfoResponse> *converter)
{
    // The elements are objects, so this needs the repeated-message form, and UserGiftInfo supplies
    // its own registration for them.
    converter->registerRepeatedMessage(QStringLiteral("infos"), &GetUserGiftInfoResponse::infos);
    LS_SCORE_FIELD(GetUserGiftInfoResponse, can_send_score);
    LS_SCORE_FIELD(GetUserGiftInfoResponse, left_time);
}

void AvailableGiftInfo::RegisterJSONConverter(JSONValueConverter<AvailableGiftInfo> *converter)
{
    LS_SCORE_FIELD(AvailableGiftInfo, item_id);
    LS_SCORE_FIELD(AvailableGiftInfo, item_name);
    LS_SCORE_FIELD(AvailableGiftInfo, item_url);
    LS_SCORE_FIELD(AvailableGiftInfo, period);
}

void GetAvailableGiftListResponse::RegisterJSONConverter(
    JSONValueConverter<GetAvailableGiftListResponse> *converter)
{
    // The wire name is written out because the macro covers single fields only; it has to be kept
    // in step with the service by hand.
    converter->registerRepeatedMessage(QStringLiteral("items"),
                                       &GetAvailableGiftListResponse::items);
}

void GetUserScoreInfoResponse::RegisterJSONConverter(
    JSONValueConverter<GetUserScoreInfoResponse> *converter)
{
    LS_SCORE_FIELD(GetUserScoreInfoResponse, period);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, reward_item_id);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, reward_item_name);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, reward_status);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, score);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, target_item_is_set);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, uid);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, max_score);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, item_url);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, prev_max_score);
    LS_SCORE_FIELD(GetUserScoreInfoResponse, prev_item_url);
}

void SetTargetRewardResp::RegisterJSONConverter(JSONValueConverter<SetTargetRewardResp> *converter)
{
    LS_SCORE_FIELD(SetTargetRewardResp, item_id);
}

void GetScoreCardNotifyResp::RegisterJSONConverter(
    JSONValueConverter<GetScoreCardNotifyResp> *converter)
{
    // The list holds plain numbers, not objects, hence the repeated-field form. With no common
    // base, this record has no code to check.
    converter->registerRepeatedField(QStringLiteral("score_list"),
                                     &GetScoreCardNotifyResp::score_list);
    LS_SCORE_FIELD(GetScoreCardNotifyResp, item_url);
    LS_SCORE_FIELD(GetScoreCardNotifyResp, curr_score);
    LS_SCORE_FIELD(GetScoreCardNotifyResp, max_score);
    LS_SCORE_FIELD(GetScoreCardNotifyResp, item_name);
    LS_SCORE_FIELD(GetScoreCardNotifyResp, send_card_reason);
}

void GetGiftItemNotifyResp::RegisterJSONConverter(
    JSONValueConverter<GetGiftItemNotifyResp> *converter)
{
    LS_SCORE_FIELD(GetGiftItemNotifyResp, uid);
    LS_SCORE_FIELD(GetGiftItemNotifyResp, user_name);
    LS_SCORE_FIELD(GetGiftItemNotifyResp, item_url);
    LS_SCORE_FIELD(GetGiftItemNotifyResp, is_get_max_period_gift);
}

void FinishedChooseGiftNotifyResp::RegisterJSONConverter(
    JSONValueConverter<FinishedChooseGiftNotifyResp> *converter)
{
    // Registers gift_name, whereas the earned-gift notice above carries item_url and user_name:
    // the two notices are not interchangeable.
    LS_SCORE_FIELD(FinishedChooseGiftNotifyResp, uid);
    LS_SCORE_FIELD(FinishedChooseGiftNotifyResp, gift_name);
}

#undef LS_SCORE_FIELD

} // namespace LS
