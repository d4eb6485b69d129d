// Attacker finders and figure safety.
#include "search/shortsearches/AttackerFinders.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/Attackers.h"

namespace {

bool IsOnEdge(int f, int r) { return f == 0 || f == 7 || r == 0 || r == 7; }

constexpr int KnightSteps[8][2] = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {-2, 1}, {-1, 2}, {1, 2}, {2, 1}};

// First figure met from (f, r) in direction (df, dr); 255 when the ray leaves the board.
int FirstOnRay(const TChessboard& b, int f, int r, int df, int dr)
{
    // The walk starts one step away from (f, r), so a figure on that field itself is not seen. The
    // step must not be (0, 0), or the loop would never leave an empty field. Callers compare the
    // result with 64 before they index Fields with it.
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr)
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return MakeSquare(x, y);
    return 255;
}

}  // namespace

// Answers only the pin question; whether the figure can move that way at all is left to the
// caller. Cheap geometric exits come first, and the board's own pin test runs only when none of
// them settles the matter.
bool MayFigureLeaveForPinLine(const TChessboard& b, bool white, int from, int to)
{
    const int ff = SquareFile(from), fr = SquareRank(from);
    const int kf = white ? b.WhiteKingFile : b.BlackKingFile, kr = white ? b.WhiteKingRank : b.BlackKingRank;
    // A pin needs king and figure on one file, rank or diagonal. With the king on e1 and the
    // figure on f3 the differences are 1 and 2, so no line joins them.
    if (ff != kf && fr != kr && std::abs(ff - kf) != std::abs(fr - kr)) return true;
    // A pinning slider stands beyond the figure as seen from the king, and from an edge field only
    // a line along that edge goes on. With the king on d1 and the figure on a4, their diagonal
    // ends at a4, so nothing can pin from behind.
    if (IsOnEdge(ff, fr)) {
        const bool kingOnEdge = white ? IsOnEdge(kf, kr) : b.BlackKingEdgeDistance() == 0;
        if (!kingOnEdge) return true;
        const bool sharesEdgeFile = ff == kf && (ff == 0 || ff == 7);
        const bool sharesEdgeRank = fr == kr && (fr == 0 || fr == 7);
        if (!sharesEdgeFile && !sharesEdgeRank) return true;
    }
    const int tf = SquareFile(to), tr = SquareRank(to);
    // Both products are equal when `to` lies on the line through king and figure, so the king
    // stays covered. For king e1 and rook e3, going to e6 gives 0 and 0 and passes; going to d3
    // gives 2 and 0 and needs the pin test.
    if ((ff - tf) * (fr - kr) == (fr - tr) * (ff - kf)) return true;
    return white ? !b.IsPinnedToWhiteKing(ff, fr) : !b.IsPinnedToBlackKing(ff, fr);
}

