// Reply filter rules for replies of a black bishop, knight, rook or queen.
#include <algorithm>
#include <array>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/boardmeasures/SliderSquareCounts.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/boardfacts/Attackers.h"
#include "search/replyfilters/ReplyFilterRules.h"

namespace {

constexpr u8 CentreDistance[8] = {3, 2, 1, 0, 0, 1, 2, 3};
constexpr u16 DeepCheckPlies = 11;

int Ring(int s) { return std::max(CentreDistance[SquareFile(s)], CentreDistance[SquareRank(s)]); }
int Sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
// Truncation toward zero, as C's division.
int DivTrunc(int a, int b) { return a / b; }
struct TCornerFields {
    u8 Knight, A, B;
};
constexpr TCornerFields KnightCornerFields[4] = {{0, 3, 24}, {7, 4, 31}, {56, 32, 59}, {63, 60, 39}};
// For each square, the corner of KnightCornerFields it is (-1: none).
constexpr auto CornerOfKnight = [] {
    std::array<i8, 64> t{};
    t.fill(-1);
    for (int k = 0; k < 4; ++k) t[KnightCornerFields[k].Knight] = (i8)k;
    return t;
}();

bool FromSquareEnPrise(const TReplyFilterNode& node, const TReplyScore& s)
{
    return node.EnPriseFromSquare == s.Reply->From && node.FromSquareEnPrise != 0;
}

// The reply's board as square sets, from the node's: the figure leaves its from-square and stands on its
// destination, where a white man it takes is gone (the sets of the made reply, for a figure's reply, which is
// neither a promotion, nor castling, nor en passant).
struct TChildSquares {
    u64 Occupied, White;
};

[[gnu::noinline]] void MakeNodeSquares(TReplyFilterNode& node)
{
    const u8* fields = node.Board->Fields;
    node.NodeOccupiedSquares = OccupiedSquares(fields);
    node.NodeWhiteSquares = WhiteFigureSquares(fields);
    node.NodeSquaresKnown = true;
}

inline TChildSquares ChildSquaresOfFigureReply(TReplyFilterNode& node, const TReplyScore& s)
{
    if (!node.NodeSquaresKnown) MakeNodeSquares(node);
    const u64 fromBit = 1ull << s.Reply->From, toBit = 1ull << s.Reply->To;
    return {(node.NodeOccupiedSquares & ~fromBit) | toBit, node.NodeWhiteSquares & ~toBit};
}

// How many squares of the kings' zones the moving rook or queen gives up: its reach on the node's board
// from its from-square against its reach on the reply's board (`reach`, made from its destination). Inline
// in the rook's and the queen's rule, so that the reach stays in registers.
[[gnu::always_inline]] inline void ScoreKingZoneReach(TReplyFilterNode& node, TReplyScore& s, const TBlackSliderReach& reach)
{
    const TChessboard& b = *node.Board;
    const TChessboard& c = *s.Child;
    const int from = s.Reply->From;
    const u8 moved = s.MovingFigure;
    const u64 fromBit = 1ull << from;
    if (!(node.WhiteKingZoneKnown & fromBit)) {
        node.WhiteKingZoneCache[from] = CollectKingZoneFieldsAttackedBySlider(b, b.WhiteKingSquare(), from);
        node.WhiteKingZoneKnown |= fromBit;
    }
    u8 oldSum = node.WhiteKingZoneCache[from],
       newSum = CountKingZoneSquaresOfReach(reach, moved, c.WhiteKingSquare());
    if (node.WhiteLineFigureCount >= 3) {
        if (!(node.BlackKingZoneKnown & fromBit)) {
            node.BlackKingZoneCache[from] = CollectKingZoneFieldsAttackedBySlider(b, b.BlackKingSquare(), from);
            node.BlackKingZoneKnown |= fromBit;
        }
        oldSum = (u8)(oldSum + node.BlackKingZoneCache[from]);
        newSum = (u8)(newSum + CountKingZoneSquaresOfReach(reach, moved, c.BlackKingSquare()));
    }
    s.Fine += oldSum - newSum;
}

void ScoreBishop(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    const TChessboard& c = *s.Child;
    const int from = s.Reply->From, to = s.Reply->To, tf = SquareFile(to), tr = SquareRank(to);
    bool enPrise = false;
    if (!(b.NodeFlags & 0x0002) && !node.Near8 && !s.DiscoveredCheck && IsFieldAttackedByWhite(c, tf, tr) &&
        !c.IsFieldAttackedByBlack(tf, tr)) {
        if (s.DlfuAdjust < 0) s.Fine += 1;
        else s.Main += 2;
        enPrise = true;
    }
    // The key diagonal of SH_KEYDIAGONAL: two squares packed as a move, tested by index differences alone
    // (no square is looked up, so any value of the parameter is safe; unset, -1 reads as squares 255 and 255).
    if ((b.Heur & SH_KEYDIAGONAL) && !enPrise && b.Problem && IsMoveOnDiagonalThroughField(to, (u16)b.Problem->HeuristicParam2))
        s.Main -= 3;
    if (b.NodeFlags & 0x0010) {
        if (s.CapturedType) {
            s.Main -= 2;
        } else {
            const u8 w = FindFirstWhiteFigureOnDiagonals(c, to);
            if (w < 64 && FindFirstWhiteFigureOnDiagonals(b, from) >= 64) {
                s.Main -= 1;
                if (b.Fields[w] == WPAWN && w + 8 < 64 && b.Fields[w + 8] != EMPTY) s.Main -= 2;
            }
        }
    }
    if (b.WhiteKnights == 0) return;
    u8 knights[10];
    int count = 0;
    if (b.FigureFieldsValid) {
        for (int i = 0; i < 2 && i < b.WhiteKnights; ++i)
            if (b.WhiteKnightFields[i] >= 0) knights[count++] = (u8)b.WhiteKnightFields[i];
    } else {
        for (int q = 0; q < 64 && count < b.WhiteKnights && count < 10; ++q)
            if (b.Fields[q] == WKNIGHT) knights[count++] = (u8)q;
    }
    // A knight in a corner: the bishop's two fields that close its way out.
    for (int i = 0; i < count; ++i) {
        const int k = knights[i] < 64 ? CornerOfKnight[knights[i]] : -1;
        if (k < 0) continue;
        const TCornerFields& c = KnightCornerFields[k];
        if (to == c.A || to == c.B) s.Main -= 2;
        if (from == c.A || from == c.B) s.Main += 2;
    }
}

void ScoreKnight(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    const TChessboard& c = *s.Child;
    const int from = s.Reply->From, to = s.Reply->To;
    if (s.CapturedType <= FT_PAWN && c.WhiteKingChecker < 0 && !FromSquareEnPrise(node, s)) {
        s.Fine += Ring(to) - Ring(from);
        if (b.NodeFlags & 0x0002) s.Fine -= DivTrunc(KingDistance(from, b.BlackKingSquare()) - KingDistance(to, b.BlackKingSquare()), 2);
    }
    if (node.WhiteFigureCount > 2 || node.BlackFigureCount < 2) return;
    const int tf = SquareFile(to), tr = SquareRank(to);
    static constexpr int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : jumps) {
        const int f = tf + j[0], r = tr + j[1];
        if (f < 0 || f > 7 || r < 0 || r > 7) continue;
        const u8 code = c.Fields[MakeSquare(f, r)];
        if (IsWhiteFigure(code) && (code & 0x4c) >= 0x44) s.Fine -= 1;
    }
}

