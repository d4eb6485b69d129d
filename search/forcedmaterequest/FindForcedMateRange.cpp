#include "search/forcedmaterequest/FindForcedMateRequest.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardtests/UnblockList.h"
#include "search/boardfacts/Attackers.h"

namespace {

constexpr u8 NoField = 255;

int SignOf(int v) { return (v > 0) - (v < 0); }
int Abs(int v) { return v < 0 ? -v : v; }

u8 FieldOrNone(int file, int rank) { return IsOnBoard(file, rank) ? (u8)MakeSquare(file, rank) : NoField; }

bool IsCornerField(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The diagonal approach: from F along (sx, sy) the first square within one king step of K; none when an
// occupied square or the board's edge comes first. A figure on K's rank or file steps off it diagonally.
u8 BishopApproach(const TChessboard& b, int fx, int fy, int kx, int ky)
{
    const int dx = kx - fx, dy = ky - fy, sx = SignOf(dx), sy = SignOf(dy);
    if (Abs(dx) - Abs(dy) > 2) return NoField;
    if (dx != 0 && dy != 0) {
        for (int x = fx + sx, y = fy + sy;; x += sx, y += sy) {
            if (!IsOnBoard(x, y)) return NoField;
            if (KingDistance(x, y, kx, ky) <= 1) return (u8)MakeSquare(x, y);
            if (b.Fields[MakeSquare(x, y)] != EMPTY) return NoField;
        }
    }
    if (dy == 0 && dx != 0) return FieldOrNone(fx + sx, fy == 0 ? fy + 1 : fy - 1);
    if (dx == 0 && dy != 0) return FieldOrNone(fx == 0 ? fx + 1 : fx - 1, fy + sy);
    return NoField;
}

// The straight approach along the rank (towards K's file) or the file (towards K's rank): the square
// level with the king when the way is empty, else the first figure on the way when it stands next to the
// king's file (rank). `blocked` is set when the way was blocked by a figure not next to that line.
u8 RookApproach(const TChessboard& b, int fx, int fy, int kx, int ky, bool& blocked)
{
    blocked = false;
    const int dx = kx - fx, dy = ky - fy;
    if (fx != kx && (fy == ky || Abs(dx) != 1)) {
        const int sx = SignOf(dx);
        for (int x = fx + sx; x != kx; x += sx)
            if (b.Fields[MakeSquare(x, fy)] != EMPTY) {
                if (Abs(x - kx) == 1) return (u8)MakeSquare(x, fy);
                blocked = true;
                return NoField;
            }
        return (u8)MakeSquare(kx, fy);
    }
    if (fy == ky) return NoField;
    const int sy = SignOf(dy);
    for (int y = fy + sy; y != ky; y += sy)
        if (b.Fields[MakeSquare(fx, y)] != EMPTY) {
            if (Abs(y - ky) == 1) return (u8)MakeSquare(fx, y);
            blocked = true;
            return NoField;
        }
    return (u8)MakeSquare(fx, ky);
}

u8 KnightApproach(int fx, int fy, int kx, int ky)
{
    const int dx = kx - fx, dy = ky - fy, sx = SignOf(dx), sy = SignOf(dy), ax = Abs(dx), ay = Abs(dy);
    if (ax >= 4 || ay >= 4 || (ax == 3 && ay == 3)) return NoField;
    if (ax <= 1 && ay <= 1) {
        if (IsOnBoard(fx + sx, fy + 2 * sy)) return (u8)MakeSquare(fx + sx, fy + 2 * sy);
        return FieldOrNone(fx + 2 * sx, fy + sy);
    }
    if (ay == 3 || (ay == 2 && ax <= 1)) {
        if (dx != 0) return FieldOrNone(fx + sx, fy + 2 * sy);
        return FieldOrNone(fx == 0 ? fx + 1 : fx - 1, fy + 2 * sy);
    }
    if (dy != 0) return FieldOrNone(fx + 2 * sx, fy + sy);
    return FieldOrNone(fx + 2 * sx, fy == 0 ? fy + 1 : fy - 1);
}

// The patterns of the general rules once White's material is known to allow them (see the classification).
u8 ClassifyByGeneralRules(TChessboard& b, int W, int B, bool rooksHampered)
{
    const int wQ = b.WhiteQueens, wR = b.WhiteRooks, wB = b.WhiteBishops, wN = b.WhiteKnights, wP = b.WhitePawns;
    const int bQ = b.BlackQueens, bR = b.BlackRooks;
    const int bk = b.BlackKingSquare(), wk = b.WhiteKingSquare();
    const int kings = KingDistance(wk, bk);

    // 1. Heavy black figures with their king on the first rank (always applied without white pawns).
    const bool ruleOne = wP == 0 || ((b.PositionFlags & 0x18) == 0 && b.BlackKingRank == 0 && bQ > 0 && bR + bQ >= 3 && B > 3 * W / 2);
    if (ruleOne && (wQ == 0 || IsBlackRookCornerDefence(b)) && wR == 1 && wN + wB <= 2)
        return (wN + wB + wQ >= 2 || 5 * W / 2 > B) ? 2 : 4;
    // 2. Far more black material against few white figures.
    if (B > 2 * W && wN + wB + wR + wQ <= 3) return wQ > 0 ? 2 : 3;
    // 3. Black figures bound by the unblock list near the king even the material out.
    const int bound = SumDontLetFigureUnblockValuesNearField(b, bk);
    const bool balanced = bound > 0 && B - bound <= W;
    if (!balanced) {
        // 4. Minor figures and at most two rooks close in.
        if (wQ == 0) {
            if (wR <= 2 && (kings == 2 ? 1 : 0) + wN + wB >= 3) {
                const u8 c = wR == 2 ? 2 : 3;
                if (!IsCornerField(b.BlackKingFile, b.BlackKingRank)) return c;
                if (CountBlackFiguresNearBlackKing(b) == 0) {
                    TFieldList<23> defenders;
                    const u8 n = ListBlackDefendersOfBlackKingZoneExceptPawns(b, defenders);
                    if (n == 0) return c;
                    if (n == 1) {
                        const int d = defenders.Fields[0];
                        if (CanWhiteStopDefender(b, d, GetDefenderApproachField(b, d, bk))) return c;
                    }
                }
            }
            // 5. Every white rook hampered.
            if (rooksHampered) return 2;
        }
    }
    // 6.
    if (2 * W - 2 <= B || (kings == 2 && CountWhiteKingFreeNeighbourFields(b) < 3) || B >= 37) return 1;
    // 7. Few white figures that can take next to the black king.
    if (B == 35 || B == 36) {
        int sum = 0;
        u8 list[32];
        for (int r = b.BlackKingRank - 1; r <= b.BlackKingRank + 1; ++r)
            for (int f = b.BlackKingFile - 1; f <= b.BlackKingFile + 1; ++f)
                if (IsOnBoard(f, r) && !(f == b.BlackKingFile && r == b.BlackKingRank)) sum += ListWhiteFiguresAttackingFieldLegal(b, f, r, list);
        if (sum < 4) return 1;
    }
    // 8.
    if (wQ + wR == 0) return 1;
    // 9.
    if (3 * W / 2 > B || wQ + wR != 1 || wQ > 0) return 0;
    // 10. One rook, no queen, and B at least 3W/2.
    if (wB + wP + wN + wR + 1 < 5) return 1;
    if (wB + wN + wR != 3) return 0;
    return CountWhiteHuntingFigures(b) < 3 ? 1 : 0;
}

} // namespace

bool CanBlackRookReachBlackKingLines(const TChessboard& board, int rookField)
{
    const int f = SquareFile(rookField), r = SquareRank(rookField), kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (KingDistance(f, r, kf, kr) <= 1) return true;
    if (f == kf || r == kr) return false;
    bool open = true;
    for (int y = r + SignOf(kr - r); y != kr; y += SignOf(kr - r))
        if (board.Fields[MakeSquare(f, y)] != EMPTY) {
            open = false;
            break;
        }
    if (open) return true;
    for (int x = f + SignOf(kf - f); x != kf; x += SignOf(kf - f))
        if (board.Fields[MakeSquare(x, r)] != EMPTY) return false;
    return true;
}

bool IsBlackRookCornerDefence(const TChessboard& board)
{
    const TChessboard& b = board;
    if (!IsCornerField(b.BlackKingFile, b.BlackKingRank)) return false;
    if (KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) < 4) return false;
    if (b.WhiteKnights + b.WhiteBishops + b.WhiteRooks + b.WhiteQueens > 3) return false;
    if (b.BlackKnights + b.BlackBishops + b.BlackQueens + b.BlackRooks < 2 || b.BlackRooks < 1) return false;
    bool reaching = false;
    for (int sq = 0; sq < 64 && !reaching; ++sq)
        if (b.Fields[sq] == BROOK && CanBlackRookReachBlackKingLines(b, sq)) reaching = true;
    if (!reaching || !DoBlackPawnsHoldCentre(b)) return false;
    return CountWhiteFiguresControllingBlackKingZone(b) < 2;
}