// `out` may be null, and it is left untouched when the result is false.
bool FindWhiteAttackerOfFieldDiagonalsFirst(const TChessboard& b, i8 f, i8 r, u8* out)
{
    if (!IsOnBoard(f, r)) return false;
    const int target = MakeSquare(f, r);
    auto found = [&](int sq) {
        if (out) *out = (u8)sq;
        return true;
    };
    // Distance 0 passes too, so a king standing on the field itself is reported. Whether Black
    // guards the field is not looked at here.
    if (KingDistance(b.WhiteKingFile, b.WhiteKingRank, f, r) <= 1) return found(b.WhiteKingSquare());
    // White pawns take upwards, so the attacker stands one rank below. For r = 1 that would be the
    // first rank, where no pawn can stand.
    if (b.WhitePawns && r >= 2) {
        for (int df : {-1, 1}) {
            const int x = f + df;
            if (x < 0 || x > 7) continue;
            const int sq = MakeSquare(x, r - 1);
            if (b.Fields[sq] == WPAWN && MayFigureLeaveForPinLine(b, true, sq, target)) return found(sq);
        }
    }
    if (b.WhiteKnights) {
        if (b.FigureFieldsValid) {
            for (int i = 0; i < 2 && i < b.WhiteKnights; ++i) {
                const int sq = b.WhiteKnightFields[i];
                // A listed field counts only if the board still shows a white knight there, and
                // the range test must precede the lookup.
                if (sq < 0 || sq > 63 || b.Fields[sq] != WKNIGHT) continue;
                // Only 1 * 2 and 2 * 1 give 2, which is exactly a knight's step: b1 to c3 is 1
                // file and 2 ranks.
                if (std::abs(SquareFile(sq) - f) * std::abs(SquareRank(sq) - r) == 2 && MayFigureLeaveForPinLine(b, true, sq, target))
                    return found(sq);
            }
        } else {
            for (int sq = 0; sq < 64; ++sq)
                if (b.Fields[sq] == WKNIGHT && std::abs(SquareFile(sq) - f) * std::abs(SquareRank(sq) - r) == 2 &&
                    MayFigureLeaveForPinLine(b, true, sq, target))
                    return found(sq);
        }
    }
    if (b.WhiteBishops || b.WhiteQueens) {
        for (const auto& d : {std::pair{1, 1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{-1, -1}}) {
            const int sq = FirstOnRay(b, f, r, d.first, d.second);
            // A pinned slider does not end the search; the remaining rays are still tried.
            if (sq < 64 && IsWhiteDiagonalSlider(b.Fields[sq]) && MayFigureLeaveForPinLine(b, true, sq, target)) return found(sq);
        }
    }
    if (b.WhiteRooks || b.WhiteQueens) {
        for (const auto& d : {std::pair{0, -1}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{1, 0}}) {
            const int sq = FirstOnRay(b, f, r, d.first, d.second);
            if (sq < 64 && IsWhiteLineSlider(b.Fields[sq]) && MayFigureLeaveForPinLine(b, true, sq, target)) return found(sq);
        }
    }
    return false;
}

u8 ListBlackFiguresAttackingFieldExceptKingMarkPinned(const TChessboard& b, u8 f, u8 r, u8* out)
{
    if (f > 7 || r > 7) return 0;
    const int target = MakeSquare(f, r);
    u8 n = 0;
    // Adding 64 keeps the field readable in the low six bits: a pinned knight on d5, field 35, is
    // stored as 99.
    auto add = [&](int sq) { out[n++] = (u8)(sq + (MayFigureLeaveForPinLine(b, false, sq, target) ? 0 : 64)); };
    if (b.BlackPawns && r < 6) {
        if (f > 0 && b.Fields[MakeSquare(f - 1, r + 1)] == BPAWN) add(MakeSquare(f - 1, r + 1));
        if (f < 7 && b.Fields[MakeSquare(f + 1, r + 1)] == BPAWN) add(MakeSquare(f + 1, r + 1));
    }
    if (b.BlackKnights)
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == BKNIGHT && std::abs(SquareFile(sq) - f) * std::abs(SquareRank(sq) - r) == 2) add(sq);
    // A queen is accepted here and in the rook block below, yet is listed once, since only one of
    // the eight rays can meet it.
    if (b.BlackBishops || b.BlackQueens)
        for (const auto& d : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{1, -1}, std::pair{-1, -1}}) {
            const int sq = FirstOnRay(b, f, r, d.first, d.second);
            if (sq < 64 && IsBlackDiagonalSlider(b.Fields[sq])) add(sq);
        }
    if (b.BlackRooks || b.BlackQueens)
        for (const auto& d : {std::pair{0, -1}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{1, 0}}) {
            const int sq = FirstOnRay(b, f, r, d.first, d.second);
            if (sq < 64 && IsBlackLineSlider(b.Fields[sq])) add(sq);
        }
    return n;
}

// Expects Black to move. Each generated move is tried on a fresh copy, and the first one that
// keeps the figure covered decides; if the figure itself moves, its new field is judged instead of
// s.
bool CanBlackKeepFigureDefended(TChessboard& b, i8 s)
{
    // Black's moves are tried on the ply stack's child slot: without a ply stack, or with no plies left, that
    // slot lies outside the stack and its copy would overwrite memory that is not a board.
    if (!b.PlyStack || s < 0 || s > 63 || b.PliesLeft < 1) return false;
    TMove moves[MaxMovesPerPosition];
    int count = 0;
    if (b.BlackKingChecker >= 0) {
        count = b.GenerateBlackCheckEvasions(moves);
    } else {
        // The bound on count stops the scan before the next figure's moves could run past the end
        // of the array.
        for (int sq = 0; sq < 64 && count <= LastFigureListStart; ++sq)
            if (IsBlackFigure(b.Fields[sq])) count += GenerateBlackFigureMoves(b, sq, moves + count);
    }
    u8 list[64];
    for (int i = 0; i < count; ++i) {
        TChessboard& c = CopyIntoChildSlot(b);
        TMove m = moves[i];
        const i8 made = c.MakeBlackMove(&m, false);
        // A negative result counts as success for Black, while 0 means the move was not legal and
        // is skipped.
        if (made < 0) return true;
        if (made == 0) continue;
        if (moves[i].From != s) {
            u8 defender = 0;
            if (FindBlackAttackerOfField(c, SquareFile(s), SquareRank(s), &defender)) return true;
            continue;
        }
        const int t = moves[i].To, tf = SquareFile(t), tr = SquareRank(t);
        const bool nextToWhiteKing = KingDistance(t, c.WhiteKingSquare()) == 1;
        if (c.WhiteKingChecker >= 0 && (c.WhiteKingChecker != t || c.WhiteKingChecker == DoubleCheck)) {
            if (nextToWhiteKing) {
                const int wk = c.WhiteKingSquare();
                c.Fields[wk] = EMPTY;
                const bool attacked = c.IsFieldAttackedByBlack(tf, tr);
                c.Fields[wk] = WKING;
                if (!attacked) return true;
            }
            continue;
        }
        const int n = ListWhiteFiguresAttackingFieldExceptKing(c, tf, tr, list);
        const int k = nextToWhiteKing ? 1 : 0;
        if (n + k == 0) continue;
        // Cover by a figure other than the king is enough, however many white figures attack.
        if (c.ListBlackFiguresAttackingFieldExceptKing(tf, tr, list) > 0) return true;
        // The king alone covers the field only against a single attacker: with two, the second
        // would still guard the field after the first has taken, and the king could not take back.
        if (KingDistance(t, c.BlackKingSquare()) == 1 && n + k < 2) return true;
    }
    return false;
}

