// Hanging white figures and winnable black figures.
#include "search/probes/HangingFigures.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/EvaluatorBoardTests.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

bool IsBlackOfficer(u8 code) { return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT; }

// An attacker that takes a figure of the phase's kind without loss of rank.
bool IsOfNoLowerRank(u8 attacker, u8 phase)
{
    switch (phase) {
    case WQUEEN: return attacker == BQUEEN;
    case WROOK: return attacker == BROOK || attacker == BQUEEN;
    default: return IsBlackOfficer(attacker);
    }
}

// Whether Black wins the white figure on `s`; with the queen test, a bishop or knight is not reported
// for an attacker other than the black queen while White's last move attacks the single black queen.
// The move preparation asks the test as the routine that defines it answers it: the moved figure, or the
// line the move opened, attacks the queen. Whether the queen itself could reach the moved figure is another
// question, which this rule does not ask.
bool IsWonByBlack(const TChessboard& b, int s, u8 phase, bool queenTest)
{
    const int f = SquareFile(s), r = SquareRank(s);
    u8 attackers[32];
    const u8 n = ListBlackFiguresAttackingFieldLegal(b, f, r, attackers);
    const bool minor = phase == WBISHOP || phase == WKNIGHT;
    const bool excuse = queenTest && minor && b.BlackQueens == 1 && !b.IsWhiteToMove() && IsBlackQueenAttackedAfterLastMove(b);
    for (int i = 0; i < n; ++i) {
        const u8 a = b.Fields[attackers[i] & 63];
        bool wins;
        if (IsOfNoLowerRank(a, phase)) {
            u8 defenders[32];
            const u8 d = ListWhiteFiguresAttackingFieldLegal(b, f, r, defenders);
            wins = d == 0 || (d == 1 && b.Fields[defenders[0] & 63] == WKING && n >= 2);
        } else if (a == BKING) {
            wins = !IsFieldAttackedByWhite(b, f, r);
        } else {
            wins = true;
        }
        if (wins && !(excuse && a != BQUEEN)) return true;
    }
    return false;
}

u8 FindHanging(const TChessboard& b, bool queenTest)
{
    const bool minors = b.WhiteBishops || b.WhiteKnights;
    const struct {
        u8 Code;
        bool Present;
    } phases[4] = {{WQUEEN, b.WhiteQueens > 0}, {WROOK, b.WhiteRooks > 0}, {WBISHOP, minors}, {WKNIGHT, minors}};
    for (const auto& phase : phases) {
        if (!phase.Present) continue;
        for (int s = 0; s < 64; ++s)
            if (b.Fields[s] == phase.Code && IsWonByBlack(b, s, phase.Code, queenTest)) return (u8)s;
    }
    return 255;
}

int ValueOf(u8 code) { return FigureValue(code); }

// The first entry of least value among the unmarked entries; -1 when none.
int CheapestPlain(const TChessboard& b, const u8* list, int n)
{
    int best = -1;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64 && (best < 0 || ValueOf(b.Fields[list[i]]) < ValueOf(b.Fields[list[best]]))) best = i;
    return best;
}

bool CaptureWins(const TChessboard& b, int t)
{
    const int f = SquareFile(t), r = SquareRank(t);
    u8 list[32];
    int n = b.ListWhiteFiguresAttackingField(f, r, list);
    if (b.Heur & SH_SWEEPINGWHITEROOK) {
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (b.Fields[list[i] & 63] == WROOK) list[kept++] = list[i];
        n = kept;
    }
    const int best = CheapestPlain(b, list, n);
    if (best < 0) return false;
    const int a = list[best];
    if (ValueOf(b.Fields[t]) <= ValueOf(b.Fields[a])) {
        u8 taker = 0;
        if (b.FindBlackAttackerOfFieldExceptKing(f, r, &taker)) return false;
        if (n == 1 && b.BlackKingFile >= 0 && KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) == 1) return false;
    }
    // The capture must leave no white figure hanging: the move-list threat test of White's figures, which
    // plays the capture and, after a promotion, leaves the new queen out of the figures it looks at.
    TChessboard trial = b;
    return !DoesWhiteMoveLeaveFigureAttacked(trial, a, t);
}

} // namespace

