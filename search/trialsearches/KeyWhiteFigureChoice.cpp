/*
 * Looks for a white rook or bishop that holds a black figure on its line to the black king, and
 * plays out a forced capture and recapture. The choice scans the board, walks the line, tests that
 * the holder stands safe, and records it in Heur and in the ply stack's search state. The exchange
 * search reads that record so as not to spend the key figure, then plays its two moves in
 * successive child slots. Both give up without a ply stack.
 */
#include "search/trialsearches/KeyWhiteFigureChoice.h"

#include "core/AttacksGeometry.h"
#include "search/probes/CandidateLookAheads.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/searchstate/HeuristicsScope.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/trialsearches/UnblockTrials.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardmeasures/BoardScans.h"
#include "search/boardmeasures/FreeOfficers.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

// Neither end field is examined, so adjacent or equal fields give true. The two fields must share
// a rank, file or diagonal, since the walk steps by the signs of the differences.
bool IsLineEmptyBetween(const TChessboard& b, int f1, int r1, int f2, int r2)
{
    const int df = Sign(f2 - f1), dr = Sign(r2 - r1);
    for (int f = f1 + df, r = r1 + dr; IsOnBoard(f, r) && (f != f2 || r != r2); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// The rook on (rf, rr) reaches (tf, tr) round the corner (cf, cr).
bool ReachesRoundCorner(const TChessboard& b, int rf, int rr, int cf, int cr, int tf, int tr)
{
    // A black figure on the corner does not block, because the rook can take it there; a white one
    // does. The turn must also be on a field Black does not attack.
    return !IsWhiteFigure(b.Fields[MakeSquare(cf, cr)]) && IsLineEmptyBetween(b, cf, cr, tf, tr) && IsLineEmptyBetween(b, rf, rr, cf, cr) &&
           !b.IsFieldAttackedByBlack(cf, cr);
}

// Black guards the square: an attacker that is not pinned, or only pinned ones of which none is pinned
// along a diagonal (a figure pinned on a file or rank is still counted as a guard there).
bool IsGuardedByBlack(const TChessboard& b, int f, int r)
{
    u8 list[17];
    const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, f, r, list);
    if (n == 0) return false;
    // Bit 64 marks a pinned attacker; one entry without it settles the question.
    for (int i = 0; i < n; ++i)
        if ((list[i] & 64) == 0) return true;
    return !IsListedFigureOnKingDiagonal(b, list, n);
}

} // namespace

bool CanTwoWhiteHeavyFiguresReachField(const TChessboard& b, int tf, int tr)
{
    int reaching = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.Fields[sq] != WROOK) continue;
        const int rf = SquareFile(sq), rr = SquareRank(sq);
        // A rook that shares a file or rank with the target is tested on that line alone: if it is
        // blocked there, no way round a corner is tried.
        if (rf == tf || rr == tr) {
            if (IsLineEmptyBetween(b, rf, rr, tf, tr)) ++reaching;
        } else if (ReachesRoundCorner(b, rf, rr, rf, tr, tf, tr) || ReachesRoundCorner(b, rf, rr, tf, rr, tf, tr)) {
            ++reaching;
        }
    }
    // Queens count without a look at their path, so two queens suffice by themselves, and one
    // queen needs one reaching rook.
    return b.WhiteQueens + reaching >= 2;
}

bool IsKeyWhiteFigureSafe(TChessboard& b, int a, int blocked)
{
    const int af = SquareFile(a), ar = SquareRank(a), bf = SquareFile(blocked), br = SquareRank(blocked);
    const bool sameRank = ar == br, sameFile = af == bf;
    if (!sameRank && !sameFile) return !CanBlackOccupyFieldWithoutMateInOne(b, af, ar);
    // With fewer than two queens and rooks the reach test below could not succeed, so it is
    // skipped.
    if (b.WhiteQueens + b.WhiteRooks >= 2) {
        for (const int side : {-1, 1}) {
            // These are the fields beside the black king, just off the held line. With the key
            // figure on a4 and the king on h4 they are h3 and h5.
            const int f = sameRank ? b.BlackKingFile : af + side, r = sameRank ? ar + side : b.BlackKingRank;
            if (!IsOnBoard(f, r)) continue;
            if (!IsGuardedByBlack(b, f, r) && CanTwoWhiteHeavyFiguresReachField(b, f, r)) return false;
        }
    }
    return !CanBlackOccupyFieldWithoutMateInOne(b, af, ar);
}

