// What a pasted text means for the current problem: a list of moves played from the shown position, a
// FEN, a position id, a problem text or an award note with a FEN, tried in that order. Pasted text is
// outside input of any length and any bytes: a text that none of the readers takes changes nothing and
// says why.
#pragma once
#include <functional>
#include <string>

#include "problems/ProblemContext.h"

// The copy that the move reader sees: move numbers ("1.", "12 ") at the start or after a blank are left out.
std::string FilterMoveNumbers(const std::string& text);
// "17 #3 ..." -> "#3 ...": a leading problem number before the stipulation is dropped.
std::string DropLeadingProblemNumber(const std::string& text);

struct TPasteOutcome {
    bool bMoves = false;            // a move list: Board is the last board made
    TChessboard* Board = nullptr;   // the board to show
    bool bFenFlags = false;         // the FEN named castling or en-passant details that are not kept
    std::wstring Comment;           // the solution comment of a problem text
};

// What the window does while a text is read: show the start board once the text is no move list (before the
// position readers run), and clear the status line when an award note holds no position either.
struct TPasteWindowSteps {
    std::function<void()> ShowStartBoard;
    std::function<void()> AwardNotFound;
};

// Interprets the (trimmed) text on the problem. Throws std::string, std::wstring or ChessException when
// no reader takes it; then the problem, its start board and the redo lists are as they were.
TPasteOutcome InterpretPastedText(TProblemContext& problem, const std::string& text, bool bUnicodeOffered,
                                  const std::wstring& unicodeText, const TPasteWindowSteps& steps = {});

// A pasted position that differs from the one it replaces takes none of the old one's answers along: its
// expected keys and first-move order and the keys found for it. Its variants stay, and so does the
// description: a pasted problem text gives its own, a FEN leaves the user's text alone. The edit record
// pushed before the paste brings the answers back with Ctrl+Z.
void ForgetAnswersOfReplacedPosition(TProblemContext& problem);

// The comment of a pasted problem as the new description; pasted as a mirror it gets (or loses) "Mirror: ".
std::wstring PastedDescription(const std::wstring& comment, bool bMirror);

// Mirrors a stored variant on its ranks; a castling move cuts it there (false).
bool MirrorSolutionList(TVariant& variant);
bool MirrorAllVariants(TVariantMap& variants);

// A whole board as recognised from a picture replaces the start position's squares, legal or not.
void ApplyRecognisedSquares(TProblemContext& problem, const u8 squares[64]);
