/*
 * Words last-move notices, mate kinds and move lists, and answers queries on the summary kept in a
 * problem's register. Functions that fill a caller's string clear it first, so one buffer can be
 * used repeatedly. The two result queries hold the register's lock until they return, since flag,
 * direction and plies must belong to the same result.
 */
#include "app/program/SolutionTexts.h"

#include "platform/TextUtils.h"
#include "core/MoveText.h"
#include "app/program/GuiMoveTexts.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

std::string MoveTextOnBoard(const TMove& move, const TChessboard* board)
{
    char text[8] = {};
    if (!board) {
        Move2String(move, text, FT_PAWN, false);
        return text;
    }
    const u8 figure = board->Fields[move.From];
    // A pawn that changes file captures even when its target square is empty: en passant from e5
    // to d6 finds d6 empty before the move.
    const bool bCapture = board->Fields[move.To] != 0 ||
                          (FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To));
    Move2String(move, text, figure, bCapture);
    return text;
}

}  // namespace

void GetLastMoveNoMateText(const TChessboard& board, std::wstring& text)
{
    text.clear();
    if (board.PliesLeft != 0) return;
    text = SelectLanguageText(L"Ostatni ruch, brak mata. ", L"Last move, no mate. ",
                              L"\u041e\u0441\u0442\u0430\u043d\u043d\u0456\u0439 \u0445\u0456\u0434, \u043c\u0430\u0442\u0443 "
                              L"\u043d\u0435\u043c\u0430\u0454. ");
    if (board.BlackKingChecker < 0) return;
    TMove moves[MaxMovesPerPosition];
    const u8 generated = board.GenerateBlackCheckEvasions(moves);
    // The filter leaves the legal moves at the front of the array, so entries from count onwards
    // must not be read.
    const u8 count = KeepLegalBlackMoves(board, moves, generated);
    text += count == 1 ? SelectLanguageText(L"Obrona: ", L"Defence: ", L"\u0417\u0430\u0445\u0438\u0441\u0442: ")
                       : SelectLanguageText(L"Obrony: ", L"Defences: ", L"\u0417\u0430\u0445\u0438\u0441\u0442\u0438: ");
    for (u8 i = 0; i < count; ++i) {
        if (i) text += L", ";
        text += AnsiToWide(MoveTextOnBoard(moves[i], &board));
    }
}

std::wstring GetMateKindText(int mateKind)
{
    if (mateKind == 0 || mateKind == 1) return std::wstring();
    if (mateKind == 3)
        return SelectLanguageText(L" mat idealny", L" ideal mate", L" \u0456\u0434\u0435\u0430\u043b\u044c\u043d\u0438\u0439 \u043c\u0430\u0442");
    return SelectLanguageText(L" mat wzorcowy", L" model mate", L" \u0447\u0438\u0441\u0442\u0438\u0439 \u043c\u0430\u0442");
}

void FormatNumberedMoveList(const std::vector<TMove>& moves, std::string& buffer, bool bNewline,
                            const TChessboard* board)
{
    buffer.clear();
    // An empty list still yields this one line feed.
    if (bNewline) buffer += '\n';
    std::string move;
    for (size_t i = 0; i < moves.size(); ++i) {
        FormatMoveWithBoard(moves[i], &move, board);
        // Without bNewline each entry ends in a space, the last one too, so two moves give "1. x
        // 2. y ".
        buffer += std::to_string(i + 1) + ". " + move + (bNewline ? "\n" : " ");
    }
}

// The window reads the marks while a solve may be recording its result: under the register's lock.
bool HasHeaderMate(const TChessboardRegister<bool>& solved, int depth)
{
    TSharedSpinLockGuard guard(solved.Lock);
    const bool bRecorded = solved.Summary.HasCompleteResult != 0;
    if (depth < 0) return bRecorded;
    // A mate recorded for 5 plies answers yes to 5, and no to 3 or 7.
    return bRecorded && depth == solved.Summary.Plies;
}

bool HasHeaderNoMate(const TChessboardRegister<bool>& solved, int depth)
{
    TSharedSpinLockGuard guard(solved.Lock);
    const bool bRecorded = solved.Summary.HasPartialResult != 0;
    if (depth < 0 || !bRecorded) return bRecorded;
    // The direction word of the summary: not 0 when the result holds from the recorded depth upwards.
    if (solved.Summary.PartialHasKeyMove != 0) return depth >= solved.Summary.Plies;
    // With 5 plies recorded, this direction accepts 3 and 5 but refuses 7; the other accepts 5 and
    // 7 but refuses 3.
    return depth <= solved.Summary.Plies;
}

// The pointer leads into the register itself, so it must not outlive it.
const TSolvedProblemSummary* GetSolvedHeader(const TChessboardRegister<bool>& solved) { return &solved.Summary; }