namespace {

// The black king's free fields with the king lifted (a field behind it on a checking line is not free).
int CountFreeFieldsKingLifted(const TChessboard& b)
{
    TChessboard lifted = b;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    return CountBlackKingFreeFields(lifted);
}

// Walks from the white figure on `from` toward the black king over the fields strictly between them:
// empty fields and the white king are passed, one white knight may stand between, and exactly one black
// figure of the kinds `blockedA`/`blockedB` must be met. The blocked figure's field, or -1.
int FindBlockedFigureOnLine(const TChessboard& b, int from, u8 blockedA, u8 blockedB)
{
    const int king = b.BlackKingSquare();
    const int df = Sign(SquareFile(king) - SquareFile(from)), dr = Sign(SquareRank(king) - SquareRank(from));
    int blocked = -1, whiteKnights = 0;
    // The walk has no test for the board's edge: the caller must have made sure that the figure
    // stands on a line with the king, or the loop would not meet its end.
    for (int f = SquareFile(from) + df, r = SquareRank(from) + dr; MakeSquare(f, r) != king; f += df, r += dr) {
        const int sq = MakeSquare(f, r);
        const u8 code = b.Fields[sq];
        if (code == EMPTY || code == WKING) continue;
        // A second black figure of these kinds falls through to -1, as do a second white knight
        // and any other figure. Rook e1, white knight e3, black bishop e5 and king e8 give e5; a
        // further black pawn on e7 gives -1.
        if ((code == blockedA || code == blockedB) && blocked < 0) blocked = sq;
        else if (code == WKNIGHT && whiteKnights == 0) ++whiteKnights;
        else return -1;
    }
    return blocked;
}

// The flag and the three fields are written together, because a set flag tells readers that the
// fields are valid.
void ChooseAsKey(TChessboard& b, int key, int blocked, bool rook)
{
    b.Heur |= SH_KEYWHITEFIGURE;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    d.KeyWhiteFigureField = (u8)key;
    d.KeyBlockedFigureField = (u8)blocked;
    d.KeyWhiteFigureIsRook = rook ? 1 : 0;
}

int OfficerCount(const TChessboard& b, bool white)
{
    return white ? b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights
                 : b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
}

u8 ValueOf(u8 code) { return FigureValueByType[FigureType(code)]; }

// White can take on `field` once the black figure on `leaving` has gone from its field: the white king
// when it stands next to the square, else a pawn, knight or line figure, a pinned one only along its pin.
bool CanWhiteRetakeWithout(const TChessboard& b, int field, int leaving)
{
    TChessboard c = b;
    const u8 code = c.Fields[leaving];
    // The recapturer is lifted, the black king too: its field no longer blocks a white line to the square.
    c.Fields[leaving] = EMPTY;
    // The figure counters are kept in step with the changed field; a king has no counter.
    switch (FigureType(code)) {
    case FT_QUEEN: --c.BlackQueens; break;
    case FT_ROOK: --c.BlackRooks; break;
    case FT_BISHOP: --c.BlackBishops; break;
    case FT_KNIGHT: --c.BlackKnights; break;
    case FT_PAWN: --c.BlackPawns; break;
    default: break;
    }
    u8 attacker = 255;
    return FindWhiteAttackerOfFieldKnightsFirst(c, SquareFile(field), SquareRank(field), &attacker);
}

} // namespace

