/*
 * Supplies the tests and list edits that steer the relaxation of the special heuristics. Some
 * tests read only the board, while others play White moves into the ply stack's child slot and
 * judge the resulting position there. The two list operations change the search state shared
 * through the ply stack, so their effect outlasts the call. Functions that need the ply stack
 * return false or 0 without one, except that the mobility count then uses the board as it stands.
 */
#include "search/boardtests/RelaxationPositionTests.h"

#include <cstdlib>
#include <cstring>
#include <set>

#include "core/BoardQueries.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardtests/EvaluatorBoardTests.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/shortsearches/PassProbes.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }
int KingDistance(int f1, int r1, int f2, int r2) { return std::max(std::abs(f1 - f2), std::abs(r1 - r2)); }

// The board test must come first, because callers pass squares beyond the edge. The king stays on
// the board here, so a square hidden behind it from a white slider can count as free.
bool IsFreeForBlack(const TChessboard& b, int f, int r)
{
    return IsOnBoard(f, r) && !IsBlackFigure(b.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(b, f, r);
}

// The figure on (f, r) reaches the square beside the black king along its file (alongFile) or rank, and
// stands safe there: no black figure but the king can take it, and it is either not next to the king or
// defended.
bool ReachesBesideBlackKing(TChessboard& b, int f, int r, bool alongFile)
{
    const int kingLine = alongFile ? b.BlackKingRank : b.BlackKingFile;
    const int own = alongFile ? r : f;
    // The target t lies one step past the king's level, or level with it when that step leaves the
    // board. A rook on d1 against a king on e5 has own 0, kingLine 4 and t 5, so d2 to d5 must be
    // empty and d6 is the target.
    const int s = Sign(kingLine - own);
    // Level with the king (s 0) the walk's first field is the figure's own, which is the target: a figure
    // standing beside the king counts when it stands safe there; the walk then ends on its own field.
    const int t = kingLine + s >= 0 && kingLine + s < 8 ? kingLine + s : kingLine;
    u8 attacker;
    for (int v = own + s; v >= 0 && v < 8; v += s) {
        // Tested before the occupancy check below, so the target square itself may be occupied.
        // Safety is judged on (f, r), where the figure stands now.
        if (v == t && !b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker) &&
            (KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) > 1 || IsFieldAttackedByWhite(b, f, r)))
            return true;
        if (b.Fields[alongFile ? MakeSquare(f, v) : MakeSquare(v, r)] != EMPTY) break;
    }
    return false;
}

// The figure on (f, r) and the black king share a line with only empty squares between; the unit step
// from the figure towards the king in (df, dr), and whether the first figure behind the figure (away from
// the king) is a white slider along that line.
bool IsOnOpenLineWithBlackKing(const TChessboard& b, int f, int r, int& df, int& dr, bool& sliderBehind)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int adf = std::abs(kf - f), adr = std::abs(kr - r);
    // A false result can leave the output parameters unset or half set, so they mean something
    // only after true.
    if ((adf != 0 && adr != 0 && adf != adr) || (adf == 0 && adr == 0)) return false;
    df = Sign(kf - f);
    dr = Sign(kr - r);
    for (int x = f + df, y = r + dr; x != kf || y != kr; x += df, y += dr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    sliderBehind = false;
    for (int x = f - df, y = r - dr; IsOnBoard(x, y); x -= df, y -= dr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY) continue;
        // The first figure behind settles the question: it must move diagonally when both step
        // components are non-zero, and along files and ranks otherwise.
        sliderBehind = df != 0 && dr != 0 ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code);
        break;
    }
    return true;
}

} // namespace

bool IsLoneQueenAgainstBlockedFigures(TChessboard& board)
{
    if (board.WhiteQueens != 1 || board.WhiteRooks || board.WhiteBishops || board.WhiteKnights) return false;
    if (CanWhitePromotePawnSafely(board)) return false;
    if (board.PositionFlags & PF_BLACK_KING_EDGE_MASK) return false;
    const u8 officers = (u8)(board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights);
    const u8 blocked = board.PlyStack ? board.PlyStack->SearchState.Data.BlockedBlackOfficersAtRoot : 0;
    // Only an exact match passes. If more officers were blocked at the root than are left now, say
    // 2 against 1, the difference wraps to 255 and the answer is false. Without a ply stack, Black
    // must have no officers at all.
    return (u8)(officers - blocked) == 0;
}

