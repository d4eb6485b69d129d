// The variants of the current problem in the window: showing a stored variant on the board (at once, or
// move by move on a thread of its own), saving the moves made as a variant, and the in-place combo box
// that names a variant to save, show, animate, rename or delete. GUI thread unless said otherwise.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/VariantMatching.h"
// The animation's state and the count of variants being shown: app/state/ControlState.h.
#include "app/state/ControlState.h"
#include "problems/Variants.h"

// What the variant combo box is for: 0 save, 1 show, 2 animate, 3 delete, 4 rename.
enum : uint8_t { VCM_SAVE = 0, VCM_SHOW = 1, VCM_ANIMATE = 2, VCM_DELETE = 3, VCM_RENAME = 4 };

extern HWND VariantNameCombo;
extern uint8_t VariantComboMode;
// The stored variant that the rename names (set by the variant context menu); empty for none.
extern std::wstring RenameTargetVariant;
// The items of the variant-list menu (ids 1900 upward): the variant's name and the move text the item
// points at (empty for the whole variant and the separator).
extern std::vector<std::wstring> VariantListNames;
extern std::vector<std::string> VariantListMoves;

// The current problem's redo list as moves, the next one last.
std::vector<TMove> CurrentRedoMoves();

// Shows the variant from the start position (the moves already made are taken back first). With rewind
// the moves are taken back again, ready for "Redo move". False when a stored move is invalid.
bool DisplayVariant(const TVariant& variant, bool bRewind, bool bClearStatus);
// Shows (or with bAnimate plays move by move) the main variant; without bForce only at the start position
// with nothing to redo.
void DisplayMainVariant(bool bForce, bool bRewind, bool bAnimate, bool bClearStatus);
// Called after a problem is shown: the main variant is shown when the options say so.
void ShowMainVariantAutomatically();
// Command 270.
void SaveMovesAsMainVariant();
// Starts the animation of the variant on a thread of its own (nothing while one runs).
void StartVariantAnimation(const TVariant& variant);
// Stops the animation and waits for its thread (program end).
void StopVariantAnimationAndWait();

void OpenVariantNameCombo(uint8_t mode);
// Enter in the combo box.
void CommitVariantNameCombo();
void CloseVariantNameCombo();

// The right click on the main-variant mark: sets the items of the variant menu (and the variant a rename
// names: the one the moves made follow furthest) and shows the menu at the screen point.
void ShowVariantMenu(POINT screenPoint);

// Commands 214 and 216: every stored variant as text on the clipboard (asks first whether comments go with
// them when any variant has one; Cancel copies an empty text).
void CopyVariantsToClipboard(bool shortNotation);

// Shows the variant of the menu list with this index.
void ShowVariantListItem(unsigned index);
