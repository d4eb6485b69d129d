#include "search/pawnraces/FieldPairSelection.h"

#include <algorithm>
#include <array>

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/shortsearches/PositionRepetition.h"
#include "search/pawnraces/WhiteAnswersToBlackPromotion.h"

namespace {

using TFields = std::array<u8, 64>;

// The first unit from (f, r) stepping by (sf, sr), exclusive; EMPTY when the edge comes first.
u8 FirstUnitBeyond(const u8* fields, int f, int r, int sf, int sr)
{
    for (int x = f + sf, y = r + sr; IsOnBoard(x, y); x += sf, y += sr)
        if (fields[MakeSquare(x, y)] != EMPTY) return fields[MakeSquare(x, y)];
    return EMPTY;
}

// A white unit that moves along the line of unit step (sf, sr).
bool IsWhiteSliderOfLine(u8 code, int sf, int sr)
{
    return (sf != 0 && sr != 0) ? IsWhiteDiagonalSlider(code) : IsWhiteLineSlider(code);
}

// Three squares on one rank, file or diagonal.
bool AreThreeOnOneLine(int p, int q, int k)
{
    const int pf = SquareFile(p), pr = SquareRank(p), qf = SquareFile(q), qr = SquareRank(q), kf = SquareFile(k), kr = SquareRank(k);
    if (p == k || q == k || !AreOnOneLine(pf, pr, kf, kr) || !AreOnOneLine(qf, qr, kf, kr)) return false;
    const int sf = Sign(pf - kf), sr = Sign(pr - kr), tf = Sign(qf - kf), tr = Sign(qr - kr);
    return (sf == tf && sr == tr) || (sf == -tf && sr == -tr);
}

// The move leaves a square on an open line to the black king and uncovers a white slider behind it.
bool UncoversLineToBlackKing(const u8* fields, const TChessboard& b, const TMove& m, int from)
{
    const int ff = SquareFile(from), fr = SquareRank(from), kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!IsLineBetweenEmpty(fields, ff, fr, kf, kr)) return false;
    const int sf = Sign(kf - ff), sr = Sign(kr - fr);
    if (IsMoveAlongDirection(m, sf, sr)) return false;
    return IsWhiteSliderOfLine(FirstUnitBeyond(fields, ff, fr, -sf, -sr), sf, sr);
}

bool IsDiscoveredCheck(const TChessboard& b, const TMove& m) { return UncoversLineToBlackKing(b.Fields, b, m, m.From); }

// A pawn on (tf, tr) checks the black king.
bool PawnChecksFrom(const TChessboard& b, int tf, int tr) { return tr == b.BlackKingRank - 1 && AbsInt(tf - b.BlackKingFile) == 1; }

// A square on the edge can be pinned only along that edge, toward a king on it.
bool CanEdgeFieldBePinned(const TChessboard& b, int a)
{
    const int af = SquareFile(a), ar = SquareRank(a);
    const bool edgeFile = af == 0 || af == 7, edgeRank = ar == 0 || ar == 7;
    if (!edgeFile && !edgeRank) return true;
    if ((b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0) return false;
    return (edgeFile && af == b.BlackKingFile) || (edgeRank && ar == b.BlackKingRank);
}

void Append(TMove* out, u8& count, const TMove& m, u8 mark)
{
    for (int i = 0; i < count; ++i)
        if (out[i].From == m.From && out[i].To == m.To && out[i].PromotionType() == m.PromotionType()) return;
    out[count] = m;
    out[count].SortKey = mark;
    ++count;
}

void SortByMark(TMove* out, u8 count)
{
    std::stable_sort(out, out + count, [](const TMove& x, const TMove& y) { return x.SortKey < y.SortKey; });
}

// The mark of a pinning move that holds: weak when White's force is short and the pinner can be taken.
u8 PinMark(const TChessboard& b, const TMove& m)
{
    return IsWhiteForceShort(b) && DoesWhiteMoveLeaveFigureEnPrise(b, m) ? FIELD_PAIR_PIN_WEAK : FIELD_PAIR_PIN;
}

bool IsHoldingPin(TChessboard& b, const TMove& m, int a, int bb)
{
    return DoesWhiteMovePinBlackFigure(b, m, a, bb) && !IsPinningWhiteMoveRefuted(b, m, a, bb);
}

} // namespace

