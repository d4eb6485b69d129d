// The clipboard commands of the main window: copying the position, the problem and the moves made, and
// pasting a move list, a FEN, a position id, a problem text or a picture of a chessboard. The clipboard
// is outside input: whatever it holds, a paste that cannot be read changes nothing and says why.
#pragma once
#include <windows.h>

#include <string>

#include "problems/ProblemContext.h"

// Text on the clipboard (CopyTextToClipboard, CopyWideTextToClipboard): app/state/ClipboardText.h.
#include "app/state/ClipboardText.h"

// While a progress-panel thread line is hovered, the copies of a position take that line's position.
void CopyFENToClipboard(bool bPlacementOnly);
// The hovered thread line's placement, or its position as a problem; false when no line is hovered.
bool CopyHoveredLineFENToClipboard();
bool CopyHoveredLineProblemText();
void CopyProblemTextToClipboard(bool bWithVariants, bool bWithTags);
bool CopyMovesToClipboard(bool bShortNotation);
void PasteFromClipboard(TProblemContext* problem, bool bMirror);
// The clipboard's text (empty when there is none, with a message).
std::string ReadClipboardText();
// True when the problem's start board received the recognised position.
bool RecognizeClipboardBitmap(HBITMAP bitmap, TProblemContext& problem);
