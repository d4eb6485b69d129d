#include "app/program/TablebaseOptions.h"

#include <atomic>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "platform/UserNotice.h"
#include "platform/IniFile.h"
#include "tablebase/LiChessClient.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseSettings.h"

// The key TablebaseService is read only when present: without it the default service is used and nothing
// changes. It names the host alone; a text that is no host name leaves the client without a connection, and
// every look-up then fails as without internet, with no message.
void ApplyTablebaseOptions(bool bSecondInstance)
{
    EngineSettings.Tablebase.IsSecondInstance = bSecondInstance;
    const std::wstring host = ReadIniString(GetOptionsFilePath(), L"chess", kTablebaseServiceKey);
    EngineSettings.Tablebase.Service = host.empty() ? TTablebaseSettings{}.Service : TablebaseServiceOfHost(WideToAnsi(host));
    SetTablebaseMessageHook(ShowTablebaseNotice);
    ReconnectLiChessClient();
}

namespace {
std::atomic<TTablebaseBoxHook> TablebaseBoxHook{nullptr};
}

void SetTablebaseBoxHook(TTablebaseBoxHook hook) { TablebaseBoxHook.store(hook); }

void ShowTablebaseNotice(TTablebaseMessageOwner owner, const std::string& caption, const std::string& text)
{
    if (const TTablebaseBoxHook hook = TablebaseBoxHook.load()) {
        hook(owner == TTablebaseMessageOwner::MainWindow, AnsiToWide(caption), AnsiToWide(text));
        return;
    }
    ShowUserNotice(AnsiToWide(caption), AnsiToWide(text));
}
