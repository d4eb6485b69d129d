// What White may win after a black reply: figures on a list weighed by their risk class, and the
// black figures a white slider now hits through the square the reply vacated.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/predicates/AttackAndReach.h"
#include "search/probes/Attackers.h"
#include "search/predicates/BlackReplyScoring.h"

namespace {

constexpr u8 RiskClassOfType[17] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2};
constexpr int LineSteps[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};

int ValueOf(u8 code) { return FigureType(code) <= 16 ? FigureValueByType[FigureType(code)] : 0; }

bool HasHeavyFigures(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.BlackQueens + b.BlackRooks != 0; }

// With White in check, a figure beside the white king is won when no black figure guards it once
// the king has left its square.
bool IsTakenByCheckedKing(const TChessboard& b, int square)
{
    if (KingDistance(square, b.WhiteKingSquare()) != 1) return false;
    TChessboard lifted = b;
    lifted.Fields[lifted.WhiteKingSquare()] = EMPTY;
    u8 defender = 0;
    return !FindBlackAttackerOfFieldMarkPinned(lifted, SquareFile(square), SquareRank(square), &defender);
}

bool HasCheapWhiteAttacker(const TChessboard& b, int square)
{
    u8 list[32];
    const u8 n = b.ListWhiteFiguresAttackingField(SquareFile(square), SquareRank(square), list);
    for (int i = 0; i < n; ++i)
        if (list[i] < 64 && ValueOf(b.Fields[list[i]]) < 6) return true;
    return false;
}

// The first figure from `square` (exclusive) in the direction, or -1 at the edge.
int FirstFigureOnRay(const TChessboard& b, int square, int df, int dr)
{
    for (int f = SquareFile(square) + df, r = SquareRank(square) + dr; IsOnBoard(f, r); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return MakeSquare(f, r);
    return -1;
}

bool HasLinePower(const TChessboard& b, u8 code, bool diagonal)
{
    if (b.Heur & SH_SWEEPINGWHITEROOK) return code == WROOK;
    return diagonal ? (code == WBISHOP || code == WQUEEN) : (code == WROOK || code == WQUEEN);
}

// White would win the black figure: it is worth more than White's cheapest attacker, or it has no
// defender but its king, and it is not a lone attacker's target beside the black king.
bool WouldWhiteWin(const TChessboard& b, int target)
{
    u8 list[32];
    const int tf = SquareFile(target), tr = SquareRank(target);
    const u8 n = b.ListWhiteFiguresAttackingField(tf, tr, list);
    if (n == 0) return false;
    const u8 cheapest = GetCheapestAttacker(b, n, list);
    if (cheapest < 64 && ValueOf(b.Fields[target]) > ValueOf(b.Fields[cheapest])) return true;
    u8 defender = 0;
    if (b.FindBlackAttackerOfFieldExceptKing(tf, tr, &defender)) return false;
    return !(KingDistance(target, b.BlackKingSquare()) == 1 && n == 1);
}

} // namespace

i8 RateWinnableBlackFiguresOnFieldList(const TChessboard& b, u8 count, const u8* fields, const u8* flags, u8 extraHeavy)
{
    int won = 0, kept = 0;
    const bool minorAsThree = extraHeavy == 0 && !HasHeavyFigures(b);
    const bool inCheck = b.WhiteKingChecker >= 0;
    for (int i = 0; i < count; ++i) {
        const int sq = fields[i];
        if (sq > 63 || b.Fields[sq] == EMPTY || sq == b.LastMove.From) continue;
        int r = RiskClassOfType[b.Fields[sq] & 31];
        if (r == 2 && minorAsThree) r = 3;
        const int f = SquareFile(sq), rk = SquareRank(sq);
        if (inCheck) {
            if (IsTakenByCheckedKing(b, sq)) won = std::max(won, r);
        } else if (flags[i] == 0) {
            if (b.IsFieldAttackedByBlack(f, rk)) kept = std::max(kept, r);
            else won = std::max(won, r);
        } else if (IsFieldAttackedByFreeWhitePawn(b, f, rk)) {
            won = std::max(won, r);
        } else if (b.Fields[sq] == BQUEEN && HasCheapWhiteAttacker(b, sq)) {
            won = std::max(won, 5);
        }
    }
    if (won == 0) return (i8)-kept;
    return (i8)(kept > won ? won - kept : won);
}

u8 CountWhiteSliderAttacksThroughField(const TChessboard& b, int field, u8* targets, u8* sliders)
{
    u8 n = 0;
    if (field < 0 || field > 63) return 0;
    for (const auto& d : LineSteps) {
        const bool diagonal = d[0] != 0 && d[1] != 0;
        const int ahead = FirstFigureOnRay(b, field, d[0], d[1]), behind = FirstFigureOnRay(b, field, -d[0], -d[1]);
        if (ahead < 0 || behind < 0) continue;
        for (int side = 0; side < 2; ++side) {
            const int slider = side == 0 ? ahead : behind, target = side == 0 ? behind : ahead;
            const u8 code = b.Fields[target];
            if (!HasLinePower(b, b.Fields[slider], diagonal) || !IsBlackFigure(code) || code == BPAWN || code == BKING) continue;
            if (IsPinnedForCapture(b, true, slider, target) || !WouldWhiteWin(b, target)) continue;
            targets[n] = (u8)target;
            sliders[n] = (u8)slider;
            ++n;
        }
    }
    return n;
}

u8 CountWhiteLinesOpenedByLastMove(const TChessboard& b, u8* targets, u8* sliders)
{
    const TMove& m = b.LastMove;
    if (m.From > 63 || m.To > 63) return 0;
    u8 n = CountWhiteSliderAttacksThroughField(b, m.From, targets, sliders);
    const bool enPassant = b.Parent && b.Fields[m.To] == BPAWN && SquareFile(m.From) != SquareFile(m.To) &&
                           b.Parent->Fields[m.To] == EMPTY && m.To + 8 < 64;
    if (enPassant) n = (u8)(n + CountWhiteSliderAttacksThroughField(b, m.To + 8, targets + n, sliders + n));
    return n;
}
