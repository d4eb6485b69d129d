/*
 * Adds special White moves to candidate lists and answers small questions about single figures.
 * The two appenders take a list with its count, leave out moves that Listed finds in it, stop at
 * 255 entries and return the new count. The evasion appender plays its moves on the child slots of
 * the ply stack, so it overwrites what those slots held; the promotion test works on local copies
 * of the board instead.
 */
#include "search/probes/FindForcedMateSliderHelpers.h"

#include <cstdlib>

#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// Only the low five bits of Promotion are compared, so two moves that differ just in the higher
// bits count as the same move.
bool Listed(const TMove* moves, u8 count, const TMove& m)
{
    for (int i = 0; i < count; ++i)
        if (moves[i].From == m.From && moves[i].To == m.To && (moves[i].Promotion & 31) == (m.Promotion & 31)) return true;
    return false;
}

} // namespace

// Moves an attacked slider along its own line when exactly one white figure stands between it and
// the black king, so that the battery survives. With the king on a8, a white knight on a6 and an
// attacked rook on a4, the rook may go to a5, a3, a2 or a1, as far as the fields are empty and no
// black figure but the king attacks them. Nothing is added while White is in check.
u8 AppendWhiteBatterySliderMoves(const TChessboard& b, u8 count, TMove* moves)
{
    if (b.WhiteKingChecker >= 0) return count;
    const u8 entry = count;
    // Room for every square: with promoted figures White may have more sliders than the tracked fields
    // name, and a slider left out of the list would lose its battery moves.
    int sliders[64], n = 0;
    if (b.FigureFieldsValid) {
        for (int i = 0; i < std::min<int>(b.WhiteRooks, 2); ++i) sliders[n++] = b.WhiteRookFields[i];
        for (int i = 0; i < std::min<int>(b.WhiteBishops, 2); ++i) sliders[n++] = b.WhiteBishopFields[i];
        if (b.WhiteQueens > 0) sliders[n++] = b.WhiteQueenField;
    } else {
        for (u8 code : {WROOK, WBISHOP, WQUEEN})
            for (int sq = 0; sq < 64; ++sq)
                if (b.Fields[sq] == code) sliders[n++] = sq;
    }
    const int king = b.BlackKingSquare();
    for (int k = 0; k < n; ++k) {
        const int s = sliders[k];
        // A tracked field outside the board would read past Fields below.
        if (s < 0 || s > 63) continue;
        const u8 code = b.Fields[s];
        const int sx = SquareFile(s), sy = SquareRank(s);
        const int adx = std::abs(b.BlackKingFile - sx), ady = std::abs(b.BlackKingRank - sy);
        const bool line = (adx == 0 || ady == 0) && (code & 0x48) == 0x48;
        const bool diagonal = adx == ady && adx > 0 && (code & 0x44) == 0x44;
        if (!line && !diagonal) continue;
        // One step towards the king, each part -1, 0 or 1. Since the slider is aligned with the
        // king, the walk below meets the king's field exactly and ends there.
        const int dx = (b.BlackKingFile > sx) - (b.BlackKingFile < sx), dy = (b.BlackKingRank > sy) - (b.BlackKingRank < sy);
        int between = -1, occupied = 0;
        for (int x = sx + dx, y = sy + dy; x != b.BlackKingFile || y != b.BlackKingRank; x += dx, y += dy)
            if (b.Fields[MakeSquare(x, y)] != EMPTY) {
                ++occupied;
                between = MakeSquare(x, y);
            }
        // The count is tested first: with nothing in between, `between` is still -1 and must not
        // be used as an index.
        if (occupied != 1 || !IsWhiteFigure(b.Fields[between])) continue;
        u8 attacker;
        const bool attacked = (KingDistance(s, king) == 1 && !IsFieldAttackedByWhite(b, sx, sy)) ||
                              b.FindBlackAttackerOfFieldExceptKing(sx, sy, &attacker);
        if (!attacked) continue;
        // Runs from the field next to the blocker away from the king, through the slider's own
        // field and on behind it. The own field is skipped before the occupancy test, which would
        // otherwise end the walk there.
        for (int x = SquareFile(between) - dx, y = SquareRank(between) - dy; x >= 0 && x < 8 && y >= 0 && y < 8; x -= dx, y -= dy) {
            const int e = MakeSquare(x, y);
            if (e == s) continue;
            if (b.Fields[e] != EMPTY) break;
            if (KingDistance(e, king) <= 1 && !IsFieldAttackedByWhite(b, x, y)) continue;
            if (b.FindBlackAttackerOfFieldExceptKing(x, y, &attacker)) continue;
            const TMove m{(u8)s, (u8)e, 0, 0};
            // The count is a u8, so one more entry at 255 would wrap it to 0.
            if (count >= 255) return count;
            if (!Listed(moves, entry, m) && !Listed(moves + entry, (u8)(count - entry), m)) moves[count++] = m;
        }
    }
    return count;
}