bool DropMinorFiguresFromUnblockList(TChessboard& board)
{
    if (!board.PlyStack) return false;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (d.UnblockCount < 2 || (board.Problem && board.Problem->ContinuationAnalysisActive)) return false;
    std::set<u8> kept;
    bool queen = false, minor = false;
    for (int i = 0; i < d.UnblockCount && i < 8; ++i) {
        const u8 square = d.UnblockCurrentFields[i];
        // Entries of 64 and above are read as empty instead of indexing the board.
        const u8 code = square < 64 ? board.Fields[square] : (u8)EMPTY;
        if (code == BBISHOP || code == BKNIGHT) {
            minor = true;
            continue;
        }
        kept.insert(square);
        if (code == BQUEEN) queen = true;
    }
    // Nothing has been written up to this point, so a refusal leaves both lists as they were.
    if (!queen || !minor) return false;
    d.UnblockSavedCount = d.UnblockCount;
    std::memset(d.UnblockCurrentFields, 255, 8);
    std::memset(board.DontLetFigureUnblock, 255, sizeof board.DontLetFigureUnblock);
    u8 n = 0;
    // The set yields its squares in ascending order and without duplicates. With a queen on 60, a
    // bishop on 20 and a pawn on 9 listed in that order, the new list is 9, 60 and the count 2;
    // the remaining entries stay 255.
    for (const u8 square : kept) {
        d.UnblockCurrentFields[n] = square;
        board.DontLetFigureUnblock[n] = square;
        ++n;
    }
    d.UnblockCount = n;
    d.UnblockMinorCount = 0;
    return true;
}

bool ReleaseFiguresFromUnblockList(TChessboard& board)
{
    if (!board.PlyStack) return false;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    if (d.UnblockReleaseCount == 0 || d.UnblockCount == 0) return false;
    bool removed = false;
    for (int r = 0; r < d.UnblockReleaseCount && r < 8; ++r) {
        for (int k = 0; k < d.UnblockCount; ++k) {
            if (d.UnblockCurrentFields[k] != d.UnblockReleaseFields[r]) continue;
            const int last = d.UnblockCount - 1;
            // Swapping keeps the list dense, at the price of its order. Releasing 12 from 12, 30,
            // 45 leaves 45, 30 with a count of 2, and 12 lies just past the end.
            if (k != last) std::swap(d.UnblockCurrentFields[k], d.UnblockCurrentFields[last]);
            // Saved at the first removal only, so it holds the count from before the whole call.
            if (!removed) d.UnblockSavedCount = d.UnblockCount;
            removed = true;
            --d.UnblockCount;
            break;
        }
    }
    d.UnblockReleaseCount = 0;
    // A list that became empty gives false even though entries were removed.
    return removed && d.UnblockCount >= 1;
}

u8 CountFreeFieldsInBlackKingSecondRing(const TChessboard& board)
{
    u8 count = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr)
            if ((std::abs(df) == 2 || std::abs(dr) == 2) && IsFreeForBlack(board, board.BlackKingFile + df, board.BlackKingRank + dr))
                ++count;
    return count;
}

bool TestWhiteRookAndQueenSquares(TChessboard& board)
{
    u8 squares[20];
    int n = 0;
    if (board.FigureFieldsValid) {
        if (board.WhiteRooks >= 1 && board.WhiteRookFields[0] >= 0) squares[n++] = (u8)board.WhiteRookFields[0];
        if (board.WhiteRooks > 1 && board.WhiteRookFields[1] >= 0) squares[n++] = (u8)board.WhiteRookFields[1];
        if (board.WhiteQueens >= 1 && board.WhiteQueenField >= 0) squares[n++] = (u8)board.WhiteQueenField;
    } else {
        // The limits of 10 and 20 keep both scans inside the array, whatever the board holds.
        for (int s = 0; s < 64 && n < 10; ++s)
            if (board.Fields[s] == WROOK) squares[n++] = (u8)s;
        for (int s = 0; s < 64 && n < 20; ++s)
            if (board.Fields[s] == WQUEEN) squares[n++] = (u8)s;
    }
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    for (int i = 0; i < n; ++i) {
        const int f = SquareFile(squares[i]), r = SquareRank(squares[i]);
        // The king could simply take an undefended figure next to it, so such a figure is skipped.
        if (KingDistance(f, r, kf, kr) == 1 && !IsFieldAttackedByWhite(board, f, r)) continue;
        if (std::abs(f - kf) == 1 && ReachesBesideBlackKing(board, f, r, true)) return true;
        if (std::abs(r - kr) == 1 && ReachesBesideBlackKing(board, f, r, false)) return true;
    }
    return false;
}