u8 FindHangingWhiteFigure(const TChessboard& board) { return FindHanging(board, false); }

u8 FindHangingWhiteFigureWithQueenTest(const TChessboard& board) { return FindHanging(board, true); }

u32 ListBlackFiguresUnderWhiteAttack(const TChessboard& board, u8* fields, u8* flags)
{
    u32 count = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = board.Fields[sq];
        if (code < BBISHOP) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        int flag = -1;
        if (board.IsFieldAttackedByBlack(f, r)) {
            if (IsFieldAttackedByFreeWhitePawn(board, f, r)) {
                flag = 1;
            } else if (code == BQUEEN) {
                u8 list[32];
                const u8 n = board.ListWhiteFiguresAttackingField(f, r, list);
                for (int i = 0; i < n && flag < 0; ++i)
                    if (list[i] < 64 && ValueOf(board.Fields[list[i]]) < 6) flag = 1;
            }
        } else {
            u8 list[32];
            const u8 n = ListWhiteFiguresAttackingFieldLegal(board, f, r, list);
            const int best = CheapestPlain(board, list, n);
            if (n > 0) flag = best >= 0 && ValueOf(board.Fields[list[best] & 63]) < ValueOf(code) ? 1 : 0;
        }
        if (flag < 0) continue;
        fields[count] = (u8)sq;
        flags[count] = (u8)flag;
        ++count;
    }
    return count;
}

bool CanWhiteWinBlackFigureSafely(const TChessboard& board)
{
    const TChessboard& b = board;
    if (b.WhiteKingChecker >= 0 && b.WhiteKingFile >= 0) {
        const int wk = b.WhiteKingSquare();
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = b.WhiteKingFile + df, r = b.WhiteKingRank + dr;
                if (!(df || dr) || !IsOnBoard(f, r) || !IsBlackOfficer(b.Fields[MakeSquare(f, r)])) continue;
                if (b.IsFieldAttackedByBlackWithoutFigure(f, r, wk)) continue;
                TChessboard trial = b;
                if (!DoesWhiteMoveLeaveFigureAttacked(trial, wk, MakeSquare(f, r))) return true;
            }
        if (b.WhiteKingChecker == DoubleCheck) return false;
        if (b.WhiteKingChecker < 64 && CaptureWins(b, b.WhiteKingChecker)) return true;
    }
    for (int t = 0; t < 64; ++t)
        if (IsBlackOfficer(b.Fields[t]) && CaptureWins(b, t)) return true;
    return false;
}

bool HasSafeWhiteCaptureWithThreat(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteReplies(board, moves);
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        if (!IsBlackOfficer(board.Fields[m.To])) continue;
        TChessboard& child = CopyIntoChildSlot(board);
        if (!child.MakeWhiteMove(&m)) continue;
        const int f = SquareFile(m.To), r = SquareRank(m.To);
        const bool nextToKing = KingDistance(f, r, child.BlackKingFile, child.BlackKingRank) == 1;
        u8 taker = 0;
        if (nextToKing && !IsFieldAttackedByWhite(child, f, r)) continue;
        if (child.FindBlackAttackerOfFieldExceptKing(f, r, &taker)) continue;
        if (child.BlackKingChecker >= 0 || TestMateThreatAfterBlackPass(child)) return true;
    }
    return false;
}

bool IsFieldAttackedByOtherWhiteFigure(const TChessboard& board, i8 field, u8 excluded)
{
    u8 list[32];
    const u8 n = board.ListWhiteFiguresAttackingField(SquareFile(field), SquareRank(field), list);
    if (n == 0) return false;
    if (n >= 2) return true;
    return (list[0] & 63) != excluded;
}
