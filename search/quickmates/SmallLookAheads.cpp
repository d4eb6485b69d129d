// Small look-aheads of the search nodes: safe-move counters, forcing White moves, the only defence.
#include "search/quickmates/SmallLookAheads.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/probes/HangingFigures.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/shortsearches/BlackFigureMoves.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/LastMoveTests.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/shortsearches/PassProbes.h"

namespace {

// A white pass on the copy: one ply less, the last move from and to the white king's square, the check of
// the black king (if any) forgotten.
TChessboard& WhitePassChild(TChessboard& b)
{
    TChessboard& child = CopyIntoChildSlot(b);
    --child.PliesLeft;
    if (child.PliesLeft < PlyStackSlots) b.PlyStack->SearchState.Data.PerPlyWord[child.PliesLeft] = 0;
    const u8 king = b.WhiteKingSquare();
    child.LastMove = TMove{king, king, 0, 0};
    child.BlackKingChecker = -1;
    return child;
}

int MaterialSum(int queens, int rooks, int bishops, int knights, int pawns)
{
    return 9 * queens + 5 * rooks + 3 * (bishops + knights) + pawns;
}

// One black figure has a move that neither runs into a mate in one nor leaves it hanging, or after which
// White can no longer mate.
bool HasSafeMove(TChessboard& b, int square)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = b.Fields[square] == BKING ? b.GenerateBlackKingMoves(SquareFile(square), SquareRank(square), moves)
                                           : GenerateBlackFigureMoves(b, square, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return true;
        if (child.PliesLeft >= 1 && child.HasWhiteMateInOne()) continue;
        if (!IsLastMovedFigureHanging(child)) return true;
    }
    return false;
}

u8 CountWithSafeMove(TChessboard& board, bool officersOnly)
{
    if (!board.PlyStack || board.PliesLeft < 1) return 0;
    if (board.IsWhiteToMove()) return CountWithSafeMove(WhitePassChild(board), officersOnly);
    TChessboard& b = board;
    // White has just passed out of a check: the checking black figure has a move anyway.
    const bool passedOutOfCheck = b.Parent && b.LastMove.From == b.LastMove.To && b.Parent->WhiteKingChecker >= 0;
    const int checker = passedOutOfCheck ? b.Parent->WhiteKingChecker : -1;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const bool unblockList = officersOnly && (b.Heur & SH_DONTLETFIGUREUNBLOCK);
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsBlackFigure(code) || FigureType(code) == FT_PAWN) continue;
        if (officersOnly && code == BKING) continue;
        if (unblockList) {
            bool listed = false, candidate = false;
            for (int k = 0; k < 8; ++k) {
                if (b.DontLetFigureUnblock[k] != sq) continue;
                listed = true;
                const u8 current = k < s.UnblockCount ? s.UnblockCurrentFields[k] : 255;
                for (int c = 0; c < s.UnblockCandidateCount && c < 8; ++c)
                    if (s.UnblockCandidateFields[c] == current) candidate = true;
            }
            if (listed && !candidate) continue;
        }
        if (sq == checker || HasSafeMove(b, sq)) {
            ++count;
            if (!officersOnly && count >= 2) return count;
        }
    }
    return count;
}

} // namespace

u8 CountBlackFiguresWithSafeMove(TChessboard& board) { return CountWithSafeMove(board, false); }

u8 CountBlackOfficersWithSafeMove(TChessboard& board) { return CountWithSafeMove(board, true); }

u8 CollectForcingWhiteMoves(TChessboard& b, u8, TMove* out)
{
    if (!b.PlyStack || b.PliesLeft < 2) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    const int blackOfficers = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    // A black queen that White can take: a small capture elsewhere then earns only the short threat test.
    bool blackQueenTakeable = false;
    for (int sq = 0; sq < 64 && b.BlackQueens; ++sq)
        if (b.Fields[sq] == BQUEEN && CanWhiteCaptureOnField(b, SquareFile(sq), SquareRank(sq))) blackQueenTakeable = true;
    const int blackKing = b.BlackKingSquare();
    u8 kept = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        // An en-passant capture takes the black pawn beside the empty to-square: it counts as a capture of a
        // pawn.
        const bool enPassant = b.Fields[moves[i].From] == WPAWN && b.Fields[moves[i].To] == EMPTY &&
                               SquareFile(moves[i].From) != SquareFile(moves[i].To);
        const u8 captured = enPassant ? (u8)BPAWN : b.Fields[moves[i].To];
        if (!child.MakeWhiteMove(&m)) continue;
        if (child.BlackKingChecker >= 0 || HasBlackExactlyOneLegalMove(child)) {
            out[kept++] = moves[i];
            continue;
        }
        bool longTest = false;
        if (captured != EMPTY && b.WhiteQueens + b.WhiteRooks > 0 && blackOfficers <= 4 &&
            !(FigureValueByType[FigureType(captured)] <= 3 && blackQueenTakeable)) {
            const int to = moves[i].To, tf = SquareFile(to), tr = SquareRank(to);
            u8 attacker = 0;
            const bool takeable = child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker);
            const int distance = KingDistance(to, blackKing);
            if (distance > 1) longTest = !takeable;
            else longTest = !takeable && IsFieldAttackedByWhite(child, tf, tr);
        }
        if (longTest ? IsMateInTwoThreatAfterBlackPass(child) : IsMateThreatAfterBlackPass(child)) {
            out[kept++] = moves[i];
            continue;
        }
        if (child.PliesLeft <= 2) continue;
        const int white = MaterialSum(child.WhiteQueens, child.WhiteRooks, child.WhiteBishops, child.WhiteKnights, child.WhitePawns);
        const int black = MaterialSum(child.BlackQueens, child.BlackRooks, child.BlackBishops, child.BlackKnights, child.BlackPawns);
        if (white <= black) continue;
        TChessboard lifted = child;
        lifted.Fields[child.BlackKingSquare()] = EMPTY;
        const int freeFields = CountBlackKingFreeFields(lifted);
        int allowance = 0;
        if (captured != EMPTY && FigureType(captured) != FT_PAWN) allowance = 1;
        else if (FigureType(captured) == FT_PAWN && IsBlackFigure(captured) && CanWhiteFigureStopBlackPromotion(child, moves[i].To))
            allowance = 1;
        if (freeFields > allowance || FindHangingWhiteFigure(child) != 255) continue;
        if (HasBlackSafeMove(child, true) == (freeFields != 0)) out[kept++] = moves[i];
    }
    return kept;
}

bool FindOnlyBlackDefenceAgainstMateInTwo(TChessboard& b, TMove& defence)
{
    if (!b.PlyStack || b.PliesLeft < 1) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(b, replies);
    int defences = 0;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = replies[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        // Mate in one; then, with plies for it, the extended mate in two (on a copy capped at 5 plies when more remain).
        if (HasWhiteMateWithinFivePlies(child)) continue;
        defence = replies[i];
        if (++defences > 1) return false;
    }
    return defences == 1;
}
