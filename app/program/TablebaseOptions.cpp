#include "app/program/TablebaseOptions.h"

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "platform/UserNotice.h"
#include "platform/IniFile.h"
#include "tablebase/LiChessClient.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseSettings.h"

// The key TablebaseService (like the database *Host keys) is read only when present: without it the default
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

void ShowTablebaseNotice(const std::string& caption, const std::string& text)
{
    ShowUserNotice(AnsiToWide(caption), AnsiToWide(text));
}