// The attacked-rook step; true when it ends the rook rule.
bool ScoreAttackedRook(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const int from = s.Reply->From, to = s.Reply->To, tf = SquareFile(to), tr = SquareRank(to);
    u8 white[32], black[32];
    const int n = c.ListWhiteFiguresAttackingField(tf, tr, white);
    if (n == 0) return false;
    const bool inCheck = c.WhiteKingChecker >= 0;
    if (s.CapturedType && node.HasRunningBlackPawn && n <= 1 && white[0] == b.WhiteKingSquare() && inCheck &&
        IsBlackPromotionUnstoppableAfterCheck(c, node.RunningBlackPawnSquare))
        return false;
    const int m = ListBlackFiguresAttackingFieldWithXRayMarkPinned(c, tf, tr, black);
    if (m < n) {
        s.Main += 3;
        if (inCheck) {
            s.Main += 2;
            if (b.PliesLeft > DeepCheckPlies) s.Main += 1;
        }
        return true;
    }
    const u8 cheapest = GetCheapestAttacker(b, n, white);
    if (cheapest >= 64) return false;
    const u8 type = FigureType(b.Fields[cheapest]);
    if (b.Fields[cheapest] == WPAWN) {
        s.Main += 3;
        return true;
    }
    if (!IsWhiteFigure(b.Fields[cheapest]) || (type != FT_BISHOP && type != FT_KNIGHT)) return false;
    if (m == 0) s.Main += 1;
    else if (!s.CapturedType) s.Fine += 2;
    else if (KingDistance(to, b.BlackKingSquare()) <= 1) s.Fine -= 1;
    if (b.Heur & SH_DONTLETFIGUREUNBLOCK)
        for (int i = 0; i < 8; ++i)
            if (b.DontLetFigureUnblock[i] == from) {
                s.Main += 1;
                break;
            }
    return true;
}

// The black slider's moves from `from` on the node's board, counted once per filter pass.
int DiagonalReachFrom(TReplyFilterNode& node, int from)
{
    if (!(node.BlackSliderReachKnown[0] & (1ull << from))) {
        node.BlackSliderReachCache[0][from] = CountBishopMovesFromFieldForBlack(*node.Board, from);
        node.BlackSliderReachKnown[0] |= 1ull << from;
    }
    return node.BlackSliderReachCache[0][from];
}

