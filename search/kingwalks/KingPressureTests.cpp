#include "search/kingwalks/KingPressureTests.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/shortsearches/AttackerFinders.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/Attackers.h"
#include "search/probes/ForcingContinuations.h"

namespace {

bool IsEdgeLine(int v) { return v == 0 || v == 7; }

template <typename Count>
u8 SumAroundBlackKing(const TChessboard& b, Count count)
{
    u8 sum = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = b.BlackKingFile + dx, y = b.BlackKingRank + dy;
            if ((dx || dy) && IsOnBoard(x, y)) sum = (u8)(sum + count(x, y));
        }
    return sum;
}

// The partner p of a rook line stands in the black king's zone: next to the king, or with a clear walk
// along its file (rank) to the line next to the king's rank (file).
bool IsPartnerInKingZone(const TChessboard& b, int p)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, pf = SquareFile(p), pr = SquareRank(p);
    if (KingDistance(p, b.BlackKingSquare()) <= 1) return true;
    auto walk = [&](int x, int y, int dx, int dy, bool alongFile) {
        for (x += dx, y += dy; IsOnBoard(x, y); x += dx, y += dy) {
            if (alongFile ? AbsInt(y - kr) <= 1 : AbsInt(x - kf) <= 1) return true;
            if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
        }
        return false;
    };
    if (AbsInt(pf - kf) <= 1) return walk(pf, pr, 0, Sign(kr - pr), true);
    if (AbsInt(pr - kr) <= 1) return walk(pf, pr, Sign(kf - pf), 0, false);
    return false;
}

// The black figure on (x, y) counts as pinned to its king for the rook-line score.
bool IsWeakByPin(const TChessboard& b, int x, int y)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (x != kf && y != kr && AbsInt(x - kf) != AbsInt(y - kr)) return false;
    if (IsEdgeLine(x) || IsEdgeLine(y)) {
        if (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) return false;
        if (!((x == kf && IsEdgeLine(x)) || (y == kr && IsEdgeLine(y)))) return false;
    }
    return b.IsPinnedToBlackKing(x, y);
}

// White attacks the black figure on (x, y) with the figure of the scored field `lifted` off the board for
// that one test: the scored rook stands in its own line, and whether another white figure takes on (x, y)
// through the field it leaves is what makes that black figure weak.
bool IsAttackedByWhiteWithFigureLifted(const TChessboard& b, int x, int y, int lifted)
{
    return IsFieldAttackedByWhiteWithFieldEmptied(b, x, y, lifted);
}

}  // namespace

u8 CountWhiteXRayAttacksAroundBlackKing(const TChessboard& board)
{
    return SumAroundBlackKing(board, [&](int x, int y) {
        u8 list[40];
        return ListWhiteFiguresAttackingFieldWithXRay(board, x, y, list);
    });
}

u8 CountWhiteAttacksAroundBlackKing(const TChessboard& board)
{
    return SumAroundBlackKing(board, [&](int x, int y) {
        u8 list[40];
        return board.ListWhiteFiguresAttackingField(x, y, list);
    });
}

bool IsSomeBlackFigureWinnable(const TChessboard& board)
{
    for (int s = 0; s < 64; ++s) {
        const u8 code = board.Fields[s];
        if (code < BBISHOP) continue;
        const int x = SquareFile(s), y = SquareRank(s);
        if (board.IsFieldAttackedByBlack(x, y)) {
            if (IsFieldAttackedByFreeWhitePawn(board, x, y)) return true;
            if (code != BQUEEN) continue;
            u8 list[40];
            const u8 n = board.ListWhiteFiguresAttackingField(x, y, list);
            for (int i = 0; i < n; ++i)
                if (list[i] < 64 && FigureValueByType[board.Fields[list[i]] & 31] < 6) return true;
        } else {
            u8 attacker = 0;
            if (FindWhiteAttackerOfFieldDiagonalsFirst(board, (i8)x, (i8)y, &attacker)) return true;
        }
    }
    return false;
}

bool HasSafeWhiteCaptureToward(TChessboard& board, i8 target)
{
    TMove moves[MaxMovesPerPosition];
    // The generator of White's moves with castling lists White's checking moves, so only checking captures
    // are judged here; a capture without check is not among them.
    const u8 count = KeepLegalWhiteMoves(board, moves, board.GenerateWhiteMovesWithCastling(moves));
    const int bk = board.BlackKingSquare();
    // Legal moves only: a pinned figure's capture off its pin line is not among them.
    for (int i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        const int t = m.To, tx = SquareFile(t), ty = SquareRank(t);
        if (!IsBlackFigure(board.Fields[t])) continue;
        if (board.Fields[m.From] == WKING) {
            if (board.IsFieldAttackedByBlackWithoutFigure(tx, ty, m.From)) continue;
        } else {
            if (IsFieldAttackedByBlackExceptKingWithoutFigure(board, tx, ty, m.From)) continue;
            u8 list[40];
            if (KingDistance(t, bk) == 1 && board.ListWhiteFiguresAttackingField(tx, ty, list) <= 1) continue;
        }
        if (target < 0 || t == target || TestSafeCheckCoveringField(board, target, m)) return true;
    }
    return false;
}

