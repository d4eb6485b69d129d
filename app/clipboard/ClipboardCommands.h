// The clipboard commands of the main window: copying the position, the problem and the moves made, and
// pasting a move list, a FEN, a position id, a problem text or a picture of a chessboard. The clipboard
// is outside input: whatever it holds, a paste that cannot be read changes nothing and says why.
#pragma once
#include <windows.h>

#include <string>

#include "problems/ProblemContext.h"

void CopyTextToClipboard(const std::string& text);
void CopyWideTextToClipboard(const std::wstring& text);
void CopyFENToClipboard(bool bPlacementOnly);
void CopyProblemTextToClipboard(bool bWithVariants, bool bWithTags);
bool CopyMovesToClipboard(bool bShortNotation);
void PasteFromClipboard(TProblemContext* problem, bool bMirror);
// The clipboard's text (empty when there is none, with a message).
std::string ReadClipboardText();
// True when the problem's start board received the recognised position.
bool RecognizeClipboardBitmap(HBITMAP bitmap, TProblemContext& problem);
