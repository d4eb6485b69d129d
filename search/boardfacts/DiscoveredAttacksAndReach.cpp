/*
 * Finds what a white slider attacks through an emptied square, and which squares a figure attacks
 * at all. The first search walks both ways from the square, wants a slider on one side and a black
 * target on the other, and tests pins and worth before it stores a pair. The reach list is built
 * by figure type, and the shared-cover collection intersects two such lists and asks the board how
 * many figures cover each common square. No state is kept between calls; results go into the
 * caller's arrays, list or map.
 */
#include "search/boardfacts/DiscoveredAttacksAndReach.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"

namespace {

// The cast turns a negative coordinate into a huge number, so one comparison covers both ends of
// the range.
bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

u8 ValueOf(u8 code) { return FigureValueByType[code & 31]; }

// The first figure met from (f, r) stepping (df, dr), start excluded; -1 none.
int FirstFigure(const TChessboard& b, int f, int r, int df, int dr)
{
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return MakeSquare(f, r);
    return -1;
}

// The white figure on `from` may move along the step (df, dr): not held by a pin across it.
bool MayStepAlong(const TChessboard& b, int from, int df, int dr)
{
    const int f = SquareFile(from), r = SquareRank(from);
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    // Vector from the figure to its king. A step keeps a pin closed when the cross product is
    // zero: with the king on e1 and the figure on e4 the vector is (0, -3), so (0, 1) is parallel,
    // while (1, 0) gives 0 against -3 and needs the pin test.
    const int lf = kf - f, lr = kr - r;
    const bool onLine = (lf || lr) && (lf == 0 || lr == 0 || lf == lr || lf == -lr);
    if (!onLine) return true;
    const bool parallel = lf * dr == lr * df;
    return parallel || !b.IsPinnedToWhiteKing(f, r);
}

// The pin rule of a figure of either colour for a step from `from` to `to`.
bool PinAllows(const TChessboard& b, int from, int to)
{
    return !IsPinnedForCapture(b, IsWhiteFigure(b.Fields[from]), from, to);
}

} // namespace

u8 ListWhiteDiscoveredAttacksThroughField(const TChessboard& b, int x, u8* targets, u8* attackers)
{
    if (x < 0 || x > 63 || b.WhiteQueens + b.WhiteRooks + b.WhiteBishops == 0) return 0;
    const bool rooksOnly = (b.Heur & SH_SWEEPINGWHITEROOK) != 0;
    const int xf = SquareFile(x), xr = SquareRank(x);
    u8 count = 0;
    // The slider is sought along (df, dr) and the target the opposite way. The eight directions
    // make four lines, and a line has its white slider at one end only, so at most four pairs are
    // written.
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            const bool diagonal = df && dr;
            const int f = FirstFigure(b, xf, xr, df, dr);
            if (f < 0) continue;
            const u8 slider = b.Fields[f];
            // Both bits of the mask must be set, so a slider that cannot move along this kind of
            // line drops out here.
            if ((slider & (diagonal ? 0x44 : 0x48)) != (diagonal ? 0x44 : 0x48)) continue;
            if (rooksOnly && slider != WROOK) continue;
            if (!MayStepAlong(b, f, -df, -dr)) continue;
            const int t = FirstFigure(b, xf, xr, -df, -dr);
            if (t < 0) continue;
            const u8 target = b.Fields[t];
            if (!IsBlackFigure(target) || target == BPAWN) continue;
            // A target worth no more than the slider, such as a rook against a rook, counts only
            // when nothing can take back. The attacker search leaves out the black king, so his
            // cover is tested by distance.
            if (ValueOf(target) <= ValueOf(slider)) {
                u8 out = 0;
                if (b.FindBlackAttackerOfFieldExceptKing(SquareFile(t), SquareRank(t), &out)) continue;
                if (KingDistance(SquareFile(t), SquareRank(t), b.BlackKingFile, b.BlackKingRank) <= 1) continue;
            }
            targets[count] = (u8)t;
            attackers[count] = (u8)f;
            ++count;
        }
    // With the tracked squares valid the sliders come from them: the queen first, then the rooks, then the
    // bishops, each by its tracked place. The walk above finds the same pairs; only their order follows the
    // tracking here.
    if (b.FigureFieldsValid && count > 1) {
        const i8 tracked[5] = {b.WhiteQueenField, b.WhiteRookFields[0], b.WhiteRookFields[1], b.WhiteBishopFields[0],
                               b.WhiteBishopFields[1]};
        u8 t2[8], a2[8], n = 0;
        for (const i8 sq : tracked)
            for (u8 i = 0; i < count; ++i)
                if (attackers[i] == (u8)sq && n < 8) {
                    t2[n] = targets[i];
                    a2[n++] = attackers[i];
                }
        // A slider the tracking does not hold (a third rook, a promoted bishop) keeps its walk order after them.
        for (u8 i = 0; i < count; ++i) {
            bool placed = false;
            for (u8 j = 0; j < n && !placed; ++j) placed = a2[j] == attackers[i] && t2[j] == targets[i];
            if (!placed && n < 8) {
                t2[n] = targets[i];
                a2[n++] = attackers[i];
            }
        }
        for (u8 i = 0; i < n; ++i) {
            targets[i] = t2[i];
            attackers[i] = a2[i];
        }
    }
    return count;
}

