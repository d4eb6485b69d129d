/*
 * Lists the White moves that still answer a black pawn about to promote, each tagged with a class
 * in its SortKey and sorted by it. Out of check, every generated move passes a quick legality test
 * and is judged on lifted copies of the board; the few moves that test cannot decide are made in
 * the child slot. In check, a separate shorter list is built around king steps and captures of the
 * checker. The pin test can look ahead through a Black reply and then builds the same kind of list
 * again two plies deeper. Child slots of the ply stack are overwritten on the way, so nothing kept
 * there outlives a call.
 */
#include "search/pawnraces/WhiteAnswersToBlackPromotion.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardtests/FiguresBearingOnField.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/probes/ReplyFilterLookAheads.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/FullMoveLists.h"

namespace {

// Only the square and FigureFieldsValid change. Figure counts, king coordinates and the checker
// state still describe the board with the figure on it, so the copy suits attack and line
// questions, not the making of moves.
TChessboard Lifted(const TChessboard& b, int square)
{
    TChessboard copy = b;
    copy.Fields[square] = EMPTY;
    copy.FigureFieldsValid = 0;
    return copy;
}

bool IsNext(int square, int file, int rank) { return KingDistance(SquareFile(square), SquareRank(square), file, rank) == 1; }

bool IsBlackKingNext(const TChessboard& b, int square) { return IsNext(square, b.BlackKingFile, b.BlackKingRank); }

int Officers(const TChessboard& b, bool white)
{
    return white ? b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights : b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
}

// Tells whether losing one more figure matters, which decides if answers are split into full and
// weak ones. One officer is short, and so are two minor ones: bishop and knight give true here,
// rook and knight do not. With no white officer at all, only the pawn rule below can make it true.
bool IsMaterialShort(const TChessboard& b)
{
    const int white = Officers(b, true);
    if (white == 1 || (b.WhiteQueens == 0 && b.WhiteRooks == 0 && white == 2)) return true;
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || Officers(b, false) == 0) return false;
    int pawns = 0;
    // Squares 0 to 23 are the three lowest ranks, so the pawns counted are at most two steps from
    // promoting.
    for (int sq = 0; sq < 24; ++sq) pawns += b.Fields[sq] == BPAWN;
    return pawns >= 3;
}

// The figure a move puts on its target: the promotion figure for a pawn reaching the last rank.
u8 PlacedFigure(const TChessboard& b, const TMove& m)
{
    const u8 code = b.Fields[m.From];
    // A move without a promotion type counts as a queen promotion, so the attack tests see a queen
    // and not a pawn on the last rank.
    if (code == WPAWN && SquareRank(m.To) == 7) return (u8)(FC_WHITE | (m.PromotionType() ? m.PromotionType() : (u8)FT_QUEEN));
    return code;
}

// The figure `code` standing on `from` attacks `target` on board `f` (what stands on either square
// is not read).
bool FigureAttacks(const u8* f, u8 code, int from, int target)
{
    // Only the type is read from the code, and a pawn attacks upward, so this holds for white
    // figures. Sliders need a free line on the board passed in: callers lift the moving figure
    // first, or it would block its own path.
    const int ff = SquareFile(from), fr = SquareRank(from), tf = SquareFile(target), tr = SquareRank(target);
    const int df = AbsInt(tf - ff), dr = AbsInt(tr - fr);
    if (from == target) return false;
    switch (FigureType(code)) {
    case FT_KING: return df <= 1 && dr <= 1;
    case FT_PAWN: return df == 1 && tr - fr == 1;
    case FT_KNIGHT: return df * dr == 2;
    case FT_BISHOP: return df == dr && IsLineBetweenEmpty(f, ff, fr, tf, tr);
    case FT_ROOK: return (df == 0 || dr == 0) && IsLineBetweenEmpty(f, ff, fr, tf, tr);
    case FT_QUEEN: return (df == dr || df == 0 || dr == 0) && IsLineBetweenEmpty(f, ff, fr, tf, tr);
    default: return false;
    }
}