bool ChooseKeyWhiteFigure(TChessboard& b)
{
    if (!b.PlyStack) return false;
    const int freeQueens = b.BlackQueens - CountListedFiguresOfCode(b, BQUEEN);
    const int freeRooks = b.BlackRooks - CountListedFiguresOfCode(b, BROOK);
    const bool lowKingPawn = HasBlackPawnNearLowBlackKing(b);
    // Without a black pawn near a low black king, any white queen, or a black queen beyond the
    // listed ones, rules out a key figure.
    if (!lowKingPawn && (b.WhiteQueens > 0 || freeQueens > 0)) return false;
    const int king = b.BlackKingSquare();
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int sq = MakeSquare(f, r);
            const u8 code = b.Fields[sq];
            // A figure next to the king has no field between them on which another could be held.
            if (KingDistance(sq, king) < 2) continue;
            if (code == WROOK) {
                if (!(lowKingPawn || (freeRooks == 0 && b.WhiteRooks == 1))) continue;
                // This also secures the shared line that the walk toward the king depends on.
                if (f != b.BlackKingFile && r != b.BlackKingRank) continue;
                // Bishops and knights cannot move along a file or rank, so one pinned there cannot
                // move at all. For a bishop's diagonal the same holds of rooks and knights.
                const int blocked = FindBlockedFigureOnLine(b, sq, BBISHOP, BKNIGHT);
                if (blocked >= 0 && IsKeyWhiteFigureSafe(b, sq, blocked)) {
                    ChooseAsKey(b, sq, blocked, true);
                    return true;
                }
            } else if (code == WBISHOP) {
                if (std::abs(f - b.BlackKingFile) != std::abs(r - b.BlackKingRank)) continue;
                const int blocked = FindBlockedFigureOnLine(b, sq, BROOK, BKNIGHT);
                // A held rook is enough; a held knight counts only when Black has no rook beyond
                // the listed ones.
                if (blocked < 0 || (b.Fields[blocked] == BKNIGHT && freeRooks > 0)) continue;
                if (IsKeyWhiteFigureSafe(b, sq, blocked)) {
                    ChooseAsKey(b, sq, blocked, false);
                    return true;
                }
            }
        }
    return false;
}