// Keeps an evasion that gives check itself, or after which White, if Black could pass, would have
// a promotion from the 7th rank that IsWhitePromotionWithLineCheckSafe accepts. The board needs a
// ply stack.
u8 AppendCheckEvasionsWithCounterThreat(TChessboard& b, u8 count, TMove* moves)
{
    TMove evasions[MaxMovesPerPosition];
    const u8 n = b.GenerateWhiteCheckEvasions(evasions);
    for (int i = 0; i < n && count < 255; ++i) {
        if (Listed(moves, count, evasions[i])) continue;
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        // The maker gets a copy, so the list receives the move just as it was generated.
        TMove m = evasions[i];
        if (!child.MakeWhiteMove(&m)) continue;
        bool keep = child.BlackKingChecker >= 0;
        if (!keep) {
            // This slot must be another one than the child's, because the passed board is copied
            // from the child and points back to it as its parent.
            TChessboard& passed = *b.PlyStack->ChildSlot(child.PliesLeft);
            passed = child;
            passed.Parent = &child;
            passed.MakeBlackPassMoveInPlace();
            // Fields 48 to 55 are the 7th rank. The file tests keep captures from wrapping: from
            // a7 (48) sq + 7 would be h7 (55), and from h7 (55) sq + 9 would be 64, off the board.
            for (int sq = 48; sq < 56 && !keep; ++sq) {
                if (passed.Fields[sq] != WPAWN) continue;
                const int x = SquareFile(sq);
                if (passed.Fields[sq + 8] == EMPTY && IsWhitePromotionWithLineCheckSafe(passed, x, 6, x, 7)) keep = true;
                else if (x > 0 && IsBlackFigure(passed.Fields[sq + 7]) && IsWhitePromotionWithLineCheckSafe(passed, x, 6, x - 1, 7)) keep = true;
                else if (x < 7 && IsBlackFigure(passed.Fields[sq + 9]) && IsWhitePromotionWithLineCheckSafe(passed, x, 6, x + 1, 7)) keep = true;
            }
        }
        if (keep) moves[count++] = evasions[i];
    }
    return count;
}