// The first figure beyond `from` on the line from `target` through `from`.
u8 FirstFigureBeyond(const u8* f, int target, int from)
{
    // Walks away from the target. With the target on e8 and the figure on e4 the step is (0, -1),
    // and e3, e2 and e1 are looked at in turn. The two squares must differ and share a line, or
    // the walk has no meaningful direction.
    const int sf = Sign(SquareFile(from) - SquareFile(target)), sr = Sign(SquareRank(from) - SquareRank(target));
    for (int x = SquareFile(from) + sf, y = SquareRank(from) + sr; IsOnBoard(x, y); x += sf, y += sr)
        if (f[MakeSquare(x, y)] != EMPTY) return f[MakeSquare(x, y)];
    return EMPTY;
}

// Moving off `from` uncovers a white slider aimed at `target` along the line through `from`.
bool UncoversSliderOn(const TChessboard& b, const TMove& m, int target)
{
    const int ff = SquareFile(m.From), fr = SquareRank(m.From), tf = SquareFile(target), tr = SquareRank(target);
    if (!IsLineBetweenEmpty(b.Fields, ff, fr, tf, tr)) return false;
    const int sf = Sign(tf - ff), sr = Sign(tr - fr);
    // A figure moving along the line itself still stands on it, so nothing behind it is uncovered.
    if (IsMoveAlongDirection(m, sf, sr)) return false;
    const u8 beyond = FirstFigureBeyond(b.Fields, target, m.From);
    // The slider must fit the line: a bishop behind the figure on a file uncovers nothing, while a
    // rook or queen does.
    return (sf == 0 || sr == 0) ? IsWhiteLineSlider(beyond) : IsWhiteDiagonalSlider(beyond);
}

bool IsDiscoveredCheck(const TChessboard& b, const TMove& m) { return UncoversSliderOn(b, m, b.BlackKingSquare()); }

void Append(TMove* out, u8& count, const TMove& m, u8 cls)
{
    // The same move can be found by more than one rule. The first entry stays with its class, so
    // the order in which callers append decides the class of a duplicate.
    for (int i = 0; i < count; ++i)
        if (out[i].From == m.From && out[i].To == m.To && out[i].PromotionType() == m.PromotionType()) return;
    out[count] = m;
    out[count].SortKey = cls;
    ++count;
}

// Lower class values come first. std::sort does not keep the order of equal elements, so moves
// within one class may change places.
void SortByClass(TMove* out, u8 count)
{
    std::sort(out, out + count, [](const TMove& a, const TMove& b) { return a.SortKey < b.SortKey; });
}

// A fully made move (castling, en passant): class by what the child shows.
void JudgeMadeMove(TChessboard& b, const TMove& m, int pawn, int q, bool shortMaterial, TMove* out, u8& count)
{
    TChessboard& child = CopyIntoChildSlot(b);
    TMove made = m;
    if (!child.MakeWhiteMove(&made)) return;
    // By promoting, the pawn leaves its square. It is lifted so that lines running through that
    // square onto the promotion square are already open, for both sides.
    TChessboard noPawn = Lifted(child, pawn);
    // Without White bearing on the promotion square the move is kept only if it gives check.
    if (!noPawn.IsFieldAttackedByWhiteByScan(SquareFile(q), SquareRank(q))) {
        if (child.BlackKingChecker >= 0) Append(out, count, m, PROMOTION_ANSWER_CHECK);
        return;
    }
    u8 cls = PROMOTION_ANSWER;
    if (shortMaterial) {
        const int to = m.To;
        u8 taker;
        const bool figureSafe = (!IsBlackKingNext(child, to) || IsFieldAttackedByWhite(child, SquareFile(to), SquareRank(to))) &&
                                !child.FindBlackAttackerOfFieldExceptKing(SquareFile(to), SquareRank(to), &taker);
        // If the black king stands next to the promotion square, the moved figure cannot both take
        // there and guard itself. A second white figure has to bear on the square, hence the look
        // with the moved one lifted.
        TChessboard withoutMover = Lifted(noPawn, to);
        const bool covered = !noPawn.IsFieldAttackedByBlackExceptKing(SquareFile(q), SquareRank(q)) &&
                             (!IsBlackKingNext(child, q) || withoutMover.IsFieldAttackedByWhiteByScan(SquareFile(q), SquareRank(q)));
        if (!(figureSafe && covered)) cls = PROMOTION_ANSWER_WEAK;
    }
    Append(out, count, m, cls);
}