bool DoesWhiteMoveGiveCheckByLines(const TChessboard& b, const TMove& m)
{
    const u8 code = b.Fields[m.From];
    const int ff = SquareFile(m.From), fr = SquareRank(m.From), tf = SquareFile(m.To), tr = SquareRank(m.To);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    switch (FigureType(code)) {
    case FT_KING:
        if (AbsInt(tf - ff) >= 2) {
            // Castling: the rook lands halfway between the king's squares.
            const int rookFile = (ff + tf) / 2;
            if (kr == 0) {
                if (fr != 0 || kf == ff) return false;
                const int step = Sign(kf - ff);
                for (int x = ff + step; x != kf; x += step)
                    if (b.Fields[MakeSquare(x, 0)] != EMPTY) return false;
                return true;
            }
            return kf == rookFile && IsLineBetweenEmpty(b.Fields, rookFile, fr, kf, kr);
        }
        break;
    case FT_PAWN:
        if (tr == 7) return IsCheckByPromotionOrDiscovery(b, m);
        if (PawnChecksFrom(b, tf, tr)) return true;
        if (tf != ff && b.Fields[m.To] == EMPTY) return DoesEnPassantGiveCheck(b, m);
        break;
    case FT_BISHOP:
    case FT_ROOK:
    case FT_QUEEN: {
        const bool diagonal = tf != kf && AbsInt(tf - kf) == AbsInt(tr - kr);
        const bool straight = tf == kf || tr == kr;
        const bool reaches = (diagonal && (code & FT_BISHOP)) || (straight && (code & FT_ROOK));
        if (reaches && IsLineBetweenEmpty(b.Fields, tf, tr, kf, kr)) return true;
        break;
    }
    case FT_KNIGHT:
        if (AbsInt(tf - kf) * AbsInt(tr - kr) == 2) return true;
        break;
    default:
        return false;
    }
    return IsDiscoveredCheck(b, m);
}

bool DoesEnPassantGiveCheck(const TChessboard& b, const TMove& m)
{
    const int tf = SquareFile(m.To), tr = SquareRank(m.To), fr = SquareRank(m.From);
    if (PawnChecksFrom(b, tf, tr)) return true;
    // Both pawns off the board for the line tests.
    TFields fields;
    std::copy(b.Fields, b.Fields + 64, fields.begin());
    const int taken = MakeSquare(tf, fr);
    fields[m.From] = EMPTY;
    fields[taken] = EMPTY;
    if (UncoversLineToBlackKing(fields.data(), b, m, m.From)) return true;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool onRank = fr == kr, onDiagonal = tf != kf && AbsInt(tf - kf) == AbsInt(fr - kr);
    if (!onRank && !onDiagonal) return false;
    if (!IsLineBetweenEmpty(fields.data(), tf, fr, kf, kr)) return false;
    const int sf = Sign(kf - tf), sr = Sign(kr - fr);
    return IsWhiteSliderOfLine(FirstUnitBeyond(fields.data(), tf, fr, -sf, -sr), sf, sr);
}

bool DoesWhiteMovePinBlackFigure(const TChessboard& board, const TMove& m, int a, int bb)
{
    const int k = board.BlackKingSquare();
    const int af = SquareFile(a), ar = SquareRank(a);
    const u8 code = board.Fields[m.From];
    const bool direct = AreThreeOnOneLine(m.To, a, k) && (code & (FT_BISHOP | FT_ROOK)) != 0 &&
                        IsLineBetweenEmpty(board.Fields, SquareFile(m.To), SquareRank(m.To), af, ar, m.From);
    if (!direct) {
        if (!AreThreeOnOneLine(m.From, a, k)) return false;
        if (!IsLineBetweenEmpty(board.Fields, SquareFile(m.From), SquareRank(m.From), af, ar)) return false;
    }
    TChessboard b = board;
    const TMovedFigure played(&b, m.From, m.To, m.PromotionType());
    if (!AreOnOneLine(af, ar, b.BlackKingFile, b.BlackKingRank) || !CanEdgeFieldBePinned(b, a)) return false;
    if (AreThreeOnOneLine(bb, a, k)) return false;
    return b.IsPinnedToBlackKing(af, ar);
}