int StraightReachFrom(TReplyFilterNode& node, int from)
{
    if (!(node.BlackSliderReachKnown[1] & (1ull << from))) {
        node.BlackSliderReachCache[1][from] = CountRookMovesFromFieldForBlack(*node.Board, from);
        node.BlackSliderReachKnown[1] |= 1ull << from;
    }
    return node.BlackSliderReachCache[1][from];
}

// The white knights' and bishops' squares of the node's board, made at the first reply of the pass that asks
// for them. A reply's board has the same minors but for one it takes on its destination, and a rook's rays from
// its destination never end there: for the rook line test these squares are the reply's board's.
u64 WhiteMinorSquaresOf(TReplyFilterNode& node)
{
    if (!node.WhiteMinorSquaresKnown) {
        const u8* fields = node.Board->Fields;
        node.WhiteMinorSquares = SquaresWithCode(fields, WKNIGHT) | SquaresWithCode(fields, WBISHOP);
        node.WhiteMinorSquaresKnown = true;
    }
    return node.WhiteMinorSquares;
}

void ScoreRook(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const int from = s.Reply->From, to = s.Reply->To;
    if (!node.Near8 && !s.DiscoveredCheck && ScoreAttackedRook(node, s)) return;
    const int bk = b.BlackKingSquare();
    if (b.NodeFlags & 0x0002) {
        s.Main += Sign(std::min(3, KingDistance(to, bk)) - std::min(3, KingDistance(from, bk)));
        return;
    }
    if ((b.Heur & SH_KEYLINE) && b.Problem && SquareFile(to) == (int)b.Problem->HeuristicParam1) {
        s.Main -= 3;
        return;
    }
    const TChildSquares child = ChildSquaresOfFigureReply(node, s);
    const TBlackSliderReach reach = MakeBlackSliderReach<false>(child.Occupied, to);
    const int a = StraightReachFrom(node, from), bb = CountBlackSliderMoves(reach, child.White);
    s.Fine -= DivTrunc(bb - a, 4);
    const int wk = b.WhiteKingSquare();
    if (SquareFile(from) == SquareFile(wk) || SquareRank(from) == SquareRank(wk)) s.Fine += 1;
    if (SquareFile(to) == SquareFile(wk) || SquareRank(to) == SquareRank(wk)) s.Fine -= 1;
    if (DoesRookReachHitUnprotectedWhiteMinor(c, reach, WhiteMinorSquaresOf(node))) s.Fine -= 1;
    if (b.BlackQueens != 0) ScoreKingZoneReach(node, s, reach);
}

void ScoreQueen(TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const int from = s.Reply->From, to = s.Reply->To, tf = SquareFile(to), tr = SquareRank(to);
    if (!node.Near8) {
        u8 white[32], black[32];
        const int n = ListWhiteFiguresAttackingFieldLegal(c, tf, tr, white);
        if (n != 0) {
            const int m = ListBlackFiguresAttackingFieldWithXRayMarkPinned(c, tf, tr, black);
            int u = 0;
            for (int i = 0; i < m; ++i) u += black[i] < 64 ? 1 : 0;
            bool lost = u == 0 || (u == 1 && n > 1 && KingDistance(to, b.BlackKingSquare()) == 1);
            bool cheaper = false;
            if (!lost) cheaper = IsAnyListedFigureCheaperThan(c, (u8)n, white, 8);
            if (lost || cheaper) {
                if (s.CapturedType == FT_QUEEN) s.Main += (b.Heur & SH_FINDFORCEDMATE) ? 1 : 4;
                else s.Main += 5;
                if (!cheaper && c.WhiteKingChecker >= 0) {
                    if (b.NodeFlags & 0x0002) s.Main += 4;
                    else s.Fine += 6;
                }
                return;
            }
        }
    }
    if (s.CapturedType) return;
    const int a = DiagonalReachFrom(node, from) + StraightReachFrom(node, from);
    const TChildSquares child = ChildSquaresOfFigureReply(node, s);
    const TBlackSliderReach reach = MakeBlackSliderReach<true>(child.Occupied, to);
    const int bb = CountBlackSliderMoves(reach, child.White);
    const int q = a <= 3 ? DivTrunc(bb - a, 4) : DivTrunc(bb - a, 6);
    if (q != 0) s.Main -= q;
    else if (bb > 2 * a && a < 5) s.Main -= 1;
    ScoreKingZoneReach(node, s, reach);
}

} // namespace

void ScoreFigureReplyByFigureRules(TReplyFilterNode& node, TReplyScore& s)
{
    switch (s.MovingFigure) {
    case BBISHOP: ScoreBishop(node, s); break;
    case BKNIGHT: ScoreKnight(node, s); break;
    case BROOK: ScoreRook(node, s); break;
    case BQUEEN: ScoreQueen(node, s); break;
    default: break;
    }
}