// The promotion square is contested if a black figure other than the king bears on it once the
// pawn is gone, or if the king stands beside it and White has no guard left with the moving figure
// lifted.
bool IsSquareContestedAfter(const TChessboard& noPawn, const TChessboard& b, const TMove& m, int q)
{
    if (noPawn.IsFieldAttackedByBlackExceptKing(SquareFile(q), SquareRank(q))) return true;
    if (!IsBlackKingNext(b, q)) return false;
    return !Lifted(b, m.From).IsFieldAttackedByWhiteByScan(SquareFile(q), SquareRank(q));
}

// The meeting move's to square is judged with the moving figure still on its from square, as that rule
// states it (only the check class and the controlled promotion square lift the figure).
bool IsTargetContested(const TChessboard& noPawn, const TChessboard& b, int to)
{
    if (noPawn.IsFieldAttackedByBlackExceptKing(SquareFile(to), SquareRank(to))) return true;
    return IsBlackKingNext(b, to) && !IsFieldAttackedByWhite(b, SquareFile(to), SquareRank(to));
}

// The rules run from the most direct answer to the least: remove or block the pawn, control the
// promotion square, pin the pawn, give check. The first that fits sets the class and ends the
// judging, and a move that fits none is left out.
void JudgeQuickMove(TChessboard& b, const TMove& m, int pawn, int q, bool shortMaterial, bool lookAhead, TMove* out, u8& count)
{
    const TChessboard noPawn = Lifted(b, pawn);
    // Standing on the promotion square stops only a straight push. A pawn on e2 (12) going to e1
    // (4) is blocked there, but one going to d1 (3) arrives by a capture.
    const bool inFront = q == pawn - 8;
    if (m.To == pawn || (m.To == q && inFront)) {
        Append(out, count, m, shortMaterial && DoesWhiteMoveLeaveFigureEnPrise(b, m) ? PROMOTION_ANSWER_WEAK : PROMOTION_ANSWER);
        return;
    }
    if (DoesWhiteMoveControlField(noPawn, m, q)) {
        const bool weak = shortMaterial && (DoesWhiteMoveLeaveFigureEnPrise(b, m) || IsSquareContestedAfter(noPawn, b, m, q));
        Append(out, count, m, weak ? PROMOTION_ANSWER_WEAK : PROMOTION_ANSWER);
        return;
    }
    // The geometric pin test comes first because the look-ahead makes moves and generates lists. A
    // pin that the look-ahead refutes is not dropped yet: the move may still count as a check
    // below.
    if (CanWhiteMoveMeetPromotion(b, m, pawn, q) && !(lookAhead && IsWhiteMoveRefutedByPromotion(b, m, pawn, q))) {
        const bool weak = shortMaterial && (DoesWhiteMoveLeaveFigureEnPrise(b, m) || IsTargetContested(noPawn, b, m.To));
        Append(out, count, m, weak ? PROMOTION_ANSWER_WEAK : PROMOTION_ANSWER);
        return;
    }
    if (!IsCheckByPromotionOrDiscovery(b, m)) return;
    u8 cls = PROMOTION_ANSWER_CHECK;
    if (shortMaterial) {
        const TChessboard lifted = Lifted(b, m.From);
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        // Both halves with the figure lifted: on its from square the moving figure would itself count as
        // White's guard of the square it moves to.
        if (lifted.IsFieldAttackedByBlackExceptKing(tf, tr) || (IsBlackKingNext(b, m.To) && !IsFieldAttackedByWhite(lifted, tf, tr)))
            cls = PROMOTION_ANSWER_WEAK;
    }
    Append(out, count, m, cls);
}