bool IsPinningWhiteMoveRefuted(TChessboard& b, const TMove& m, int a, int bb)
{
    const int k = b.BlackKingSquare();
    if (b.PliesLeft < 14 || KingDistance(a, k) != 1 || KingDistance(bb, k) > 1 || !b.PlyStack) return false;
    if (!IsWhiteForceShort(b)) return false;
    if (IsDiscoveredCheck(b, m)) return false;
    TChessboard& child = CopyIntoChildSlot(b);
    TMove made = m;
    if (!child.MakeWhiteMove(&made)) return true;
    if (RepeatsEarlierPosition(child)) return true;
    if (child.BlackKingChecker >= 0) return false;
    TChessboard lifted = child;
    lifted.Fields[k] = EMPTY;
    if (CountBlackKingFreeFields(lifted) < 2) return false;
    TChessboard withoutA = child;
    withoutA.Fields[a] = EMPTY;
    withoutA.FigureFieldsValid = 0;
    const int kf = SquareFile(k), kr = SquareRank(k);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const int nf = kf + dx, nr = kr + dy;
            if ((dx == 0 && dy == 0) || !IsOnBoard(nf, nr)) continue;
            const int n = MakeSquare(nf, nr);
            if (IsBlackFigure(b.Fields[n]) || KingDistance(n, bb) != 1) continue;
            if (withoutA.IsFieldAttackedByWhiteByScan(nf, nr)) continue;
            // The selection below asks this again one move deeper, so the walk can run long: without a poll
            // here a stop or skip would not land within 100 ms. It ends the walk, and the pin then counts as
            // holding: a stopped look-ahead refutes nothing.
            if (child.Problem && IsThreadCalledBack(child)) return false;
            TChessboard& step = CopyIntoChildSlot(child);
            TMove kingStep{(u8)k, (u8)n, 0, 0};
            const i8 r = step.MakeBlackMove(&kingStep, false);
            if (r < 0) return true;
            if (r == 0) continue;
            TMove answers[MaxMovesPerPosition];
            const u8 count = SelectWhiteMovesForFieldPair(step, SquareFile(a), SquareRank(a), SquareFile(bb), SquareRank(bb), answers);
            if (count == 0) return true;
            if (answers[0].SortKey == FIELD_PAIR_PIN_WEAK && answers[count - 1].SortKey == FIELD_PAIR_PIN_WEAK) return true;
        }
    return false;
}

u8 ListWhiteKingStepsOffLine(const TChessboard& b, int tf, int tr, TMove* out)
{
    const int wf = b.WhiteKingFile, wr = b.WhiteKingRank, king = b.WhiteKingSquare();
    if (!IsLineBetweenEmpty(b.Fields, wf, wr, tf, tr)) return 0;
    const int sf = Sign(tf - wf), sr = Sign(tr - wr);
    if (!IsWhiteSliderOfLine(FirstUnitBeyond(b.Fields, wf, wr, -sf, -sr), sf, sr)) return 0;
    // The king's steps (file, rank) in the board's usual order, round the king from the lower left.
    static constexpr int Steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    u8 count = 0;
    for (const auto& step : Steps) {
        const int dx = step[0], dy = step[1];
        if ((dx == sf && dy == sr) || (dx == -sf && dy == -sr)) continue;
        const int x = wf + dx, y = wr + dy;
        // A square that holds a white figure is left out: the king cannot step onto its own figure, and
        // listing the step would list an illegal move.
        if (!IsOnBoard(x, y) || IsWhiteFigure(b.Fields[MakeSquare(x, y)])) continue;
        if (b.IsFieldAttackedByBlackWithoutFigure(x, y, king)) continue;
        out[count++] = TMove{(u8)king, (u8)MakeSquare(x, y), 0, 0};
    }
    return count;
}

u8 SelectWhiteMovesForFieldPair(TChessboard& b, int af, int ar, int bf, int br, TMove* out)
{
    const int a = MakeSquare(af, ar), bb = MakeSquare(bf, br);
    if (b.WhiteKingChecker >= 0) return SelectWhiteEvasionsForFieldPair(b, a, bb, out);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        m.SortKey = 0;
        const i8 quick = QuickCheckWhiteMoveLegality(b, m);
        if (quick == 0) continue;
        if (quick < 0) {
            if (!b.PlyStack) continue;
            TChessboard& child = CopyIntoChildSlot(b);
            TMove made = m;
            if (!child.MakeWhiteMove(&made)) continue;
        }
        if (DoesWhiteMoveGiveCheckByLines(b, m)) Append(out, count, m, FIELD_PAIR_CHECK);
        else if (IsHoldingPin(b, m, a, bb)) Append(out, count, m, PinMark(b, m));
    }
    SortByMark(out, count);
    return count;
}

u8 SelectWhiteEvasionsForFieldPair(TChessboard& b, int a, int bb, TMove* out)
{
    u8 count = 0;
    TMove steps[8];
    const u8 checks = ListWhiteKingStepsOffLine(b, b.BlackKingFile, b.BlackKingRank, steps);
    for (int i = 0; i < checks; ++i) Append(out, count, steps[i], FIELD_PAIR_CHECK);
    const u8 pins = ListWhiteKingStepsOffLine(b, SquareFile(a), SquareRank(a), steps);
    for (int i = 0; i < pins; ++i)
        if (IsHoldingPin(b, steps[i], a, bb)) Append(out, count, steps[i], PinMark(b, steps[i]));
    SortByMark(out, count);
    return count;
}

// White's force is thin: one officer, or two without a queen or rook; or the edge heuristic holds
// the king while Black keeps an officer and three pawns on the first three ranks.
bool IsWhiteForceShort(const TChessboard& b)
{
    const int officers = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    if (officers == 1 || (officers == 2 && b.WhiteQueens + b.WhiteRooks == 0)) return true;
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights == 0) return false;
    int pawns = 0;
    for (int sq = 0; sq < 24; ++sq) pawns += b.Fields[sq] == BPAWN;
    return pawns >= 3;
}
