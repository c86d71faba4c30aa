/*
 * Holds the plain data that passes between the score service's JSON and the code that shows it.
 * Replies derive from ScoreCommonResponse and so carry their result code with them, while list
 * elements and pushed notices stand alone. Each record names its JSON members in a static
 * RegisterJSONConverter(). The initial values matter, as they are what remains when a member is
 * not filled in.
 */
#pragma once

#include <QString>
#include <QVector>

namespace LS {

// A forward declaration is enough, since the records only take pointers to the converter.
template<typename R> class JSONValueConverter;

// Result pair that every score reply starts with.
struct ScoreCommonResponse
{
    // 0 means success. Starting at -1 makes a record whose code was never filled in count as a
    // failure.
    int code = -1;
    QString msg;

    static void RegisterJSONConverter(JSONValueConverter<ScoreCommonResponse> *converter);
};

// One class member in the teacher's gift table.
struct UserGiftInfo
{
    qint64 gift_id = 0;
    QString gift_name;
    QString gift_url;
    QString mem_name;
    QString photo_url;
    unsigned int uid = 0;
    bool is_get_max_period_gift = false;

    static void RegisterJSONConverter(JSONValueConverter<UserGiftInfo> *converter);
};

// The static function below hides the base's function of the same name, so converting this type
// registers none of the base's members. Reading a whole reply takes one conversion as
// ScoreCommonResponse and one as this type.
struct GetUserGiftInfoResponse : ScoreCommonResponse
{
    QVector<UserGiftInfo> infos;
    bool can_send_score = false;
    qint64 left_time = 0;

    static void RegisterJSONConverter(JSONValueConverter<GetUserGiftInfoResponse> *converter);
};

// One gift a student may choose.
struct AvailableGiftInfo
{
    qint64 item_id = 0;
    QString item_name;
    QString item_url;
    int period = 0;

    static void RegisterJSONConverter(JSONValueConverter<AvailableGiftInfo> *converter);
};

struct GetAvailableGiftListResponse : ScoreCommonResponse
{
    QVector<AvailableGiftInfo> items;

    static void RegisterJSONConverter(JSONValueConverter<GetAvailableGiftListResponse> *converter);
};

struct GetUserScoreInfoResponse : ScoreCommonResponse
{
    int period = 0;
    qint64 reward_item_id = 0;
    QString reward_item_name;
    int reward_status = 0;
    int score = 0;
    bool target_item_is_set = false;
    // Unsigned like the other uids here, so values from 2^31 upwards stay positive.
    unsigned int uid = 0;
    int max_score = 0;
    QString item_url;
    int prev_max_score = 0;
    QString prev_item_url;

    static void RegisterJSONConverter(JSONValueConverter<GetUserScoreInfoResponse> *converter);
};

// The inherited code tells whether the choice was accepted; item_id stays 0 if the reply does not
// supply it.
struct SetTargetRewardResp : ScoreCommonResponse
{
    qint64 item_id = 0;

    static void RegisterJSONConverter(JSONValueConverter<SetTargetRewardResp> *converter);
};

// Pushed to a student who received a score card.
struct GetScoreCardNotifyResp
{
    QVector<unsigned int> score_list;
    QString item_url;
    int curr_score = 0;
    int max_score = 0;
    QString item_name;
    int send_card_reason = 0;

    static void RegisterJSONConverter(JSONValueConverter<GetScoreCardNotifyResp> *converter);
};

// Pushed when a student has earned a gift.
struct GetGiftItemNotifyResp
{
    unsigned int uid = 0;
    QString user_name;
    QString item_url;
    bool is_get_max_period_gift = false;

    static void RegisterJSONConverter(JSONValueConverter<GetGiftItemNotifyResp> *converter);
};

// Pushed when a student has chosen a gift.
struct FinishedChooseGiftNotifyResp
{
    unsigned int uid = 0;
    QString gift_name;

    static void RegisterJSONConverter(JSONValueConverter<FinishedChooseGiftNotifyResp> *converter);
};

} // namespace LS
