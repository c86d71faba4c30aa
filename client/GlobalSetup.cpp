#include "GlobalSetup.h"

#include "Common/DomainConfig.h"
#include "Common/FileSystemUploader.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "DiskSpaceManager.h"
#include "GlobalConfig.h"
#include "Http/Global/GlobalNetworkManager.h"

#include "Base/Locale.h"
#include "Base/SingleApplication.h"
#include "Base/log/Log.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace {

const char kAppFontFamily[] = "PingFang SC";

// The family the client asks for is a macOS font; elsewhere it resolves to the
// first installed font that covers Simplified Chinese.
void SetApplicationFont()
{
    const QString family = QLatin1String(kAppFontFamily);
    QFontDatabase fonts;
    if (!fonts.hasFamily(family)) {
        QStringList cjk{QStringLiteral("WenQuanYi Micro Hei")};
        cjk << fonts.families(QFontDatabase::SimplifiedChinese);
        cjk.removeDuplicates();
        QFont::insertSubstitutions(family, cjk);
    }
    QApplication::setFont(QFont(family));
}

} // namespace

void GlobalInit()
{
    LS::DomainConfig::GetInstance();
    LS::Locale::GetInstance()->Init(QStringLiteral(":/Locales/zh-CN.txt"));
    SetApplicationFont();
    LS::Log::GetInstance()->SetKey(QStringLiteral("Classroom"));
    LS::Log::GetInstance()->Init();
    LS::ZoneFrameWrapper::GetInstance()->Init();
    LS::GlobalNetworkManager::GetInstance()->startThread();
    // Made here on the GUI thread, before the check thread reads it.
    LS::GlobalConfig::GetInstance();
    LS::DiskSpaceManager::GetInstance()->StartCheck();
}

void GlobalUnInit()
{
    // Every call still running ends here, and its receivers hear of it: they may log, use the
    // real-time bridge or the upload client, so all of those still live.
    LS::GlobalNetworkManager::GetInstance()->exitThread();
    LS::ZoneFrameWrapper::GetInstance()->UnInit();
    LS::ZoneFrameWrapper::DestroyInstance();
    // A thread still running when its object is destroyed at exit would abort.
    LS::DiskSpaceManager::GetInstance()->StopCheck();
    LS::FileSystemUploader::Destroy();
    LS::Log::GetInstance()->UnInit();
    LS::SingleApplication::DestroySingleApp();
}
