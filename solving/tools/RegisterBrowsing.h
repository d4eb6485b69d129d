// Looking into the global register of precalculated data from the window: its memory and loaded types,
// the verdict and index of the displayed position, stepping through the positions of its type by index
// or to a given index, the positions of the type's longest mate, and the status line after an edit.
//
// Portable: the window hands in the displayed board and how to ask and show (TPrecalcCheckUi); a board
// is replaced only by a position that decoded. GUI thread only.
#pragma once
#include <map>
#include <string>

#include "core/Types.h"
#include "solving/tools/PrecalcCheck.h"

struct TChessboard;
struct TSubregisterListEntry;

// The text of the register-status message: memory, pending loads, loaded types and types without data.
std::wstring FormatGlobalRegisterStatus(u64 bytes, u64 pendingLoads, const std::map<std::string, TSubregisterListEntry>& details, u64 nowTick);
// "#3", "Brak mata w tej pozycji" or "Brak danych o tej pozycji", then " (indeks tej pozycji: N)".
std::wstring FormatPositionVerdict(u16 value, u64 index);
// Trimmed text of decimal digits only, within 64 bits; false for anything else (empty text included).
bool ParsePositionIndexText(const std::string& text, u64& index);
// The material text of the status line: "2+1", with "  DB: #3" or "  DB: Brak mata w tej pozycji".
std::wstring FormatMaterialVerdict(int whiteMen, int blackMen, bool bHasValue, u16 value);

void ShowGlobalRegisterStatus(const TPrecalcCheckUi& ui);
void ShowPositionInformation(const TChessboard& displayed, const TPrecalcCheckUi& ui);
// Moves the displayed position to the nearest index in the direction (+1, -1) that decodes to a position;
// true when it changed.
bool GoToAdjacentPositionOfType(TChessboard& displayed, int step, const TPrecalcCheckUi& ui);
// True when the displayed position became the position of the index.
bool PastePositionOfTypeByIndex(TChessboard& displayed, const std::string& text, const TPrecalcCheckUi& ui);
// The next or previous position of the type's longest mate, decoded into `target` (the problem's start
// board, which the caller has put back to the start first); true when it changed. The status text shows
// the mate, the position counter and the number of positions listed.
bool GoToMaxMatePositionOfType(const TChessboard& displayed, TChessboard& target, bool bPrevious, const TPrecalcCheckUi& ui);
// Forgets the longest-mate browsing (a new file, or the type's data unloaded).
void ResetMaxMateBrowsing();
// The status line after an edit: the material and the register's verdict; sets or clears the board's
// coverage flag.
void ShowPrecalculatedResultForPosition(TChessboard& board, const TPrecalcCheckUi& ui);
