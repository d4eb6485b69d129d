#include "search/probes/MaterialRisk.h"

#include <algorithm>
#include <cstdlib>

#include "search/boardfacts/LegalityFilters.h"
#include "core/BoardQueries.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardfacts/BlackFigureMobility.h"
#include "search/boardfacts/StaticExchange.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardtests/PawnDomination.h"
#include "search/shortsearches/WhiteMoveEvaluation.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

u8 Value(u8 code) { return FigureValueByType[code & 31]; }

// Capture class: how much a lost figure weighs in the risk comparisons (king 5, queen 4, rook 3,
// bishop and knight 2, pawn 1).
constexpr u8 RiskClassByType[17] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 2};
u8 RiskClass(u8 code) { return RiskClassByType[code & 31]; }

int KingDist(int a, int b) { return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b))); }

bool IsEdgeField(int f) { return f < 9 || f > 54 || SquareFile(f) == 0 || SquareFile(f) == 7; }

}  // namespace

namespace {

bool CanBlackPawnTakeOnField(const TChessboard& b, int tx, int ty)
{
    if (ty >= 6 || b.BlackPawns == 0) return false;
    for (int side : {-1, 1}) {
        const int x = tx + side, y = ty + 1;
        if (x < 0 || x > 7 || b.Fields[MakeSquare(x, y)] != BPAWN) continue;
        if (MayBlackFigureMove(b, x, y, tx, ty)) return true;
    }
    return false;
}

void RemoveEntry(u8* list, u8& count, int index)
{
    for (int i = index; i + 1 < count; ++i) list[i] = list[i + 1];
    --count;
    if (index < count) list[index] &= 0x7F;  // the x-ray figure behind may take now
}

void SetLostWhiteFigureField(const TChessboard& b, u8 field)
{
    if (b.PlyStack) b.PlyStack->SearchState.Data.LostWhiteFigureField = field;
}

i8 AtLeast(const TChessboard& b, u8 value, i8 lone, u8 loneField)
{
    if (lone > value) {
        SetLostWhiteFigureField(b, loneField);
        return lone;
    }
    SetLostWhiteFigureField(b, NoSquare);
    return (i8)value;
}

TChessboard& WorkCopy(const TChessboard& b)
{
    TChessboard& copy = *b.PlyStack->ChildSlot(b.PliesLeft);
    copy = b;
    copy.Parent = const_cast<TChessboard*>(&b);
    return copy;
}

// At least `atLeast` black figures other than the king and the pawns have a legal move. Each is asked by
// its own legal-move test (CanBlackPieceMove, also known as HasBlackFigureOnFieldLegalMove): a bishop, rook
// or queen with one free neighbour field its pin allows has a move, a knight with one jump its pin allows.
// The stricter room test of IsBlackFigureMobile (two fields for a slider) is not asked: a rook with a single
// free step has a legal move all the same, and the binding test must count it.
bool HasMovableBlackOfficers(const TChessboard& b, int atLeast)
{
    int n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] > BPAWN && IsBlackFigure(b.Fields[sq]) && b.CanBlackPieceMove(SquareFile(sq), SquareRank(sq)) && ++n >= atLeast)
            return true;
    return false;
}

}  // namespace

u8 TExchangeLists::PopCheapestBlackCapturer()
{
    if (nBlackAttackers == 0) return 0;
    int best = -1;
    u8 bestValue = 99;
    for (int i = 0; i < nBlackAttackers; ++i) {
        if (BlackAttackers[i] >= 64) continue;
        const u8 v = Value(Board->Fields[BlackAttackers[i]]);
        if (v < bestValue) bestValue = v, best = i;
    }
    if (best < 0) return 0;
    if (bestValue == 10 && nWhiteAttackers > 0) return 0;
    RemoveEntry(BlackAttackers, nBlackAttackers, best);
    return bestValue;
}