// True when some black pawn on its last step has a promotion field that the white figure on
// `field` can reach, that no other white unit guards and that Black does not cover, provided White
// also controls the pawn's other promotion fields. One such pawn is enough.
bool CanWhiteFigureStopBlackPromotion(TChessboard& b, int field)
{
    for (int p = 0; p < 64; ++p) {
        if (b.Fields[p] != BPAWN) continue;
        // Fields are scanned upwards, so the first pawn beyond 15 means that every pawn on the 2nd
        // rank has already failed.
        if (p > 15) return false;
        if (p < 8) continue;
        int targets[3], n = 0;
        if (b.Fields[p - 8] == EMPTY) targets[n++] = p - 8;
        // The file tests matter here too: for a pawn on a2 (8) p - 9 would be -1, and for one on
        // h2 (15) p - 7 would be 8, which is a2.
        if (SquareFile(p) > 0 && IsWhiteFigure(b.Fields[p - 9])) targets[n++] = p - 9;
        if (SquareFile(p) < 7 && IsWhiteFigure(b.Fields[p - 7])) targets[n++] = p - 7;
        if (n == 0) continue;
        int found = -1;
        for (int t = 0; t < n && found < 0; ++t) {
            const int T = targets[t], tx = SquareFile(T), ty = SquareRank(T);
            // The pawn is taken off because it would otherwise count as a black attacker of its
            // own capture fields and block lines through its field.
            TChessboard lifted = b;
            lifted.Fields[p] = EMPTY;
            --lifted.BlackPawns;
            if (!CanFigureReachField(lifted, T, field)) continue;
            // The figure will have left its field when it captures, so black lines through that
            // field have to count.
            TChessboard noFigure = lifted;
            noFigure.Fields[field] = EMPTY;
            u8 out;
            if (FindBlackAttackerOfField(noFigure, tx, ty, &out)) continue;
            // The guard lifted with its counter and tracked square, so that no other white unit is taken
            // for it.
            TChessboard noGuard = lifted;
            AttackScan::LiftFigure(noGuard, field);
            if (FindWhiteAttackerOfFieldKnightsFirst(noGuard, tx, ty, &out)) continue;
            found = T;
        }
        if (found < 0) continue;
        if (n == 1) return true;
        bool others = true;
        for (int t = 0; t < n && others; ++t) {
            const int T = targets[t];
            if (T == found) continue;
            // Asked on the full board, so the figure on `field` may itself be the guard of these
            // other fields.
            if (!IsFieldAttackedByWhite(b, SquareFile(T), SquareRank(T))) others = false;
            TChessboard lifted = b;
            lifted.Fields[p] = EMPTY;
            --lifted.BlackPawns;
            u8 out;
            if (lifted.FindBlackAttackerOfFieldExceptKing(SquareFile(T), SquareRank(T), &out)) others = false;
        }
        if (others) return true;
    }
    return false;
}

// Filters the list in place and keeps the order. From {3, 10, 20} with no white rook on 10 it
// leaves {3, 20} and count 2.
void KeepOnlyWhiteRookFields(const TChessboard& b, u8* fields, u8& count)
{
    for (int i = 0; i < count;) {
        if (b.Fields[fields[i] & 63] == WROOK) {
            ++i;
            continue;
        }
        // The index stays where it is after a removal, because the next entry has moved into this
        // place and is still untested.
        for (int k = i; k + 1 < count; ++k) fields[k] = fields[k + 1];
        --count;
    }
}

// Looks at the figure's own steps only, not at pins or checks. A white figure on a target field
// counts as a possible capture, so only black figures and the board's edge shut a figure in.
bool IsBlackFigureImmobile(const TChessboard& b, int x, int y)
{
    const auto blackAt = [&](int fx, int fy) { return IsBlackFigure(b.Fields[MakeSquare(fx, fy)]); };
    const auto onBoard = [](int fx, int fy) { return fx >= 0 && fx < 8 && fy >= 0 && fy < 8; };
    // For rook, bishop and queen the neighbouring fields suffice: a slider that cannot take the
    // first step in a direction cannot go further that way. A knight on a8 has just b6 and c7 on
    // the board and is shut in when both hold black figures.
    const auto shut = [&](const int (*steps)[2], int n) {
        for (int i = 0; i < n; ++i) {
            const int fx = x + steps[i][0], fy = y + steps[i][1];
            if (onBoard(fx, fy) && !blackAt(fx, fy)) return false;
        }
        return true;
    };
    static constexpr int Knight[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    static constexpr int Straight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int Diagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    switch (b.Fields[MakeSquare(x, y)]) {
    case BKNIGHT: return shut(Knight, 8);
    case BPAWN: {
        // An empty field ahead is enough to move, and the double step needs that field empty as
        // well. The pawn must not stand on rank 0, where y - 1 leaves the board.
        if (b.Fields[MakeSquare(x, y - 1)] == EMPTY) return false;
        if (x > 0 && IsWhiteFigure(b.Fields[MakeSquare(x - 1, y - 1)])) return false;
        if (x < 7 && IsWhiteFigure(b.Fields[MakeSquare(x + 1, y - 1)])) return false;
        return true;
    }
    case BROOK: return shut(Straight, 4);
    case BBISHOP: return shut(Diagonal, 4);
    case BQUEEN: return shut(Straight, 4) && shut(Diagonal, 4);
    // Also reached for an empty field or a king, so true says something only about the five
    // figures handled above.
    default: return true;
    }
}
