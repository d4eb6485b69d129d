#include "search/boardfacts/MinorFiguresAgainstPawns.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"

namespace {

constexpr int KnightSteps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

// White wins the knight on `jump` when it lands there: attacked, and with `emptied` lifted (the
// square the knight leaves) no black guard.
bool IsJumpUnsafe(const TChessboard& b, int jump, int emptied)
{
    const int jf = SquareFile(jump), jr = SquareRank(jump);
    if (!IsFieldAttackedByWhite(b, jf, jr)) return false;
    return !b.IsFieldAttackedByBlackWithoutFigure(jf, jr, emptied);
}

bool SearchKnightStop(const TChessboard& b, int from, int tf, int tr, int previous, int emptied)
{
    const int ff = SquareFile(from), fr = SquareRank(from);
    const int ownDistance = KingDistance(ff, fr, tf, tr);
    for (const auto& s : KnightSteps) {
        const int jf = ff + s[0], jr = fr + s[1];
        if (!IsOnBoard(jf, jr)) continue;
        const int jump = MakeSquare(jf, jr);
        if (jump == previous) continue;
        if (IsBlackFigure(b.Fields[jump])) continue;
        if (KingDistance(jf, jr, tf, tr) > ownDistance) continue;
        if (IsJumpUnsafe(b, jump, emptied)) continue;
        if (IsKnightSquareStoppingPawn(b, jump, tf, tr)) return true;
        // The pawn advances a rank per jump; at the promotion rank there is no later square.
        if (tr < 7 && CanBlackKnightStopWhitePawnFrom(b, jump, tf, tr + 1, from)) return true;
    }
    return false;
}

// White wins `figure`, standing on (file, rank): its cheapest attacker is cheaper than the figure (only
// rooks counted under SH_SWEEPINGWHITEROOK), or no black figure but the king defends the square and White
// has two attackers or the black king is not next to it. White has to attack the square at all: with no
// attacker nothing is won, whatever the defence.
bool IsFigureWonOnField(const TChessboard& b, int file, int rank, u8 figure)
{
    u8 list[16];
    const u8 count = ListWhiteFiguresAttackingFieldExceptKing(b, file, rank, list);
    const bool king = KingDistance(file, rank, b.WhiteKingFile, b.WhiteKingRank) <= 1;
    const int attackers = count + (king ? 1 : 0);
    if (attackers == 0) return false;
    const int value = FigureValueByType[FigureType(figure)];
    const bool rooksOnly = (b.Heur & SH_SWEEPINGWHITEROOK) != 0;
    for (int i = 0; i < count; ++i) {
        const u8 code = b.Fields[list[i] & 63];
        if (rooksOnly && code != WROOK) continue;
        if (FigureValueByType[FigureType(code)] < value) return true;
    }
    if (b.IsFieldAttackedByBlackExceptKing(file, rank)) return false;
    return attackers >= 2 || KingDistance(file, rank, b.BlackKingFile, b.BlackKingRank) > 1;
}

// `CanWhiteWinFigureMovedToField`: the figure on `figureField` taken off and put on `field` (a man there
// lifted for the moment; all put back), is it won there (file, rank being the square of `field`).
bool CanWhiteWinFigureMovedToField(TChessboard& b, int file, int rank, int figureField, int field)
{
    const u8 figure = b.Fields[figureField], lifted = b.Fields[field];
    b.Fields[figureField] = EMPTY;
    b.Fields[field] = figure;
    const bool won = IsFigureWonOnField(b, file, rank, figure);
    b.Fields[field] = lifted;
    b.Fields[figureField] = figure;
    return won;
}

// The bishop moved to `square` is won there, or the white king, at most one step away, takes it with
// Black not defending the square once the bishop has left its own. `work` is the caller's copy of the
// board, put back as it was.
// The square is judged with the bishop standing on it and gone from its own square. Asked on the board as
// it stands (White attacks the empty square, the bishop still at home), the test would call a square safe
// where the bishop's own move opens a white slider's line to it, so the map would count a path over a square
// on which the bishop is simply taken; and it would bar a square that a white knight attacks but a black rook
// defends, where the bishop is not lost.
bool IsBishopLostOn(TChessboard& work, int square, int bishop)
{
    const int f = SquareFile(square), r = SquareRank(square);
    if (CanWhiteWinFigureMovedToField(work, f, r, bishop, square)) return true;
    return KingDistance(f, r, work.WhiteKingFile, work.WhiteKingRank) <= 1 && !work.IsFieldAttackedByBlackWithoutFigure(f, r, bishop);
}

bool AreSquaresBetweenEmpty(const TChessboard& b, int fa, int ra, int fb, int rb)
{
    const int df = Sign(fb - fa), dr = Sign(rb - ra);
    for (int f = fa + df, r = ra + dr; f != fb || r != rb; f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// The line test of one rook along one axis. `along` true: the rook's file next to or on the king's
// file; else the same with ranks.
bool CutsAlongAxis(const TChessboard& b, int rf, int rr, bool files)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int own = files ? rf : rr, king = files ? kf : kr;
    if (AbsInt(own - king) > 1) return false;
    if (own != king) {
        // On a neighbouring line: the stretch of the rook's line up to the king's rank (file).
        if (files) return rr == kr || AreSquaresBetweenEmpty(b, rf, rr, rf, kr);
        return rf == kf || AreSquaresBetweenEmpty(b, rf, rr, kf, rr);
    }
    return AreSquaresBetweenEmpty(b, rf, rr, kf, kr);
}

bool IsRookSafe(const TChessboard& b, int rf, int rr)
{
    if (b.IsFieldAttackedByBlackExceptKing(rf, rr)) return false;
    return KingDistance(rf, rr, b.BlackKingFile, b.BlackKingRank) > 1 || IsFieldAttackedByWhite(b, rf, rr);
}

int FirstBlackMinorSquare(const TChessboard& b)
{
    for (u8 code : {BBISHOP, BKNIGHT})
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == code) return sq;
    return -1;
}

}  // namespace