bool HasFileRouteToBlackFigureNearKing(const TChessboard& board, u8 field)
{
    const int f = SquareFile(field), r = SquareRank(field), kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (AbsInt(f - kf) <= 1 || r == kr) return false;
    const int step = Sign(kr - r), side = Sign(kf - f);
    for (int y = r + step; y >= 0 && y < 8; y += step) {
        const u8 code = board.Fields[MakeSquare(f, y)];
        u8 attacker = 0;
        if (AbsInt(y - kr) <= 1 && !IsWhiteFigure(code) && !board.FindBlackAttackerOfFieldExceptKing(f, y, &attacker)) {
            for (int x = f + side; x >= 0 && x < 8; x += side) {
                const u8 c = board.Fields[MakeSquare(x, y)];
                if (AbsInt(x - kf) <= 1 && c >= BBISHOP) return true;
                if (c != EMPTY) break;
            }
        }
        if (code != EMPTY) return false;
    }
    return false;
}

u8 ScoreRookLinesThroughField(const TChessboard& board, i8 file, i8 rank)
{
    const int f = file, r = rank, kr = board.BlackKingRank, kf = board.BlackKingFile;
    const bool blackInCheck = board.BlackKingChecker >= 0;
    u8 score = 0;
    // Rank: at most one weak black figure between the square and a white rook or queen.
    int partner = -1;
    bool failed = false, counted = false;
    for (int x = 1; x <= 6 && !failed; ++x) {
        if (x == f) continue;
        const int s = MakeSquare(x, r);
        const u8 code = board.Fields[s];
        if (IsBlackFigure(code)) {
            if (counted) failed = true;
            else if (IsBlackLineSlider(code)) failed = !(blackInCheck || (r != kr && IsWeakByPin(board, x, r)) || IsAttackedByWhiteWithFigureLifted(board, x, r, MakeSquare(f, r)));
            else failed = board.IsFieldAttackedByBlackExceptKing(x, r) ||
                          (KingDistance(s, board.BlackKingSquare()) == 1 && !IsAttackedByWhiteWithFigureLifted(board, x, r, MakeSquare(f, r)));
            counted = true;
        } else if (IsWhiteFigure(code)) {
            if (IsWhiteLineSlider(code)) partner = s;
            else failed = true;
        }
    }
    if (!failed) {
        if (partner < 0) {
            if (f != 0 && IsWhiteLineSlider(board.Fields[MakeSquare(0, r)])) partner = MakeSquare(0, r);
            else if (f != 7 && IsWhiteLineSlider(board.Fields[MakeSquare(7, r)])) partner = MakeSquare(7, r);
        }
        score = partner >= 0 ? RLS_RANK_SCANNED | RLS_RANK_PARTNER : RLS_RANK_SCANNED;
        if (partner >= 0 && IsLineHeldByRooksOnly(board, (i8)f, (i8)r, (i8)SquareFile(partner), (i8)SquareRank(partner))) {
            if (board.IsFieldAttackedByBlack(SquareFile(partner), SquareRank(partner))) score |= RLS_RANK_PARTNER_ATTACKED;
            if (IsPartnerInKingZone(board, partner)) score |= RLS_RANK_PARTNER_IN_ZONE;
        }
    }
    // File: undefended black figures are passed, one with a single defender is allowed.
    partner = -1;
    bool marked = false;
    for (int y = 1; y <= 6; ++y) {
        if (y == r) continue;
        const int s = MakeSquare(f, y);
        const u8 code = board.Fields[s];
        if (IsBlackFigure(code)) {
            if (marked) return score;
            if (IsBlackLineSlider(code) && !blackInCheck && !(f != kf && IsWeakByPin(board, f, y)) &&
                !IsAttackedByWhiteWithFigureLifted(board, f, y, MakeSquare(f, r)))
                return score;
            u8 list[40];
            const u8 n = board.ListBlackFiguresAttackingField(f, y, list);
            if (n >= 2) return score;
            if (n == 1) marked = true;
        } else if (IsWhiteFigure(code)) {
            if (!IsWhiteLineSlider(code)) return score;
            partner = s;
        }
    }
    if (partner < 0) {
        if (r != 0 && IsWhiteLineSlider(board.Fields[MakeSquare(f, 0)])) partner = MakeSquare(f, 0);
        else if (r != 7 && IsWhiteLineSlider(board.Fields[MakeSquare(f, 7)])) partner = MakeSquare(f, 7);
    }
    if (partner < 0) return marked ? score : (u8)(score | RLS_FILE_SCANNED);
    score |= RLS_FILE_SCANNED | RLS_FILE_PARTNER;
    if (!IsLineHeldByRooksOnly(board, (i8)f, (i8)r, (i8)SquareFile(partner), (i8)SquareRank(partner))) return score;
    if (board.IsFieldAttackedByBlack(SquareFile(partner), SquareRank(partner))) score |= RLS_FILE_PARTNER_ATTACKED;
    if (IsPartnerInKingZone(board, partner)) score |= RLS_FILE_PARTNER_IN_ZONE;
    return score;
}
