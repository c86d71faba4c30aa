#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

namespace LS {

template<typename R> class JSONValueConverter;

// Result pair that every cloud-drive reply starts with.
struct FSCommonResponse
{
    int code = -1;
    QString msg;

    static void RegisterJSONConverter(JSONValueConverter<FSCommonResponse> *converter);
};

// One file of the drive.
struct FSFileResponse
{
    QString fileurl;
    QString filepath;
    QString transurl;
    QString trans_zip_url;
    unsigned int trans_status = 0; // 1 and 4 converting, 2 done, 3 failed
    unsigned int create_time = 0;
    unsigned int file_size = 0;
    unsigned int upload_status = 0; // 1 being processed, 2 done
    int trans_result_code = 0;
    bool is_public = false;

    static void RegisterJSONConverter(JSONValueConverter<FSFileResponse> *converter);
};

// One folder of the drive.
struct FSDirResponse
{
    QString dir;
    int create_time = 0;
    bool is_public = false;

    static void RegisterJSONConverter(JSONValueConverter<FSDirResponse> *converter);
};

struct FSCDResponse : FSCommonResponse
{
    QString cd_dir;
    QVector<FSFileResponse> files;
    QVector<FSDirResponse> dirs;
    bool is_public = false;

    static void RegisterJSONConverter(JSONValueConverter<FSCDResponse> *converter);
};

struct FSGetFileResponse : FSCommonResponse
{
    FSFileResponse file;

    static void RegisterJSONConverter(JSONValueConverter<FSGetFileResponse> *converter);
};

struct FSUploadFileResponse : FSCommonResponse
{
    QString file_path;

    static void RegisterJSONConverter(JSONValueConverter<FSUploadFileResponse> *converter);
};

struct FSDelDirResponse : FSCommonResponse
{
};
struct FSDelFileResponse : FSCommonResponse
{
};
struct FSCreateDirResponse : FSCommonResponse
{
};
struct FSTransCodeResponse : FSCommonResponse
{
};

// The upload pre-check: is this file (by folder, name and content) needed?
struct FSUploadFileRequest
{
    QString upload_dir;
    QString filename;
    QString md5; // lower-case hex
    unsigned int file_size = 0;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::FSFileResponse)