void ListFieldsReachedByFigure(const TChessboard& b, int s, TFieldList<23>& reach)
{
    if (s < 0 || s > 63) return;
    const u8 code = b.Fields[s];
    const int sf = SquareFile(s), sr = SquareRank(s);
    const auto ray = [&](int df, int dr) {
        // Testing the pin on the first square is enough, because the whole ray runs in one
        // direction.
        if (!OnBoard(sf + df, sr + dr) || !PinAllows(b, s, MakeSquare(sf + df, sr + dr))) return;
        for (int f = sf + df, r = sr + dr; OnBoard(f, r); f += df, r += dr) {
            // The blocking square is added before the ray stops, whatever its colour, so guarded
            // own figures belong to the reach as well.
            reach.AddUnique((u8)MakeSquare(f, r));
            if (b.Fields[MakeSquare(f, r)] != EMPTY) break;
        }
    };
    if (code == EMPTY) return;
    const u8 type = FigureType(code);
    if (type == FT_KING) {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && OnBoard(sf + df, sr + dr)) reach.AddUnique((u8)MakeSquare(sf + df, sr + dr));
        return;
    }
    if (type == FT_KNIGHT) {
        const bool frozen = IsWhiteFigure(code) ? b.IsWhiteFigureFrozenByPin(sf, sr) : IsBlackFigurePinnedImmobile(b, sf, sr);
        if (frozen) return;
        for (int i = 0; i < KnightJumps.Count[s]; ++i) reach.AddUnique((u8)(s + KnightJumps.Offsets[s][i]));
        return;
    }
    if (type == FT_PAWN) {
        const int dr = IsWhiteFigure(code) ? 1 : -1;
        // Both capture squares count even when empty, and pushes are left out: a white pawn on e4
        // gives d5 and f5.
        for (int df : {-1, 1})
            if (OnBoard(sf + df, sr + dr) && PinAllows(b, s, MakeSquare(sf + df, sr + dr))) reach.AddUnique((u8)MakeSquare(sf + df, sr + dr));
        return;
    }
    if (code & FT_ROOK) {
        ray(-1, 0);
        ray(1, 0);
        ray(0, -1);
        ray(0, 1);
    }
    if (code & FT_BISHOP) {
        ray(-1, -1);
        ray(-1, 1);
        ray(1, -1);
        ray(1, 1);
    }
}

bool CollectSingleCoverSharedFields(const TChessboard& b, int s, const TFieldList<23>& listed, std::map<u8, TFieldList<23>>& shared)
{
    // Returns before the map is touched, so earlier contents stay.
    if (listed.Count == 0 || s < 0 || s > 63) return false;
    TFieldList<23> a;
    ListFieldsReachedByFigure(b, s, a);
    const bool black = IsBlackFigure(b.Fields[s]);
    bool added = false;
    for (int i = 0; i < listed.Count; ++i) {
        const u8 e = listed.Fields[i];
        TFieldList<23> reach;
        ListFieldsReachedByFigure(b, e, reach);
        // This exit also drops what earlier listed squares collected. It answers true just as a
        // successful collection does, so the caller has to look at whether the map is empty to
        // tell them apart.
        if (reach.Contains((u8)s)) {
            shared.clear();
            return true;
        }
        for (int j = 0; j < reach.Count; ++j) {
            const u8 q = reach.Fields[j];
            if (!a.Contains(q)) continue;
            u8 list[16];
            const u8 n = black ? ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, SquareFile(q), SquareRank(q), list)
                               : b.ListWhiteFiguresAttackingField(SquareFile(q), SquareRank(q), list);
            // The figure on `s` reaches this square itself, so a count of one leaves no second
            // figure of its colour to cover it.
            if (n == 1) {
                // Indexing creates the entry on first use, so a listed square without a shared
                // field gets no key from this loop.
                shared[e].AddUnique(q);
                added = true;
            }
        }
    }
    return added;
}
