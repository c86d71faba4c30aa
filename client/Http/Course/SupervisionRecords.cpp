#include "SupervisionRecords.h"

#include "Http/Global/JSONValueConverter.h"

namespace LS {

void SubjectInfo::RegisterJSONConverter(JSONValueConverter<SubjectInfo> *converter)
{
    converter->registerField(QStringLiteral("subject_id"), &SubjectInfo::subject_id);
    converter->registerField(QStringLiteral("subject_name"), &SubjectInfo::subject_name);
}

void GetSupervisionInfoResponse::RegisterJSONConverter(
    JSONValueConverter<GetSupervisionInfoResponse> *converter)
{
    converter->registerField(QStringLiteral("code"), &GetSupervisionInfoResponse::code);
    converter->registerField(QStringLiteral("msg"), &GetSupervisionInfoResponse::msg);
    converter->registerRepeatedMessage(QStringLiteral("infos"), &GetSupervisionInfoResponse::infos);
}

void GetSubjectListReponse::RegisterJSONConverter(
    JSONValueConverter<GetSubjectListReponse> *converter)
{
    converter->registerField(QStringLiteral("code"), &GetSubjectListReponse::code);
    converter->registerField(QStringLiteral("msg"), &GetSubjectListReponse::msg);
    converter->registerRepeatedMessage(QStringLiteral("infos"), &GetSubjectListReponse::infos);
}

void MonitorHostAddress::RegisterJSONConverter(JSONValueConverter<MonitorHostAddress> *converter)
{
    converter->registerField(QStringLiteral("code"), &MonitorHostAddress::code);
    converter->registerField(QStringLiteral("msg"), &MonitorHostAddress::msg);
    converter->registerField(QStringLiteral("service_addr"), &MonitorHostAddress::service_addr);
}

} // namespace LS
