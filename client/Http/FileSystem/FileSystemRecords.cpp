/*
 * Ties the JSON keys of drive answers to the fields of the records. Each function lists only the
 * fields its own type adds; code and msg are bound once, for the base record, so a derived record
 * is complete only after both conversions have run. A new field needs a line here, or it keeps its
 * initial value.
 */
#include "FileSystemRecords.h"

#include "Http/Global/JSONValueConverter.h"
#include "Http/ServiceReplyRules.h"

namespace LS {

// The code is bound by the shared service rules rather than as a plain field, in line with
// parseCommonResp(), which reads it by the same rules.
void FSCommonResponse::RegisterJSONConverter(JSONValueConverter<FSCommonResponse> *converter)
{
    ServiceReplyRules::registerCode(converter, &FSCommonResponse::code);
    converter->registerField(QStringLiteral("msg"), &FSCommonResponse::msg);
}

void FSFileResponse::RegisterJSONConverter(JSONValueConverter<FSFileResponse> *converter)
{
    converter->registerField(QStringLiteral("fileurl"), &FSFileResponse::fileurl);
    converter->registerField(QStringLiteral("filepath"), &FSFileResponse::filepath);
    converter->registerField(QStringLiteral("transurl"), &FSFileResponse::transurl);
    converter->registerField(QStringLiteral("trans_status"), &FSFileResponse::trans_status);
    converter->registerField(QStringLiteral("create_time"), &FSFileResponse::create_time);
    converter->registerField(QStringLiteral("file_size"), &FSFileResponse::file_size);
    converter->registerField(QStringLiteral("upload_status"), &FSFileResponse::upload_status);
    converter->registerField(QStringLiteral("trans_result_code"),
                             &FSFileResponse::trans_result_code);
    converter->registerField(QStringLiteral("trans_zip_url"), &FSFileResponse::trans_zip_url);
    // The member cannot take the key's name, since public is a C++ keyword.
    converter->registerField(QStringLiteral("public"), &FSFileResponse::is_public);
}

void FSDirResponse::RegisterJSONConverter(JSONValueConverter<FSDirResponse> *converter)
{
    converter->registerField(QStringLiteral("dir"), &FSDirResponse::dir);
    converter->registerField(QStringLiteral("create_time"), &FSDirResponse::create_time);
    converter->registerField(QStringLiteral("public"), &FSDirResponse::is_public);
}

// The listing has a "public" flag of its own, apart from those of its files and folders.
void FSCDResponse::RegisterJSONConverter(JSONValueConverter<FSCDResponse> *converter)
{
    converter->registerField(QStringLiteral("cd_dir"), &FSCDResponse::cd_dir);
    converter->registerRepeatedMessage(QStringLiteral("files"), &FSCDResponse::files);
    converter->registerRepeatedMessage(QStringLiteral("dirs"), &FSCDResponse::dirs);
    converter->registerField(QStringLiteral("public"), &FSCDResponse::is_public);
}

// The file sits in an object under "file", so it is bound as a nested record with the keys of
// FSFileResponse.
void FSGetFileResponse::RegisterJSONConverter(JSONValueConverter<FSGetFileResponse> *converter)
{
    converter->registerNestedField(QStringLiteral("file"), &FSGetFileResponse::file);
}

void FSUploadFileResponse::RegisterJSONConverter(
    JSONValueConverter<FSUploadFileResponse> *converter)
{
    converter->registerField(QStringLiteral("file_path"), &FSUploadFileResponse::file_path);
}

} // namespace LS