u8 TExchangeLists::GetWhiteRecaptureGain(u8 taken)
{
    if (nWhiteAttackers == 0) return 0;
    if (nBlackAttackers == 0) return taken;
    int best = -1;
    u8 w = 99;
    for (int i = 0; i < nWhiteAttackers; ++i) {
        if (WhiteAttackers[i] >= 64) continue;
        const u8 v = Value(Board->Fields[WhiteAttackers[i]]);
        if (v < w) w = v, best = i;
    }
    if (best < 0) return 0;
    if (w == 10) return 0;
    RemoveEntry(WhiteAttackers, nWhiteAttackers, best);
    if (w == 0) return 0;
    u8 answer;
    if (nWhiteAttackers == 0) {
        answer = w;
    } else {
        const u8 b = PopCheapestBlackCapturer();
        answer = b == 0 ? 0 : (u8)std::max(0, (int)w - (int)GetWhiteRecaptureGain(b));
    }
    return (u8)std::max(0, (int)taken - (int)answer);
}

namespace {

// The lone heavy figure's loss, its field in `lostField` when lost; writes nothing else.
i8 LoneWhiteHeavyFigureLoss(const TChessboard& b, u8& lostField)
{
    u8 code;
    i8 value;
    if (b.WhiteQueens == 1) code = WQUEEN, value = 9;
    else if (b.WhiteQueens + b.WhiteRooks == 1) code = WROOK, value = 5;
    else return 0;
    int field = -1;
    for (int sq = 0; sq < 64 && field < 0; ++sq)
        if (b.Fields[sq] == code) field = sq;
    if (field < 0 || b.LastMove.To == field) return 0;
    if (b.BlackKingChecker >= 0 && b.BlackKingChecker != field) return 0;
    const int x = SquareFile(field), y = SquareRank(field);
    bool lost = CanBlackPawnTakeOnField(b, x, y);
    if (!lost) {
        u8 attacker = 0;
        lost = FindBlackAttackerOfField(b, x, y, &attacker) && !IsFieldAttackedByWhite(b, x, y);
    }
    if (!lost) return 0;
    lostField = (u8)field;
    return value;
}

} // namespace

i8 GetLoneWhiteHeavyFigureLossValue(const TChessboard& b)
{
    u8 field = NoSquare;
    const i8 value = LoneWhiteHeavyFigureLoss(b, field);
    if (value != 0) SetLostWhiteFigureField(b, field);
    return value;
}

u8 GetValueLeftHangingByBlackKingStep(const TChessboard& b)
{
    const int to = b.LastMove.To, from = b.LastMove.From;
    if (b.Fields[to] != BKING || !IsEdgeField(to) || IsEdgeField(from)) return 0;
    u8 best = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int x = SquareFile(from) + dx, y = SquareRank(from) + dy;
            if (!IsOnBoard(x, y) || (dx == 0 && dy == 0)) continue;
            const int sq = MakeSquare(x, y);
            const u8 c = b.Fields[sq];
            if (!IsBlackFigure(c) || c == BPAWN || c == BKING || KingDist(sq, to) <= 1) continue;
            if (IsFieldAttackedByWhite(b, x, y) && !b.IsFieldAttackedByBlackExceptKing(x, y)) best = std::max(best, Value(c));
        }
    return best;
}

u8 EvaluateBlackKingStepToField(const TChessboard& b, int file, int rank)
{
    const int field = MakeSquare(file, rank);
    if (!IsEdgeField(field) || KingDist(field, b.BlackKingSquare()) > 1) return 0;
    // At the last ply no black move can be made on a copy (its plies would run below 0).
    if (b.IsFieldAttackedByBlackExceptKing(file, rank) || !b.PlyStack || b.PliesLeft == 0) return 0;
    TChessboard& copy = WorkCopy(b);
    TMove m{b.BlackKingSquare(), (u8)field, 0, 0};
    if (copy.MakeBlackMove(&m, false) != 1) return 0;
    return GetValueLeftHangingByBlackKingStep(copy);
}