u8 ListAnswers(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out, bool lookAhead)
{
    // The quick legality test used below does not look at the checker, so a position in check must
    // branch off here.
    if (b.WhiteKingChecker >= 0) return ListWhiteAnswersToBlackPromotionInCheck(b, pf, pr, qf, qr, out);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    const int pawn = MakeSquare(pf, pr), q = MakeSquare(qf, qr);
    const bool shortMaterial = IsMaterialShort(b);
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        TMove m = moves[i];
        m.SortKey = 0;
        const i8 quick = QuickCheckWhiteMoveLegality(b, m);
        if (quick == 0) continue;
        // A negative result means undecided, not illegal: such a move is made in the child slot,
        // where MakeWhiteMove settles its legality.
        if (quick < 0) JudgeMadeMove(b, m, pawn, q, shortMaterial, out, count);
        else JudgeQuickMove(b, m, pawn, q, shortMaterial, lookAhead, out, count);
    }
    SortByClass(out, count);
    return count;
}

bool IsKingStepSafe(const TChessboard& b, int to)
{
    // A square White's own figure holds is no step for the king: listing it would hand the search an illegal
    // move.
    if (IsWhiteFigure(b.Fields[to])) return false;
    // A square held by a black figure gets this far, so a step can be a capture, allowed when
    // Black does not guard that square.
    return !b.IsFieldAttackedByBlackWithoutFigure(SquareFile(to), SquareRank(to), b.WhiteKingSquare());
}

// Asks whether the capturing figure, once on the checker's square, would bear on the promotion
// square. The code is the taker's, and the lines are read on the board before the capture. From
// e3, the square c1 passes as a diagonal (2 and 2) and e1 as a straight line.
bool CheckerTypeBearsOnField(const TChessboard& b, u8 code, int checker, int q)
{
    const int cf = SquareFile(checker), cr = SquareRank(checker), qf = SquareFile(q), qr = SquareRank(q);
    if ((code & 0x50) == 0x50) return AbsInt(cf - qf) * AbsInt(cr - qr) == 2;
    const bool straight = cf == qf || cr == qr, diagonal = AbsInt(cf - qf) == AbsInt(cr - qr) && cf != qf;
    if ((code & 0x48) == 0x48 && straight && IsLineBetweenEmpty(b.Fields, cf, cr, qf, qr)) return true;
    return (code & 0x44) == 0x44 && diagonal && IsLineBetweenEmpty(b.Fields, cf, cr, qf, qr);
}

}  // namespace

// Returns 1 for legal, 0 for illegal and -1 when the move has to be made to find out.
i8 QuickCheckWhiteMoveLegality(const TChessboard& b, const TMove& m)
{
    const u8 code = b.Fields[m.From];
    if (code == WKING) {
        // A king move of any other distance is castling, which also moves a rook, so testing the
        // target square alone is not enough.
        if (KingDistance(m.From, m.To) != 1) return -1;
        // The king is lifted, so a step along the line of a checking slider is not taken for safe.
        return IsKingStepSafe(b, m.To) ? 1 : 0;
    }
    // A pawn changing file onto an empty square captures en passant. The captured pawn vanishes
    // from a third square, which a test of the from and to squares would miss.
    if (code == WPAWN && SquareFile(m.From) != SquareFile(m.To) && b.Fields[m.To] == EMPTY) return -1;
    return PassesFreeMoveTest<true>(b, m.From, m.To) ? 1 : 0;
}

bool DoesWhiteMoveLeaveFigureEnPrise(const TChessboard& b, const TMove& m)
{
    const TChessboard lifted = Lifted(b, m.From);
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if (!lifted.IsFieldAttackedByBlackExceptKing(tf, tr)) {
        if (!IsBlackKingNext(b, m.To)) return false;
        // A guard saves the figure only from the king, since the king may not take a guarded one.
        // Against any other black attacker the figure counts as en prise even when guarded.
        if (b.Fields[m.From] != WKING && lifted.IsFieldAttackedByWhiteByScan(tf, tr)) return false;
    }
    // With a discovered check Black must first see to his king, so an attacked figure is not
    // counted as lost. At distance 1 this does not hold: the king could take the figure and step
    // out of the check at once.
    return !(KingDistance(m.To, b.BlackKingSquare()) >= 2 && IsDiscoveredCheck(b, m));
}