u8 GetDefenderApproachField(const TChessboard& board, int figureField, int kingField)
{
    if (figureField < 0 || figureField > 63 || kingField < 0 || kingField > 63) return NoField;
    // A king on the field itself is there already (its step is no step); no other figure can stand there, and
    // the walks of the sliders below would have no direction to go.
    if (figureField == kingField) return FigureType(board.Fields[figureField]) == FT_KING ? (u8)figureField : NoField;
    const int fx = SquareFile(figureField), fy = SquareRank(figureField), kx = SquareFile(kingField), ky = SquareRank(kingField);
    const int dx = kx - fx, dy = ky - fy, sx = SignOf(dx), sy = SignOf(dy);
    const u8 code = board.Fields[figureField];
    bool blocked = false;
    switch (code) {
    case WKING:
    case BKING:
        return FieldOrNone(fx + sx, fy + sy);
    case BPAWN:
        if (ky < fy - 2 || ky > fy || kx < fx - 1 || kx > fx + 1) return NoField;
        if (dx != 0) return FieldOrNone(fx + sx, fy - 1);
        return FieldOrNone(fx == 0 ? fx + 1 : fx - 1, fy - 1);
    case WPAWN:
        if (ky < fy || ky > fy + 2 || kx < fx - 1 || kx > fx + 1) return NoField;
        if (dx != 0) return FieldOrNone(fx + sx, fy + 1);
        return FieldOrNone(fx == 0 ? fx + 1 : fx - 1, fy + 1);
    case WBISHOP:
    case BBISHOP:
        return BishopApproach(board, fx, fy, kx, ky);
    case WROOK:
    case BROOK:
        if (Abs(dx) > 1 && Abs(dy) > 1) return NoField;
        return RookApproach(board, fx, fy, kx, ky, blocked);
    case WQUEEN:
    case BQUEEN: {
        if (Abs(dx) > 1 && Abs(dy) > 1) return BishopApproach(board, fx, fy, kx, ky);
        const u8 straight = RookApproach(board, fx, fy, kx, ky, blocked);
        return blocked ? BishopApproach(board, fx, fy, kx, ky) : straight;
    }
    case WKNIGHT:
    case BKNIGHT:
        return KnightApproach(fx, fy, kx, ky);
    default:
        return NoField;
    }
}

