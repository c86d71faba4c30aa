/*
 * Looks texts up in the shared Locale table, which Locale::Init must have filled.
 */
#include "LocaleText.h"

#include "Locale.h"

namespace LS {

QString text(const char *id)
{
    return Locale::GetInstance()->GetStringFromID(QLatin1String(id));
}

QString text(const char *id, int value)
{
    return text(id).arg(value);
}

} // namespace LS