u8 GetMaterialRiskOfLastWhiteMove(const TChessboard& b, bool countEvenExchange)
{
    SetLostWhiteFigureField(b, NoSquare);
    const int T = b.LastMove.To, tx = SquareFile(T), ty = SquareRank(T);
    const u8 c = b.Fields[T];
    // The lone figure's field is noted only where its loss is the answer (the paths through L); the answers
    // of fixed value (a check, a hanging queen) leave the field at 255.
    u8 loneField = NoSquare;
    const i8 L = LoneWhiteHeavyFigureLoss(b, loneField);
    auto atLeast = [&](u8 v) { return (u8)AtLeast(b, v, L, loneField); };
    auto lone = [&]() {
        if (L > 0) SetLostWhiteFigureField(b, loneField);
        return (u8)L;
    };
    if (b.BlackKingChecker >= 0) {
        if (b.BlackKingChecker == DoubleCheck) return 0;
        if (b.BlackKingChecker != T) {
            if (KingDist(T, b.BlackKingSquare()) != 1 || IsFieldAttackedByWhite(b, tx, ty)) return 0;
            u8 cls = RiskClass(c);
            if (cls == 2 && b.WhiteRooks + b.BlackRooks + b.WhiteQueens + b.BlackQueens == 0) cls = 3;
            return cls;
        }
    }
    u8 list[40], other[40];
    if (c == WPAWN) {
        const u8 n = b.ListBlackFiguresAttackingField(tx, ty, list);
        if (n > 0) {
            const u8 m = ListWhiteFiguresAttackingFieldWithXRay(b, tx, ty, other);
            if (m == 0) return atLeast(1);
            if (m == 1 && n > 1) {
                bool pawn = false;
                for (int i = 0; i < n; ++i) pawn |= list[i] < 64 && b.Fields[list[i]] == BPAWN;
                if (pawn) return atLeast(1);
            }
        }
        if (T - b.LastMove.From != 16) return lone();
        for (int side : {-1, 1}) {
            const int x = tx + side;
            if (x < 0 || x > 7 || b.Fields[MakeSquare(x, ty)] != BPAWN) continue;
            if (!MayBlackFigureMove(b, x, ty, tx, ty - 1)) continue;
            if (!IsFieldAttackedByWhite(b, tx, ty - 1)) return atLeast(1);
            if (side == 1) return lone();
        }
        return lone();
    }
    if (c == WQUEEN || b.LastMove.PromotionType() != 0) {
        if (b.LastMove.PromotionType() != 0 && (WhiteOfficers(b) >= 2 || b.WhitePawns >= 1) &&
            b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights == 1) {
            const u8 a = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, tx, ty, list);
            if (a == 0) return lone();
            const u8 d = a == 1 ? ListWhiteFiguresAttackingFieldLegal(b, tx, ty, other)
                                : ListWhiteFiguresAttackingFieldExceptKing(b, tx, ty, other);
            return d == 0 ? 9 : lone();
        }
        if (CanBlackPawnTakeOnField(b, tx, ty) || IsFieldAttackedByFreeBlackKnight(b, tx, ty) ||
            IsFieldAttackedByFreeBlackBishop(b, tx, ty))
            return 9;
        if (IsFieldAttackedByFreeBlackRook(b, tx, ty)) return IsFieldAttackedByWhite(b, tx, ty) ? atLeast(4) : 9;
        if (IsFieldAttackedByFreeBlackQueen(b, tx, ty)) {
            u8 defender = 0;
            if (!b.FindWhiteAttackerOfField(tx, ty, &defender)) return 9;
            if (ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, tx, ty, list) >= 2 && b.Fields[defender & 63] == WQUEEN)
                return 9;
        }
        if (KingDist(T, b.BlackKingSquare()) > 1) return 0;
        return IsFieldAttackedByWhite(b, tx, ty) ? 0 : 9;
    }
    if (c == WROOK) {
        if (CanBlackPawnTakeOnField(b, tx, ty)) return atLeast(5);
        if (IsFieldAttackedByFreeBlackKnight(b, tx, ty) || IsFieldAttackedByFreeBlackBishop(b, tx, ty)) return atLeast(2);
        const u8 n = ListBlackFiguresAttackingFieldLegal(b, tx, ty, list);
        if (n == 0) return lone();
        if (n > 1) {
            if (IsFieldAttackedByWhite(b, tx, ty)) return lone();
        } else {
            TChessboard lifted = b;
            lifted.Fields[list[0] & 63] = EMPTY;
            if (lifted.IsFieldAttackedByWhiteByScan(tx, ty)) return lone();
        }
        return atLeast((u8)std::max(0, 5 - (int)EvaluateBlackKingStepToField(b, tx, ty)));
    }
    if (CanBlackPawnTakeOnField(b, tx, ty)) return atLeast(3);
    TExchangeLists lists;
    lists.Board = &b;
    lists.nBlackAttackers = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, tx, ty, lists.BlackAttackers);
    lists.nWhiteAttackers = b.ListWhiteFiguresAttackingField(tx, ty, lists.WhiteAttackers);
    if (lists.nBlackAttackers == 0) return lone();
    if (lists.nWhiteAttackers == 0) return atLeast(3);
    const u8 v = Value(c);
    const u8 first = lists.PopCheapestBlackCapturer();
    if (first == 0) return atLeast(0);
    const u8 w = lists.GetWhiteRecaptureGain(first);
    const u8 g = (u8)std::max(0, (int)v - (int)w);
    if (g == 0 && w == v && countEvenExchange) return atLeast((u8)(v - 1));
    return atLeast(g);
}

