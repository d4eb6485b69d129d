#include "search/trialsearches/UnblockTrials.h"

#include <cstring>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/trialsearches/SweepingWhiteRook.h"
#include "search/boardtests/LineOfPlayTracing.h"

namespace {

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

int Material(u8 queens, u8 rooks, u8 bishops, u8 knights, u8 pawns)
{
    return (u8)(9 * queens) + (u8)(5 * rooks) + (u8)(3 * bishops) + (u8)(3 * knights) + pawns;
}

u8 ListAllBlackOfCodes(TChessboard& board, bool pawns)
{
    u8 added = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        const bool wanted = pawns ? code == BPAWN : (IsBlackFigure(code) && code >= BBISHOP);
        if (wanted && AddDontLetFigureUnblockSquare(board, sq) != 255) ++added;
    }
    return added;
}

// Removes entry i from both field lists, frees the last slot and drops the heuristic with the last entry.
// The root fields move down with the entries: they belong to the entries by index, and left in place each
// later figure would be read with the root field of the figure before it. HeurParams, which packs the list,
// is computed afresh: with the old value the trimmed list's results would be filed and found under the key
// of a list the position no longer has.
void RemoveEntry(TChessboard& board, int i)
{
    TSearchStateData& s = StateOf(board);
    const int n = s.UnblockCount;
    for (int j = i; j + 1 < n; ++j) {
        s.UnblockCurrentFields[j] = s.UnblockCurrentFields[j + 1];
        s.UnblockRootFields[j] = s.UnblockRootFields[j + 1];
        board.DontLetFigureUnblock[j] = board.DontLetFigureUnblock[j + 1];
    }
    s.UnblockCurrentFields[n - 1] = NoSquare;
    board.DontLetFigureUnblock[n - 1] = NoSquare;
    s.UnblockCount = (u8)(n - 1);
    if (s.UnblockCount == 0) board.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
    board.HeurParams = ComputeHeurParams(board);
}

// Every free field of the black king lies off the board edge (files and ranks 1 to 6).
bool AreBlackKingFreeFieldsOffTheEdge(TChessboard& board)
{
    const int king = board.BlackKingSquare();
    board.Fields[king] = EMPTY;
    const int free = CountBlackKingFreeFields(board);
    int inner = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            if (f < 1 || f > 6 || r < 1 || r > 6) continue;
            if (IsBlackFigure(board.Fields[MakeSquare(f, r)]) || IsFieldAttackedByWhite(board, f, r)) continue;
            ++inner;
        }
    board.Fields[king] = BKING;
    return free == inner;
}

// The listed black rook on a lone candidate square goes although its trial passed, when the list covers
// all of Black's officers under the strict edge heuristic and the king's free fields lie off the edge.
bool IsSurplusCandidateRook(TChessboard& board, int i)
{
    TSearchStateData& s = StateOf(board);
    const int sq = s.UnblockCurrentFields[i];
    if (sq > 63 || board.Fields[sq] != BROOK || s.UnblockCandidateCount != 1) return false;
    bool candidate = false;
    for (int k = 0; k < s.UnblockCandidateCount && k < 8; ++k) candidate |= s.UnblockCandidateFields[k] == sq;
    if (!candidate) return false;
    const int officers = board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights;
    if (s.UnblockCount <= 1 || s.UnblockCount != officers) return false;
    if (!(board.Heur & SH_KEEPKINGONTHEEDGE) || !s.KeepKingOnTheEdgeStrict) return false;
    return AreBlackKingFreeFieldsOffTheEdge(board);
}

// Puts the list, Heur and ModeFlags bits 0-1 back on every way out of a single-figure trial, and computes
// HeurParams for what it put back.
class TSingleFigureRestore {
public:
    TSingleFigureRestore(TChessboard& board, bool cut)
        : Board(board), Cut(cut), Heur(board.Heur), ModeFlags(board.ModeFlags)
    {
        const TSearchStateData& s = StateOf(board);
        Count = s.UnblockCount;
        std::memcpy(BoardFields, board.DontLetFigureUnblock, 8);
        std::memcpy(CurrentFields, s.UnblockCurrentFields, 8);
    }
    ~TSingleFigureRestore()
    {
        TSearchStateData& s = StateOf(Board);
        Board.Heur = Heur;
        Board.ModeFlags = (u8)((Board.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | (ModeFlags & MF_ONE_COLOUR_MODE_MASK));
        if (Cut) {
            std::memcpy(Board.DontLetFigureUnblock, BoardFields, 8);
            std::memcpy(s.UnblockCurrentFields, CurrentFields, 8);
            s.UnblockCount = Count;
            s.UnblockHiddenHeavyCount = 0;
        }
        Board.HeurParams = ComputeHeurParams(Board);
    }
    TSingleFigureRestore(const TSingleFigureRestore&) = delete;
    TSingleFigureRestore& operator=(const TSingleFigureRestore&) = delete;

private:
    TChessboard& Board;
    const bool Cut;
    const u32 Heur;
    const u8 ModeFlags;
    u8 Count = 0;
    u8 BoardFields[8] = {}, CurrentFields[8] = {};
};

} // namespace