bool CanWhiteStopDefender(const TChessboard& board, int defenderField, int approachField)
{
    const int fx = SquareFile(defenderField), fy = SquareRank(defenderField);
    if (IsFieldAttackedByFreeWhitePawn(board, fx, fy) || CanWhiteSafelyMoveToField(board, fx, fy)) return true;
    if ((board.Fields[defenderField] & 0x0C) == 0 || approachField == NoField) return false;
    const int tx = SquareFile(approachField), ty = SquareRank(approachField);
    for (int x = fx, y = fy;;) {
        x += SignOf(tx - x);
        y += SignOf(ty - y);
        if (x == tx && y == ty) return false;
        if (y >= 1 && board.Fields[MakeSquare(x, y - 1)] == WPAWN && IsFieldAttackedByFreeWhitePawn(board, x, y) &&
            !IsPinnedForCapture(board, true, MakeSquare(x, y - 1), MakeSquare(x, y)))
            return true;
    }
}

u8 CountWhiteHuntingFigures(const TChessboard& board)
{
    const int bk = board.BlackKingSquare();
    int count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (code == WBISHOP || code == WROOK || code == WQUEEN) ++count;
        else if (code == WKNIGHT && KingDistance(sq, bk) <= 5) ++count;
    }
    if (KingDistance(board.WhiteKingSquare(), bk) <= 4) ++count;
    return (u8)count;
}

u8 ClassifyFindForcedMateRange(TChessboard& board, u16 whiteMaterial, u16 blackMaterial, bool rooksHampered)
{
    const int W = (i16)whiteMaterial, B = (i16)blackMaterial;
    // A. Without a white queen or rook only a promotion threat keeps the range open.
    if (board.WhiteQueens + board.WhiteRooks == 0) {
        if (!board.IsWhiteToMove() && board.WhitePawns == 0) return 2;
        if (!HasWhitePromotionThreat(board)) return 2;
    }
    return ClassifyByGeneralRules(board, W, B, rooksHampered);
}