bool DoesWhiteMoveControlField(const TChessboard& b, const TMove& m, int field)
{
    const u8 code = b.Fields[m.From];
    // A figure that leaves the field can return the way it came, so it still bears on it: a rook
    // going from e1 to e5 attacks e1. Pawns do not move backward.
    if (m.From == field && code != WPAWN) return true;
    if (code != WQUEEN && UncoversSliderOn(b, m, field)) return true;
    const TChessboard lifted = Lifted(b, m.From);
    const u8 placed = PlacedFigure(b, m);
    // The king is judged lifted like every moving figure: a black line through its from square onto the field
    // holds the field once the king has stepped away.
    if (placed == WKING)
        return IsNext(m.To, SquareFile(field), SquareRank(field)) && !lifted.IsFieldAttackedByBlack(SquareFile(field), SquareRank(field));
    // The from square must read as empty: a rook going from e3 to e5 reaches e1 only through e3.
    return FigureAttacks(lifted.Fields, placed, m.To, field);
}

// Direct checks by any figure count too, not only those in the name. A king cannot give check
// itself, so for it only the discovery is asked.
bool IsCheckByPromotionOrDiscovery(const TChessboard& b, const TMove& m)
{
    const u8 placed = PlacedFigure(b, m);
    if (placed != WKING) {
        const TChessboard lifted = Lifted(b, m.From);
        if (FigureAttacks(lifted.Fields, placed, m.To, b.BlackKingSquare())) return true;
    }
    return IsDiscoveredCheck(b, m);
}

// The move meets the promotion by pinning the pawn to its king. With the black king on a2, the
// pawn on e2 and a rook arriving on h2, the rank is free on both sides of the pawn, and the step
// to e1 would leave it and expose the king.
bool CanWhiteMoveMeetPromotion(const TChessboard& b, const TMove& m, int pawn, int promotion)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, pf = SquareFile(pawn), pr = SquareRank(pawn);
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if (!AreOnOneLine(tf, tr, kf, kr) || !IsFieldBetweenFields(pawn, m.To, b.BlackKingSquare())) return false;
    // The moving figure may itself have stood between the pinner's new square and the king, so
    // both halves of the line are read without it.
    const TChessboard lifted = Lifted(b, m.From);
    if (!IsLineBetweenEmpty(lifted.Fields, tf, tr, pf, pr) || !IsLineBetweenEmpty(lifted.Fields, pf, pr, kf, kr)) return false;
    const u8 placed = PlacedFigure(b, m);
    const bool straight = tf == kf || tr == kr;
    if (straight ? !IsWhiteLineSlider(placed) : !IsWhiteDiagonalSlider(placed)) return false;
    // The promotion step must leave the pin line (taking the pinner along it would not).
    TMove step{(u8)pawn, (u8)promotion, 0, 0};
    return !IsMoveAlongDirection(step, Sign(kf - pf), Sign(kr - pr));
}

// A pin is refuted when some Black reply by another figure leaves White without any answer to the
// promotion. False also covers the cases where nothing could be examined, so a move then stays in
// the list.
bool IsWhiteMoveRefutedByPromotion(TChessboard& b, const TMove& move, int pawn, int promotion)
{
    // White's move, a Black reply and White's answer need three plies.
    if (!b.PlyStack || b.PliesLeft < 3) return false;
    TChessboard& child = CopyIntoChildSlot(b);
    TMove m = move;
    if (!child.MakeWhiteMove(&m)) return false;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateFullBlackMoveList(child, replies);
    for (int i = 0; i < n; ++i) {
        // The pawn's own moves are passed over: the look-ahead asks whether a different figure,
        // such as the king stepping off the line, revives the threat.
        if (replies[i].From == pawn) continue;
        // The inner list looks ahead again, two plies further down each time, until fewer than three plies
        // are left: that can run long, so a stop, skip or pause is heard between the replies. Leaving calls
        // the move not refuted and claims nothing; the nodes above poll the same state before they take or
        // store a verdict.
        if (ShouldLeaveProbe(b)) return false;
        TChessboard& grandchild = CopyIntoChildSlot(child);
        TMove r = replies[i];
        if (grandchild.MakeBlackMove(&r, false) <= 0) continue;
        // A reply that puts a black figure on the promotion square blocks the pawn, so it cannot
        // prove the threat still stands.
        if (grandchild.Fields[pawn] != BPAWN || IsBlackFigure(grandchild.Fields[promotion])) continue;
        TMove answers[MaxMovesPerPosition];
        // One reply without an answer is enough. If White is in check after it, the in-check list
        // decides.
        if (ListAnswers(grandchild, SquareFile(pawn), SquareRank(pawn), SquareFile(promotion), SquareRank(promotion), answers, true) == 0)
            return true;
    }
    return false;
}