bool CanCaptureLoneBlackFigureBeforeMove(TChessboard& b, const TMove* move)
{
    if (!move || !b.PlyStack || move->To > 63 || move->From > 63) return false;
    const int o = move->From, t = move->To, tf = SquareFile(t), tr = SquareRank(t);
    // A black king two fields away could step next to the destination in one move and cover it.
    if (KingDistance(t, b.BlackKingSquare()) < 3) return false;
    if (b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights != 1) return false;
    // The rank below t: on the first rank there is none, and nothing stands there.
    if (tr > 0) {
        // These are the two fields a black pawn on t would attack. The moving figure's own field
        // is left out of the test.
        for (int df : {-1, 1}) {
            const int x = tf + df;
            if (x < 0 || x > 7) continue;
            const int sq = MakeSquare(x, tr - 1);
            if (sq != o && IsWhiteFigure(b.Fields[sq])) return false;
        }
    }
    int s = -1;
    for (int sq = 0; sq < 64 && s < 0; ++sq) {
        const u8 code = b.Fields[sq];
        if (code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT) s = sq;
    }
    if (s < 0) return false;
    const int sf = SquareFile(s), sr = SquareRank(s);
    if (b.BlackPawns && sr < 6) {
        for (int df : {-1, 1}) {
            const int x = sf + df;
            if (x < 0 || x > 7) continue;
            const int p = MakeSquare(x, sr + 1);
            // A pinned pawn does not count as a guard of the officer, since it could not take
            // back.
            if (b.Fields[p] == BPAWN && MayFigureLeaveForPinLine(b, false, p, s)) return false;
        }
    }
    u8 attackers[64];
    const u8 n = b.ListWhiteFiguresAttackingField(sf, sr, attackers);
    if (n == 0) return false;
    const bool nextToBlackKing = KingDistance(s, b.BlackKingSquare()) == 1;
    for (int i = 0; i < n; ++i) {
        const u8 a = attackers[i];
        if (a >= 64) continue;
        // With the black king beside the officer, the white king may not take if the field is
        // guarded, and a lone attacker could be taken back by the king. Hence a second attacker is
        // required.
        if (nextToBlackKing && (a == b.WhiteKingSquare() || n == 1)) continue;
        // A pawn that takes on the last rank has to promote, and a queen is chosen.
        TMove capture{a, (u8)s, (u8)(b.Fields[a] == WPAWN && sr == 7 ? FT_QUEEN : 0), 0};
        TChessboard& c = CopyIntoChildSlot(b);
        if (!c.MakeWhiteMove(&capture)) continue;
        u8 dummy = 0;
        if (KingDistance(t, c.BlackKingSquare()) <= 3 && !FindWhiteAttackerOfFieldDiagonalsFirst(c, (i8)tf, (i8)tr, &dummy)) continue;
        if (!CanBlackKeepFigureDefended(c, (i8)t)) return true;
    }
    return false;
}

u8 GetMostValuableWatchedFigureField(const TChessboard& b)
{
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK) || !b.PlyStack) return NoSquare;
    const int count = b.PlyStack->SearchState.Data.UnblockCount;
    u8 kept = NoSquare;
    int best = -1;
    for (int i = 0; i < count && i < 8; ++i) {
        // The cast turns bytes above 127 negative, so one range test rejects them together with
        // other values that are no field.
        const i8 sq = (i8)b.DontLetFigureUnblock[i];
        if (sq < 0 || sq > 63) continue;
        const u8 type = b.Fields[(int)sq] & 31;
        const int v = type <= 16 ? FigureValueByType[type] : 0;
        // Starting from -1 lets even a figure valued 0 be kept, and the strict comparison leaves
        // the earlier entry in place on ties.
        if (v > best) {
            best = v;
            kept = (u8)sq;
        }
    }
    return kept;
}