u8 ClassifyBlackCaptureOfOfferedFigure(const TChessboard& b, u8 target, u8 capturerField)
{
    // No black ply left: the capture's copy would run its plies below 0. The offer then counts as nothing.
    if (!b.PlyStack || b.PliesLeft < 2) return 0;
    TChessboard& copy = WorkCopy(b);
    TMove m{capturerField, target, 0, 0};
    if (b.Fields[capturerField] == BPAWN && target < 8) m.Promotion = FT_QUEEN;
    const i8 r = copy.MakeBlackMove(&m, false);
    if (r == 0) return 2;
    if (r < 0) return 0;
    if (copy.HasWhiteMateInOne()) return 2;
    if (copy.WhiteKingChecker < 0) return 0;
    copy.WhiteKingChecker = -1;
    if (!copy.HasWhiteMateInOne()) return 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            const bool diagonal = dx != 0 && dy != 0;
            bool passedWhite = false;
            for (int x = copy.WhiteKingFile + dx, y = copy.WhiteKingRank + dy; IsOnBoard(x, y); x += dx, y += dy) {
                const u8 f = copy.Fields[MakeSquare(x, y)];
                if (IsWhiteFigure(f)) passedWhite = true;
                else if (passedWhite && IsBlackFigure(f) && (f & (diagonal ? 0x4 : 0x8))) return 1;
            }
        }
    return 0;
}

bool DoesWhiteWinAfterEveryBlackCapture(const TChessboard& b, u8 field)
{
    // No black ply left: the capture's copy would run its plies below 0. No win is claimed, so the risk stays.
    if (!b.PlyStack || b.PliesLeft < 2) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackMovesToField(b, field, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& copy = WorkCopy(b);
        const i8 r = copy.MakeBlackMove(&moves[i], false);
        if (r == 0) continue;
        if (r < 0) return false;
        if (SearchWhiteMovesWithBlackPassing(copy, 255) == 0) return false;
    }
    return true;
}

bool DoesEveryBlackCaptureMeetBindingRecapture(const TChessboard& b, u8 field)
{
    // No black ply left: the capture's copy would run its plies below 0. No binding recapture is claimed,
    // so the risk stays.
    if (!b.PlyStack || b.PliesLeft < 2) return false;
    const u8 c = b.Fields[field];
    const int plus = field >= 56 ? 1 : 0;
    if ((int)WhiteOfficers(b) - (c >= WBISHOP ? 1 : 0) + plus < 4) return false;
    if ((int)(b.WhiteQueens + b.WhiteRooks) - (c >= WROOK ? 1 : 0) + plus == 0) return false;
    if (HasMovableBlackOfficers(b, 2)) return false;
    TMove captures[MaxMovesPerPosition];
    const u8 n = GenerateBlackMovesToField(b, field, captures);
    for (int i = 0; i < n; ++i) {
        TChessboard& after = WorkCopy(b);
        const i8 r = after.MakeBlackMove(&captures[i], false);
        if (r == 0) continue;
        if (r < 0) return false;
        TMove answers[32];
        const u8 k = after.ListWhiteMovesToField(answers, field);
        bool answered = false;
        for (int j = 0; j < k && !answered; ++j) {
            TChessboard& re = *after.PlyStack->ChildSlot(after.PliesLeft);
            re = after;
            re.Parent = &after;
            if (!re.MakeWhiteMove(&answers[j])) continue;
            if (re.WhiteQueens + re.WhiteRooks == 0 || WhiteOfficers(re) < 4) continue;
            if (KingDist(field, re.BlackKingSquare()) <= 1 && !IsFieldAttackedByWhite(re, SquareFile(field), SquareRank(field)))
                continue;
            u8 attacker = 0;
            if (re.FindBlackAttackerOfFieldExceptKing(SquareFile(field), SquareRank(field), &attacker)) continue;
            // Only White's figures count as the guard of the zone: a pawn or the white king next to it
            // does not hold the black king once the exchange is over.
            if (CountWhiteFiguresGuardingBlackKingZone(re) < 3) continue;
            if (HasMovableBlackOfficers(re, 1)) continue;
            answered = true;
        }
        if (!answered) return false;
    }
    return true;
}

