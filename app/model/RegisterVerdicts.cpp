#include "app/model/RegisterVerdicts.h"

#include <cstdio>

#include "app/model/BoardTexts.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/boardfacts/LegalityFilters.h"

namespace {

constexpr int kMostMenWithPrecalcData = 7;
constexpr u16 kUndecided = 65535;
// Far beyond any stipulation: "a mate of any length" for the temporary register.
constexpr u16 kAnyMatePlies = 601;
constexpr u16 kQuickestMateBound = 599;

std::wstring WithMoves(TBoardText text, int moves)
{
    const std::wstring format = BoardText(text);
    wchar_t buffer[160];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format.c_str(), moves);
    return buffer;
}

int CountMen(const TChessboard& board)
{
    int men = 0;
    for (int square = 0; square < 64; ++square)
        if (board.Fields[square]) ++men;
    return men;
}

// The single-queen-mate pattern was detected on the board when the Black move was made: the ply stack's
// marker holds 0 (target squares known) or 1 (pattern without targets).
bool HasSingleQueenMateMarker(const TChessboard& board)
{
    return board.PlyStack && board.PlyStack->SearchState.Data.LevelTargetMode <= 1;
}

// The precalculated data's verdict; `bAsked` tells whether the data cover the position at all, `bLeave`
// that they answered with neither a mate nor a no-mate (the status line is then left as it is).
std::wstring GlobalRegisterVerdict(const TChessboard& board, bool& bAsked, bool& bLeave)
{
    bAsked = bLeave = false;
    if (CountMen(board) > kMostMenWithPrecalcData && !HasSingleQueenMateMarker(board)) return {};
    if (!HasNoCastlingOrEnPassantRights(board)) return {};
    TGlobalSubregister* sub = GetOrLoadSubregisterUnfiltered(board);
    if (!sub) return {};
    bAsked = true;
    u16 plies = kUndecided;
    try {
        plies = IsMateByIndex(sub, board);
    } catch (...) {
        // A damaged entry gives no verdict; the register says so in its own message.
    }
    ReleaseGlobalSubregister(sub);
    if (plies == 0) return BoardText(TBoardText::RegisterNoMate);
    if (plies == kUndecided) {
        bLeave = true;
        return {};
    }
    return WithMoves(TBoardText::RegisterMateIn, plies / 2 + 1);
}

std::wstring TemporaryRegisterVerdict(const TChessboard& board, const TProblemContext* problem)
{
    const TAggregatedTemporaryChessboardRegister* reg = problem ? problem->TemporaryRegister : nullptr;
    // A register without buckets holds nothing; sizing it here would drop what another size holds.
    if (!reg || reg->BucketCount == 0) return {};
    if (reg->Find(kAnyMatePlies, board, 0, 0) != TR_MATE) return {};
    i32 plies = reg->FindQuickestMate(kQuickestMateBound, board, 0, 0);
    if (plies < 1) plies = kAnyMatePlies;
    return WithMoves(TBoardText::TemporaryRegisterMateIn, plies / 2 + 1);
}

}  // namespace

std::wstring RegisterVerdictAfterBlackMove(TChessboard& board, const TProblemContext* problem, bool* pbLeaveStatus)
{
    if (pbLeaveStatus) *pbLeaveStatus = false;
    if (!board.IsWhiteToMove()) return {};
    bool bAsked = false, bLeave = false;
    const std::wstring verdict = GlobalRegisterVerdict(board, bAsked, bLeave);
    if (pbLeaveStatus) *pbLeaveStatus = bLeave;
    if (bAsked) return verdict;
    if (board.HasWhiteMateInOne()) return WithMoves(TBoardText::RegisterMateIn, 1);
    return TemporaryRegisterVerdict(board, problem);
}
