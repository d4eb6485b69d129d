// Variants, tags, comments, the description and its database link in the window, as a user works with
// them: animate a variant, save the moves made as the main variant and under a new name, comment a move,
// delete a variant, change the tags and the description, save, reload, and follow the link; a variant chosen
// from the list of the variants icon whose move cannot be played.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Hears which addresses the program under test hands to the shell to open; nothing is started meanwhile.
struct TShellOpenWatch {
    // Starts listening in the program that owns the window; false when it cannot.
    std::function<bool(HWND window)> Start;
    // Ends it, once the program has ended.
    std::function<void()> Stop;
    // The addresses heard so far.
    std::function<std::vector<std::wstring>()> Opened;
};

void RunVariantChecks(const std::wstring& program, const std::wstring& folder, const TShellOpenWatch& watch);