void AnnotateWhiteMoveMaterialRisk(const TChessboard& node, TWhiteMoveEvaluation& record, const TMove& move,
                                   TChessboard& child)
{
    const u8 r = GetMaterialRiskOfLastWhiteMove(child, false);
    record.bMaterialAtRisk = r > 1;
    const u8 lost = child.PlyStack ? child.PlyStack->SearchState.Data.LostWhiteFigureField : NoSquare;
    const u8 F = lost != NoSquare ? lost : move.To;
    const int tx = SquareFile(move.To), ty = SquareRank(move.To);
    const int d = KingDist(move.To, node.BlackKingSquare());
    if (d < 5 && r < 2) return;
    if (d == 3 || d == 4) {
        // The rook behind the pawn: the black pawn that takes opens its file for a white rook to the seventh
        // rank beside the black king on the eighth; such an offer is no loss.
        if (node.BlackKingRank != 7 || ty >= 6 || node.WhiteRooks == 0 || WhiteOfficers(node) < 3 || child.BlackPawns == 0) return;
        int pawn = -1;
        if (tx > 0 && child.Fields[MakeSquare(tx - 1, ty + 1)] == BPAWN) pawn = MakeSquare(tx - 1, ty + 1);
        else if (tx < 7 && child.Fields[MakeSquare(tx + 1, ty + 1)] == BPAWN) pawn = MakeSquare(tx + 1, ty + 1);
        if (pawn < 0) return;
        const int px = SquareFile(pawn), py = SquareRank(pawn), kf = node.BlackKingFile;
        if (!MayBlackFigureMove(child, px, py, tx, ty) || px == kf) return;
        bool rookBehind = false;
        for (int y = py - 1; y >= 0; --y) {
            const u8 code = node.Fields[MakeSquare(px, y)];
            if (code == EMPTY) continue;
            rookBehind = (code & 0x48) == 0x48;
            break;
        }
        if (!rookBehind) return;
        const int step = kf > px ? 1 : -1;
        for (int x = px + step; x != kf; x += step)
            if (node.Fields[MakeSquare(x, 6)] != EMPTY) return;
        u8 taker = 0;
        if (child.IsFieldAttackedByBlack(px, 6) || !FindBlackAttackerOfField(child, tx, ty, &taker)) return;
        record.bMaterialAtRisk = 0;
        record.bMaterialRiskOffset = 1;
        return;
    }
    if (d <= 2) {
        if (!IsBlackFigure(node.Fields[move.To])) return;
        const bool step7 = node.WhiteQueens == 0 || (node.Fields[move.From] == WQUEEN && node.WhiteQueens == 1) ||
                           WhiteOfficers(node) < 4;
        if (!step7) {
            bool openNeighbour = false;
            for (int dx = -1; dx <= 1 && !openNeighbour; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const int x = node.BlackKingFile + dx, y = node.BlackKingRank + dy;
                    if ((dx == 0 && dy == 0) || !IsOnBoard(x, y)) continue;
                    if (!IsBlackFigure(node.Fields[MakeSquare(x, y)]) && IsFieldAttackedByWhite(node, x, y)) {
                        openNeighbour = true;
                        break;
                    }
                }
            bool runStep6 = true;
            if (!openNeighbour && ty == 1 && !AreOtherWhiteFiguresFreeNoPinnedBlocker(node, tx, 1)) {
                // A capture on the second rank, no free field by the black king covered: when the run down
                // the target's file is opposed but a black pawn beside it on the third rank runs freely, the
                // risk is cleared and the offer counts as a sacrifice, the node flag set or not. The pawn on
                // the left is asked when there is one, else the one on the right.
                // The pawn-run test (also known as IsBlackPawnRunUnopposed) is the band test
                // AreOtherWhiteFiguresFreeNoPinnedBlocker, the routine this branch asks, with the rules it shares
                // with its twin AreOtherWhiteFiguresFree: a white figure in the band that black pawns dominate
                // opposes the run, an undominated one does not.
                int pawnFile = -1;
                if (tx > 0 && node.Fields[MakeSquare(tx - 1, 2)] == BPAWN) pawnFile = tx - 1;
                else if (tx < 7 && node.Fields[MakeSquare(tx + 1, 2)] == BPAWN) pawnFile = tx + 1;
                if (pawnFile >= 0 && AreOtherWhiteFiguresFreeNoPinnedBlocker(node, pawnFile, 2)) {
                    record.bMaterialAtRisk = 0;
                    record.bMaterialRiskOffset = 1;
                    runStep6 = false;
                }
            }
            if (openNeighbour) {
                const bool captured = child.Parent && child.Parent->Fields[child.LastMove.To] != EMPTY;
                runStep6 = !record.bNodeFlag && KingDist(move.To, node.BlackKingSquare()) <= 1 && captured &&
                           CountWhiteFiguresControllingBlackKingZone(child) >= 5;
            }
            if (runStep6 && !record.bNodeFlag && DoesWhiteWinAfterEveryBlackCapture(child, F)) {
                record.bMaterialAtRisk = 0;
                record.bMaterialRiskOffset = 1;
            }
        }
        if (record.bMaterialAtRisk && DoesEveryBlackCaptureMeetBindingRecapture(child, F)) {
            record.bMaterialAtRisk = 0;
            record.bMaterialRiskOffset = 1;
        }
        return;
    }
    u8 list[40];
    const u8 n = ListBlackFiguresAttackingFieldWithXRayMarkPinned(child, tx, ty, list);
    if (n == 0) return;
    if (n == 1) {
        const u8 a = list[0] & 63;
        const int ax = SquareFile(a), ay = SquareRank(a);
        const bool nodeAttacks = IsFieldAttackedByWhite(node, ax, ay);
        const bool childAttacks = IsFieldAttackedByWhite(child, ax, ay);
        // Material here counts the pawns too (pawn 1, bishop and knight 3, rook 5, queen 9).
        const int whiteMaterial = node.GetWhiteMaterialPoints() + node.WhitePawns;
        const int blackMaterial = node.GetBlackMaterialPoints() + node.BlackPawns;
        if (KingDist(a, node.BlackKingSquare()) <= 3 && !nodeAttacks && childAttacks && whiteMaterial >= 20 && blackMaterial >= 20) {
            int near = 0, officers = node.BlackQueens + node.BlackRooks + node.BlackBishops + node.BlackKnights;
            for (int sq = 0; sq < 64; ++sq)
                if (node.Fields[sq] > BPAWN && IsBlackFigure(node.Fields[sq]) && KingDist(sq, node.BlackKingSquare()) <= 3) ++near;
            if (officers >= 1 && near == 1) record.bMaterialRiskOffset = 1;
        }
        if (record.bMaterialRiskOffset || nodeAttacks || !childAttacks) return;
        const u8 cls = ClassifyBlackCaptureOfOfferedFigure(child, move.To, a);
        if (cls == 2) record.bMaterialAtRisk = 0;
        else if (cls == 1) record.bMaterialRiskOffset = 1;
        return;
    }
    if (move.PromotionType() != FT_QUEEN) return;
    int free = -1, frees = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) free = list[i], ++frees;
    if (frees != 1 || node.Fields[free] == BKING) return;
    auto manhattan = [&](int sq) {
        return std::abs(SquareFile(sq) - node.BlackKingFile) + std::abs(SquareRank(sq) - node.BlackKingRank);
    };
    if (manhattan(free) < manhattan(move.To)) record.bMaterialRiskOffset = 1;
}
