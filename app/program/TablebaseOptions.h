// The tablebase client's options: copied from the options file's values into the client's settings after the
// file is read, with the service's host of the key "TablebaseService" (asked on port 80 in plain HTTP).
#pragma once
#include <string>

#include "tablebase/TablebaseCacheFile.h"

inline constexpr const wchar_t* kTablebaseServiceKey = L"TablebaseService";

// Reads the service's host (a missing key keeps the public service), marks a second instance (its cache files
// are read-only), and connects the client to the service.
void ApplyTablebaseOptions(bool bSecondInstance);
// How the client's file messages reach the user: a message box with the information icon, owned by the main
// window or by none as the client asks, through the box hook the window program installs; without one, through
// the user-notice hook.
void ShowTablebaseNotice(TTablebaseMessageOwner owner, const std::string& caption, const std::string& text);
using TTablebaseBoxHook = void (*)(bool bOwnedByMainWindow, const std::wstring& caption, const std::wstring& text);
void SetTablebaseBoxHook(TTablebaseBoxHook hook);