bool HasWhiteMoveWithMateThreat(TChessboard& board)
{
    if (!board.PlyStack) return false;
    TMove moves[MaxMovesPerPosition];
    int count = 0;
    if (board.WhiteKingChecker >= 0) {
        count = board.GenerateWhiteCheckEvasions(moves);
    } else {
        // A figure is expanded only while more than 28 entries are free, and a queen, the most
        // mobile figure, has at most 27 moves.
        for (int s = 0; s < 64 && count < MaxMovesPerPosition - 28; ++s)
            if (IsWhiteFigure(board.Fields[s])) count += board.GenerateWhiteFigureMoves(s, moves + count);
    }
    for (int i = 0; i < count; ++i) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        // Every move reuses the same slot, so the full copy wipes out the previous try. Parent is
        // set afterwards because the copy brings along the board's own Parent.
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (child.MakeWhiteMove(&m) && IsMateThreatAfterBlackPass(child)) return true;
    }
    return false;
}

u32 CountMobileWhiteFiguresAfterKingStep(TChessboard& board)
{
    if (board.IsWhiteToMove() && board.WhiteKingChecker >= 0 && board.PlyStack) {
        TMove moves[MaxMovesPerPosition];
        const u8 n = KeepLegalWhiteMoves(board, moves, board.GenerateWhiteFigureMoves(board.WhiteKingSquare(), moves));
        // With no legal king step the result is 0, even if another figure could take the checker
        // or block the check.
        if (n == 0) return 0;
        for (int i = 0; i < n; ++i) {
            TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
            child = board;
            child.Parent = &board;
            TMove m = moves[i];
            // The child has Black to move: the count is taken after a black pass, and is 0 when the king's
            // step gave check (no pass is possible; the position is not looked at again).
            if (child.MakeWhiteMove(&m)) return CountMobileWhiteFigures(child);
        }
    }
    return CountMobileWhiteFigures(board);
}

u8 CountSafeMovesOfWhiteFigure(TChessboard& board, int square)
{
    if (square < 0 || square >= 64 || !IsWhiteFigure(board.Fields[square]) || !board.PlyStack) return 0;
    const u8 type = FigureType(board.Fields[square]);
    const int f = SquareFile(square), r = SquareRank(square);
    TMove moves[MaxMovesPerPosition];
    int n = board.GenerateWhiteFigureMoves(square, moves);
    int df = 0, dr = 0;
    bool sliderBehind = false;
    const bool onLine = IsOnOpenLineWithBlackKing(board, f, r, df, dr, sliderBehind);
    // Moves that uncover a check from the slider behind the figure.
    if (type != FT_QUEEN && onLine && sliderBehind) {
        const bool diagonal = df != 0 && dr != 0;
        TMove extra[MaxMovesPerPosition];
        int m = 0;
        if (type == FT_KING) m = board.GenerateWhiteKingMovesLeavingBlackKingLine(f, r, extra);
        else if (type == FT_PAWN) m = board.GenerateWhitePawnMoves(f, r, extra);
        else if (type == FT_BISHOP && !diagonal) m = board.GenerateBishopDiagonalMoves(square, extra);
        else if (type == FT_ROOK && diagonal) m = board.GenerateRookLineMoves(square, extra);
        else if (type == FT_KNIGHT) m = board.GenerateKnightMoves(f, r, extra);
        for (int i = 0; i < m && n < MaxMovesPerPosition; ++i) {
            bool known = false;
            // The generators may return a move already in the list; without this check it would be
            // counted twice.
            for (int j = 0; j < n && !known; ++j) known = IsSameMove(moves[j], extra[i]);
            if (!known) moves[n++] = extra[i];
        }
    }
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        if (moves[i].From != square) continue;
        const int tf = SquareFile(moves[i].To), tr = SquareRank(moves[i].To);
        // With the black king on e8, a white rook on e1 and the white king on e3, Kd3 opens the
        // file and goes on to the safety tests, while Ke4 stays on it and is skipped. Castling
        // moves the king two files and is not held back here.
        if (type == FT_KING && std::abs(tf - f) <= 1 && std::abs(tr - r) <= 1 &&
            !(onLine && sliderBehind && !IsMoveAlongDirection(moves[i], df, dr)))
            continue;
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        u8 attacker;
        // Safety is judged on the child, after the move, so lines opened or closed by moving are
        // taken into account.
        if (child.FindBlackAttackerOfFieldExceptKing(tf, tr, &attacker)) continue;
        if (KingDistance(tf, tr, child.BlackKingFile, child.BlackKingRank) == 1 && !IsFieldAttackedByWhite(child, tf, tr)) continue;
        ++count;
    }
    return count;
}
