/*
 * Ties the keys of the service's JSON replies to struct members, so that a converter can fill a
 * struct from parsed text. Each reply registers its code through ServiceReplyRules and msg as a
 * plain field, while its list or address follows under a key of its own.
 */
#include "SupervisionRecords.h"

#include "Http/Global/JSONValueConverter.h"
#include "Http/ServiceReplyRules.h"

namespace LS {

void SubjectInfo::RegisterJSONConverter(JSONValueConverter<SubjectInfo> *converter)
{
    // The key is the wire name: a member can be renamed freely, but a changed key no longer
    // matches what the service sends.
    converter->registerField(QStringLiteral("subject_id"), &SubjectInfo::subject_id);
    converter->registerField(QStringLiteral("subject_name"), &SubjectInfo::subject_name);
}

void GetSupervisionInfoResponse::RegisterJSONConverter(
    JSONValueConverter<GetSupervisionInfoResponse> *converter)
{
    ServiceReplyRules::registerCode(converter, &GetSupervisionInfoResponse::code);
    converter->registerField(QStringLiteral("msg"), &GetSupervisionInfoResponse::msg);
    converter->registerRepeatedMessage(QStringLiteral("infos"), &GetSupervisionInfoResponse::infos);
}

void GetSubjectListReponse::RegisterJSONConverter(
    JSONValueConverter<GetSubjectListReponse> *converter)
{
    ServiceReplyRules::registerCode(converter, &GetSubjectListReponse::code);
    converter->registerField(QStringLiteral("msg"), &GetSubjectListReponse::msg);
    converter->registerRepeatedMessage(QStringLiteral("infos"), &GetSubjectListReponse::infos);
}

// Here code starts at 0, while the two list replies start at -1, so an object nothing has filled
// reads differently.
void MonitorHostAddress::RegisterJSONConverter(JSONValueConverter<MonitorHostAddress> *converter)
{
    ServiceReplyRules::registerCode(converter, &MonitorHostAddress::code);
    converter->registerField(QStringLiteral("msg"), &MonitorHostAddress::msg);
    converter->registerField(QStringLiteral("service_addr"), &MonitorHostAddress::service_addr);
}

} // namespace LS
