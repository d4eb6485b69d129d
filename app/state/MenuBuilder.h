// Builds the menus and the accelerator table from the static tables, and gives every item the text of the
// current language.
#pragma once
#include <windows.h>

// Creates the menu bar, the tray and context menus, the processor-affinity items and the accelerator table.
void BuildMenusAndAccelerators();
// Puts the current language's texts on every menu when the language changed (or on the first call).
void SetMenuTexts();
// Texts and enabled state of the manual engine-control items; clears bOk when a change fails.
void SetAnalysisOrderMenuTexts(bool& bOk);

extern int LastAppliedLanguage;
extern bool MenuTextsStale;

// The popup of a context menu built by BuildContextMenu (its first item), the menu TrackPopupMenu shows.
HMENU ContextPopup(HMENU holder);