bool IsKnightSquareStoppingPawn(const TChessboard&, int jump, int tf, int tr)
{
    const int jr = SquareRank(jump);
    switch (AbsInt(SquareFile(jump) - tf)) {
    case 0: return jr >= tr;
    case 1:
        switch (tr) {
        case 4: return jr == 3 || jr == 4 || jr == 7;
        case 5: return jr == 4 || jr == 5;
        case 6: return jr == 5;
        default: return jr >= tr - 1 && jr != tr + 1;
        }
    case 2: return tr == 6 ? jr == 6 : jr >= tr;
    default: return false;
    }
}

bool CanBlackKnightStopWhitePawn(const TChessboard& b, int knight, int tf, int tr)
{
    if (knight == MakeSquare(tf, tr)) return false;
    return SearchKnightStop(b, knight, tf, tr, -1, knight);
}

bool CanBlackKnightStopWhitePawnFrom(const TChessboard& b, int jump, int tf, int tr, int previous)
{
    return SearchKnightStop(b, jump, tf, tr, previous, jump);
}

void SpreadBlackBishopDistances(const TChessboard& b, u8* distances, TFieldList<64>& frontier, int bishop)
{
    static constexpr int Diagonals[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // The bishop is moved about on a copy for the capture test; every test puts the copy back.
    TChessboard work = b;
    // Every square enters a list once (its count is set on entry), so the loop ends within 64 rounds.
    while (frontier.Count > 0) {
        TFieldList<64> next;
        for (int i = 0; i < frontier.Count; ++i) {
            const int from = frontier.Fields[i];
            for (const auto& d : Diagonals)
                for (int f = SquareFile(from) + d[0], r = SquareRank(from) + d[1]; IsOnBoard(f, r); f += d[0], r += d[1]) {
                    const int s = MakeSquare(f, r);
                    const u8 code = b.Fields[s];
                    if (IsBlackFigure(code) && s != bishop) break;
                    if (distances[s] == 255) {
                        distances[s] = (u8)(distances[from] + 1);
                        if (s == bishop || !IsBishopLostOn(work, s, bishop)) next.AddUnique((u8)s);
                    }
                    if (code != EMPTY && code != WKING) break;
                }
        }
        frontier = next;
    }
}

u8 CountWhiteRooksCuttingOffBlackKing(const TChessboard& board)
{
    TChessboard b = board;
    const int minor = b.WhiteBishops ? b.WhiteBishopFields[0] : (b.WhiteKnights ? b.WhiteKnightFields[0] : -1);
    const int blackMinor = FirstBlackMinorSquare(b);
    // Lines are judged with both minor figures lifted; the safety test with them back in place.
    TChessboard lifted = b;
    if (minor >= 0 && minor < 64) lifted.Fields[minor] = EMPTY;
    if (blackMinor >= 0) lifted.Fields[blackMinor] = EMPTY;
    u8 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != WROOK) continue;
        const int rf = SquareFile(sq), rr = SquareRank(sq);
        const bool safe = IsRookSafe(b, rf, rr);
        if (CutsAlongAxis(lifted, rf, rr, true) && safe) ++count;
        else if (CutsAlongAxis(lifted, rf, rr, false) && safe) ++count;
    }
    return count;
}