// Narrows the position to one black officer with one white attacker, plays that capture, then
// needs exactly one white officer that exactly one black figure can profitably take. The result
// lies in a ply-stack slot, so it must be read before that slot is used again.
TChessboard* FindForcedExchangeLine(TChessboard& b)
{
    // The line begins with a White capture: with Black to move there is none to begin it with.
    if (!b.PlyStack || b.PliesLeft <= 1 || !b.IsWhiteToMove()) return nullptr;
    if (OfficerCount(b, true) == 0 || OfficerCount(b, false) == 0) return nullptr;
    if (ProbeWhiteMovesWithShortSearch(b, 255)) return nullptr;
    // The flag is read before Heur is cleared below, since the test that spares the key figure
    // needs it.
    const bool keyChosen = (b.Heur & SH_KEYWHITEFIGURE) != 0;
    const u8 keyField = b.PlyStack->SearchState.Data.KeyWhiteFigureField;
    // The scope puts the heuristics back at every return that follows, so each test may simply
    // leave.
    THeuristicsScope restore(b);
    b.Heur = 0;
    b.HeurParams = ComputeHeurParams(b);

    TFieldList<64> black;
    ListUntrappedBlackOfficers(b, black);
    if (black.Count != 1) return nullptr;
    const int x = black.Fields[0], xf = SquareFile(x), xr = SquareRank(x);
    if (!CanWhiteLineFigureApproachBlackKing(b, xf, xr)) return nullptr;

    u8 attackers[17];
    int count = ListWhiteFiguresAttackingFieldExceptKing(b, xf, xr, attackers);
    int a = count == 1 ? attackers[0] & 63 : -1;
    // The king is taken off its field for this test because it may shield the target: king e4,
    // target d4 and a black rook on h4 would make the capture illegal.
    if (KingDistance(x, b.WhiteKingSquare()) == 1 && !b.IsFieldAttackedByBlackWithoutFigure(xf, xr, b.WhiteKingSquare())) {
        ++count;
        a = b.WhiteKingSquare();
    }
    if (count != 1) return nullptr;
    // This count is the ceiling for both later boards: more free fields after the capture or after
    // the retake end the line.
    const int freeBefore = CountFreeFieldsKingLifted(b);
    if (KingDistance(x, b.BlackKingSquare()) == 1 && freeBefore == 0) return nullptr;
    if (keyChosen && a == keyField) return nullptr;
    // The capture below carries no promotion type, so a pawn that would promote by it is turned
    // away.
    if (b.Fields[a] == WPAWN && SquareRank(a) == 6) return nullptr;

    TFieldList<64> white;
    ListFreeWhiteOfficersOfTopType(b, white);
    // The officer White stands to lose must be worth less than the one it takes; rook against rook
    // already ends the line.
    if (white.Count == 0 || ValueOf(b.Fields[white.Fields[0]]) >= ValueOf(b.Fields[x])) return nullptr;

    // These facts are noted before the move, to check afterwards that the capture has not drawn
    // the king or the capturing figure away from the black king.
    const bool byKing = a == b.WhiteKingSquare();
    const bool kingsAtTwo = KingDistance(b.WhiteKingSquare(), b.BlackKingSquare()) == 2;
    const bool nearBefore = !byKing && IsWhiteFigureNearBlackKing(b, SquareFile(a), SquareRank(a));
    TChessboard& child = CopyIntoChildSlot(b);
    TMove capture{(u8)a, (u8)x, 0, 0};
    if (!child.MakeWhiteMove(&capture)) return nullptr;
    if (CountFreeFieldsKingLifted(child) > freeBefore) return nullptr;
    if (byKing && kingsAtTwo && KingDistance(child.WhiteKingSquare(), child.BlackKingSquare()) > 2) return nullptr;
    if (!byKing && nearBefore && !IsWhiteFigureNearBlackKing(child, xf, xr)) return nullptr;

    TFieldList<64> targets;
    ListFreeWhiteOfficersOfTopType(child, targets);
    int target = -1, recapturer = -1;
    for (int i = 0; i < targets.Count; ++i) {
        const int t = targets.Fields[i], tf = SquareFile(t), tr = SquareRank(t);
        u8 list[17];
        const u8 n = ListBlackFiguresAttackingFieldLegal(child, tf, tr, list);
        TFieldList<17> seen;
        int recapturers = 0, last = -1;
        for (int j = 0; j < n; ++j) {
            const int c = list[j] & 63;
            // The mask strips the mark bits, and a field listed more than once is counted once.
            if (seen.Contains((u8)c)) continue;
            seen.AddUnique((u8)c);
            const u8 code = child.Fields[c];
            // A pawn always counts as a recapturer. The king counts if White does not attack the
            // field with the king lifted, which opens lines running through it. Otherwise a figure
            // counts only when White cannot take back.
            bool counts = code == BPAWN;
            if (!counts && code == BKING) {
                TChessboard lifted = child;
                lifted.Fields[c] = EMPTY;
                counts = !lifted.IsFieldAttackedByWhiteByScan(tf, tr);
            }
            if (!counts) counts = !CanWhiteRetakeWithout(child, t, c);
            if (counts) {
                ++recapturers;
                last = c;
            }
        }
        if (recapturers != 1) continue;
        // Two officers that each have a single recapturer leave Black a choice, so nothing is
        // forced. Recapturer counts of 0, 1 and 2 select the middle officer; 1 and 1 give nullptr.
        if (target >= 0) return nullptr;
        target = t;
        recapturer = last;
    }
    if (target < 0) return nullptr;
    TChessboard& grandchild = CopyIntoChildSlot(child);
    // A black pawn that retakes on the first rank must promote, and a queen is assumed.
    const bool promotes = child.Fields[recapturer] == BPAWN && SquareRank(target) == 0;
    TMove retake{(u8)recapturer, (u8)target, (u8)(promotes ? FT_QUEEN : 0), 0};
    if (grandchild.MakeBlackMove(&retake, false) != 1) return nullptr;
    if (CountFreeFieldsKingLifted(grandchild) > freeBefore) return nullptr;
    return &grandchild;
}

u8 CountBlackKingFreeFieldsAfterExchangeLine(TChessboard& b)
{
    const TChessboard* end = FindForcedExchangeLine(b);
    // Zero is a real count, a king without a free field, so the absence of a line needs a value of
    // its own.
    return end ? (u8)CountFreeFieldsKingLifted(*end) : 255;
}
