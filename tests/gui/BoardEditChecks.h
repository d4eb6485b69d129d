// The board as a user edits and plays it: a position set up by clicks and drags in position-setting mode,
// the edit history, transforms, moves entered by dragging (a legal one played, an illegal one refused),
// moves taken back and replayed, and the clipboard both ways: FEN copied, FEN, move lists and a picture
// of a board pasted, and garbage text and a random picture refused with the position unchanged.
#pragma once
#include <string>

// `boardPicture` is a 32-bit BMP of a diagram whose position is `boardPictureFen` (placement only).
void RunBoardEditChecks(const std::wstring& program, const std::wstring& folder, const std::wstring& boardPicture,
                        const std::string& boardPictureFen);