// Finds the steps that end on the promotion square or next to it. With the king on g3 and the
// promotion on e1 only f2 qualifies. At most eight moves are written, so the caller needs room for
// eight; SortKey is not set here.
u8 ListWhiteKingStepsForPromotionSquare(const TChessboard& b, int qf, int qr, TMove* out)
{
    const int king = b.WhiteKingSquare();
    u8 count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.WhiteKingFile + df, r = b.WhiteKingRank + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            const int to = MakeSquare(f, r);
            if (KingDistance(f, r, qf, qr) > 1 || !IsKingStepSafe(b, to)) continue;
            out[count].From = (u8)king;
            out[count].To = (u8)to;
            out[count].Promotion = 0;
            ++count;
        }
    return count;
}

u8 ListWhiteAnswersToBlackPromotion(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out)
{
    return ListAnswers(b, pf, pr, qf, qr, out, true);
}

// White must be in check: the checker is read as a square below. Putting a figure between checker
// and king is not among the answers listed.
u8 ListWhiteAnswersToBlackPromotionInCheck(TChessboard& b, int pf, int pr, int qf, int qr, TMove* out)
{
    const int pawn = MakeSquare(pf, pr), q = MakeSquare(qf, qr), king = b.WhiteKingSquare();
    u8 count = 0;
    if (KingDistance(king, pawn) == 1 && IsKingStepSafe(b, pawn)) Append(out, count, TMove{(u8)king, (u8)pawn, 0, 0}, PROMOTION_ANSWER);
    const int toQ = KingDistance(king, q);
    if (toQ == 1 && IsKingStepSafe(b, q) && b.PlyStack) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove step{(u8)king, (u8)q, 0, 0};
        if (child.MakeWhiteMove(&step) && CountBlackChecksNotAnsweredByCapture(child, false) == 0)
            Append(out, count, TMove{(u8)king, (u8)q, 0, 0}, PROMOTION_ANSWER);
    } else if (toQ == 2) {
        TFieldList<23> common;
        CollectCommonNeighbourFields((i8)king, (i8)q, common);
        const TChessboard noPawn = Lifted(b, pawn);
        for (int i = 0; i < common.Count; ++i) {
            if (!IsKingStepSafe(b, common.Fields[i])) continue;
            if (noPawn.IsFieldAttackedByBlackExceptKing(qf, qr) || IsBlackKingNext(b, q)) continue;
            Append(out, count, TMove{(u8)king, common.Fields[i], 0, 0}, PROMOTION_ANSWER);
        }
    }
    // In a double check only the king can move, so captures by other figures are not asked about.
    if (b.WhiteKingChecker != DoubleCheck) {
        const int checker = b.WhiteKingChecker;
        u8 list[16];
        const u8 n = ListWhiteFiguresAttackingFieldExceptKing(b, SquareFile(checker), SquareRank(checker), list);
        for (int i = 0; i < n && i < 16; ++i) {
            // The low six bits hold the square number, 0 to 63; anything above them must be masked
            // off before indexing the board.
            const int from = list[i] & 63;
            // Taking the checker ends the check but not the threat, so the capture counts only if
            // the figure then bears on the promotion square.
            if (CheckerTypeBearsOnField(b, b.Fields[from], checker, q)) Append(out, count, TMove{(u8)from, (u8)checker, 0, 0}, PROMOTION_ANSWER);
        }
    }
    TMove steps[8];
    const u8 s = ListWhiteKingStepsForPromotionSquare(b, qf, qr, steps);
    // Some of these steps may be in the list already; Append drops the repeats.
    for (int i = 0; i < s; ++i) Append(out, count, steps[i], PROMOTION_ANSWER);
    SortByClass(out, count);
    return count;
}
