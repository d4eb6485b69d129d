#include "app/program/TablebaseOptions.h"

#include <atomic>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "platform/UserNotice.h"
#include "platform/IniFile.h"
#include "tablebase/LiChessClient.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseSettings.h"

// The key TablebaseService is read only when present: without it the default
// service is used and nothing changes; the window checks set it to point the client at a loopback server.
void ApplyTablebaseOptions(bool bSecondInstance)
{
    EngineSettings.Tablebase.IsSecondInstance = bSecondInstance;
    const std::wstring address = ReadIniString(GetOptionsFilePath(), L"chess", kTablebaseServiceKey);
    THttpTarget service = TTablebaseSettings{}.Service;
    if (!address.empty() && !ParseTablebaseServiceAddress(WideToAnsi(address), service))
        ShowUserNotice(L"Warning", std::wstring(kTablebaseServiceKey) + L"=" + address +
                                       L": not an address of the form http://host:port; the default service " +
                                       AnsiToWide(FormatTablebaseServiceAddress(service)) + L" is used.");
    EngineSettings.Tablebase.Service = service;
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