u8 ListAllBlackFiguresForUnblock(TChessboard& board) { return ListAllBlackOfCodes(board, false); }

u8 ListAllBlackPawnsForUnblock(TChessboard& board) { return ListAllBlackOfCodes(board, true); }

bool PassesTrialWithSingleUnblockFigure(TChessboard& board, u8 index, u32 flags, TTrialSearchCache* cache)
{
    TSearchStateData& s = StateOf(board);
    const int n = s.UnblockCount;
    TSingleFigureRestore restore(board, n != 1);
    if (n != 1) {
        for (int j = 0; j < n && j < 8; ++j) {
            const u8 sq = board.DontLetFigureUnblock[j];
            if (j != index && sq < 64 && IsBlackLineSlider(board.Fields[sq])) ++s.UnblockHiddenHeavyCount;
        }
        const u8 board0 = index < 8 ? board.DontLetFigureUnblock[index] : NoSquare;
        const u8 current0 = index < 23 ? s.UnblockCurrentFields[index] : NoSquare;
        for (int j = 1; j < n && j < 8; ++j) board.DontLetFigureUnblock[j] = s.UnblockCurrentFields[j] = NoSquare;
        board.DontLetFigureUnblock[0] = board0;
        s.UnblockCurrentFields[0] = current0;
        s.UnblockCount = 1;
        board.HeurParams = ComputeHeurParams(board);
    }
    u32 heur = flags | SH_DONTLETFIGUREUNBLOCK;
    if ((flags & SH_KEEPKINGONTHEEDGE) && (board.Heur & SH_KEYWHITEFIGURE) &&
        (board.PliesLeft != board.RootPliesLeft || !IsSweepingWhiteRookPosition(board)))
        heur |= SH_KEYWHITEFIGURE;
    board.Heur = heur;
    board.ModeFlags = (u8)(board.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK);
    board.HeurParams = ComputeHeurParams(board);
    return PassesQuickTrialSearch(board, cache, 0);
}

u8 TrimDontLetFigureUnblockList(TChessboard& board, i8 index, TTrialSearchCache* cache)
{
    TSearchStateData& s = StateOf(board);
    const int black = Material(board.BlackQueens, board.BlackRooks, board.BlackBishops, board.BlackKnights, board.BlackPawns);
    const int white = Material(board.WhiteQueens, board.WhiteRooks, board.WhiteBishops, board.WhiteKnights, board.WhitePawns);
    const int whiteOfficers = board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights;
    const u32 extra = black > 2 * white && (board.Heur & SH_KEEPKINGONTHEEDGE) && s.KeepKingOnTheEdgeStrict && whiteOfficers <= 2 &&
                              board.WhiteQueens + board.WhiteRooks == 0
                          ? (u32)SH_KEEPKINGONTHEEDGE
                          : 0u;
    if (s.UnblockCount == 0) return 0;
    u8 removed = 0;
    int i = index < 0 ? 0 : index;
    while (i < s.UnblockCount) {
        if (!PassesTrialWithSingleUnblockFigure(board, (u8)i, extra, cache) || IsSurplusCandidateRook(board, i)) {
            RemoveEntry(board, i);
            ++removed;
            if (index >= 0) break;
            continue;
        }
        if (index >= 0) break;
        ++i;
    }
    return removed;
}

u8 CountListedFiguresOfCode(const TChessboard& board, u8 code)
{
    const TSearchStateData& s = board.PlyStack->SearchState.Data;
    if (s.UnblockCount == 0) return 0;
    const u8* list = s.bUnblockListPerBoard ? board.DontLetFigureUnblock : s.UnblockCurrentFields;
    u8 n = 0;
    for (int i = 0; i < s.UnblockCount && i < 8; ++i)
        if (list[i] < 128 && list[i] < 64 && board.Fields[list[i]] == code) ++n;
    return n;
}
