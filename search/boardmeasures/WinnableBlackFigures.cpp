// What White may win after a black reply: figures on a list weighed by their risk class, and the
// black figures a white slider now hits through the square the reply vacated.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardfacts/DiscoveredAttacksAndReach.h"

namespace {

constexpr u8 RiskClassOfType[17] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2};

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

u8 CountWhiteLinesOpenedByLastMove(const TChessboard& b, u8* targets, u8* sliders)
{
    const TMove& m = b.LastMove;
    if (m.From > 63 || m.To > 63) return 0;
    // The slider attacks through the vacated square are those of the discovered-attack list, the routine that
    // serves this count: a pair counts by the slider's value against the target's, and an undefended target
    // next to the black king never counts.
    u8 n = ListWhiteDiscoveredAttacksThroughField(b, m.From, targets, sliders);
    const bool enPassant = b.Parent && b.Fields[m.To] == BPAWN && SquareFile(m.From) != SquareFile(m.To) &&
                           b.Parent->Fields[m.To] == EMPTY && m.To + 8 < 64;
    if (enPassant) n = (u8)(n + ListWhiteDiscoveredAttacksThroughField(b, m.To + 8, targets + n, sliders + n));
    return n;
}
