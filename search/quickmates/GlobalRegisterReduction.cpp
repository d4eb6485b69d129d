/*
 * Takes black pawns that do not matter off a position, looks up what is left in the global
 * register, and tests whether White can stalemate Black. The reduction edits the caller's board in
 * place, and its lookup and stalemate test both work on that reduced board. The stalemate test
 * matters there when a removed pawn could have moved, since Black has lost that spare move. Trial
 * moves are played on the ply stack's child slot, which each new trial overwrites. The rook test
 * at the end stands alone and only reads the board.
 */
#include "search/quickmates/GlobalRegisterReduction.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "search/probes/HeuristicHooks.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "search/boardfacts/WhitePinningMoves.h"

namespace {

// The unsigned cast turns a negative coordinate into a huge value, so one comparison covers both
// edges: -1 and 8 both fail.
bool OnBoard(int f, int r) { return (unsigned)f < 8 && (unsigned)r < 8; }

// The first unit beyond `sq` seen from (kf, kr); -1 when the ray leaves the board.
int FirstBeyond(const TChessboard& b, int kf, int kr, int sq)
{
    // Only the signs of the offset are used, so `sq` must already share a line with the king. An
    // offset of (3, 1) would be followed as the diagonal (1, 1).
    const int df = Sign(SquareFile(sq) - kf), dr = Sign(SquareRank(sq) - kr);
    for (int f = SquareFile(sq) + df, r = SquareRank(sq) + dr; OnBoard(f, r); f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return MakeSquare(f, r);
    return -1;
}

bool IsDiagonal(int df, int dr) { return df != 0 && (df == dr || df == -dr); }

// The black pawn on `sq` stays on the board: near its king, on its lines, pinned, or shielding the white king.
bool KeepsBlackPawn(const TChessboard& b, int sq)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (KingDistance(f, r, kf, kr) <= 2) return true;
    // A pawn on the king's file is kept wherever it stands, one on the king's rank only when its
    // file is 1 to 6.
    if (f == kf || (r == kr && f >= 1 && f <= 6)) return true;
    if (r == kr || IsDiagonal(f - kf, r - kr)) {
        const int beyond = FirstBeyond(b, kf, kr, sq);
        const u8 bits = r == kr ? 0x48 : 0x44;
        if (beyond >= 0 && (b.Fields[beyond] & bits) == bits) return true;
    }
    const int wf = b.WhiteKingFile, wr = b.WhiteKingRank;
    const int df = f - wf, dr = r - wr;
    // This alignment test has to come before FirstBeyond, which would otherwise follow a ray that
    // does not start at the white king.
    if ((df || dr) && (df == 0 || dr == 0 || IsDiagonal(df, dr))) {
        const int beyond = FirstBeyond(b, wf, wr, sq);
        const u8 bits = (df == 0 || dr == 0) ? 0x88 : 0x84;
        // Comparing with the whole mask demands both bits; a nonzero test would accept a unit that
        // has just one of them.
        if (beyond >= 0 && (b.Fields[beyond] & bits) == bits) return true;
    }
    return false;
}

int MenBesidesKings(const TChessboard& b)
{
    int n = 0;
    for (int i = 0; i < 10; ++i) n += b.FigureCounts()[i];
    return n;
}

// Plays the move on the child slot; true when it is accepted, gives no check and leaves Black no legal move.
bool StalematesBlack(TChessboard& b, const TMove& move)
{
    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
    child = b;
    child.Parent = &b;
    TMove m = move;
    // The check test comes before the replies are counted, because a check without replies is mate
    // and not stalemate.
    if (!child.MakeWhiteMove(&m) || child.BlackKingChecker >= 0) return false;
    TMove replies[512];
    int count = 0;
    // A figure is generated only while 32 entries are still free, so one figure's moves cannot run
    // past the buffer.
    for (int sq = 0; sq < 64 && count <= 512 - 32; ++sq)
        if (IsBlackFigure(child.Fields[sq])) count += GenerateBlackFigureMoves(child, sq, replies + count);
    // Kept in chunks so that a count beyond one byte is never narrowed.
    for (int start = 0; start < count; start += 200) {
        const int n = count - start < 200 ? count - start : 200;
        // One legal reply settles the question, so later chunks are not filtered. With no replies
        // generated the loop is skipped and the answer is true.
        if (KeepLegalBlackMoves(child, replies + start, n) > 0) return false;
    }
    return true;
}

bool AnyStalemates(TChessboard& b, const TMove* moves, int count)
{
    for (int i = 0; i < count; ++i)
        if (StalematesBlack(b, moves[i])) return true;
    return false;
}

} // namespace

bool IsReducibleToGlobalRegisterPosition(TChessboard& b)
{
    if (b.WhitePawns > 0 || b.BlackPawns == 0 || b.WhiteBishops + b.WhiteRooks + b.WhiteQueens == 0) return false;
    TFieldList<64> removed;
    bool mobile = false;
    // Starting at 8 keeps `sq - 8` on the board. Going upwards means the square in front of a pawn
    // has been dealt with before the pawn itself.
    for (int sq = 8; sq < 64; ++sq) {
        if (b.Fields[sq] != BPAWN || KeepsBlackPawn(b, sq)) continue;
        // The pawn goes at once, so KeepsBlackPawn judges later pawns on the thinned board. Every
        // return after this point leaves the removed pawns off.
        b.Fields[sq] = EMPTY;
        removed.AddUnique((u8)sq);
        --b.BlackPawns;
        // A square emptied by this loop does not count as free. With pawns on 35 and 27 both
        // removed and 19 empty, 27 could move but 35 was blocked.
        if (b.Fields[sq - 8] == EMPTY && !removed.Contains((u8)(sq - 8))) mobile = true;
    }
    if (removed.Count == 0) return false;
    const auto fail = [&] {
        // The flag may still be set from before, so each exit without a usable sub-register clears
        // it.
        b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
        return false;
    };
    const int men = MenBesidesKings(b);
    if (men == 0) return fail();
    // Up to five men go straight to the lookup; larger positions must first pass the conditions
    // below.
    if (men > 5) {
        // Below the search root: fewer plies than the root has. What the last move took is read on the board
        // before it; a board whose parent is not at hand shows no capture.
        const bool belowRoot = b.PliesLeft < b.RootPliesLeft;
        const bool captured = belowRoot && b.Parent && b.LastMove.To < 64 && b.Parent->Fields[b.LastMove.To] != EMPTY;
        if (!(b.Heur & SH_SINGLEQUEENMATE)) {
            // Below the root a quiet last move ends the attempt; only a capture or a promotion
            // goes on.
            if (belowRoot && !captured && b.LastMove.PromotionType() == 0) return fail();
            if (!IsBlockadeWithoutWhiteQueen(b, 0) && !IsBlockadeWithoutWhiteQueen(b, 1)) return fail();
        }
        if (belowRoot) {
            if (b.WhiteQueens == 0) return fail();
            const u8 to = b.LastMove.To;
            if (b.PlyStack && captured) {
                const TSearchStateData& d = b.PlyStack->SearchState.Data;
                if (d.BlockingUnitFields.Contains(to) && !d.UndefendedBlockingPawnFields.Contains(to)) return fail();
            }
        }
    }
    TGlobalSubregister* sub = GetOrLoadSubregisterUnfiltered(b);
    if (!sub) return fail();
    // The flag records that a sub-register was found, not the answer: it stays set when the rights
    // test or a near mate returns false below.
    b.NodeFlags |= NF_GLOBAL_REGISTER_COVERED;
    if (!HasNoCastlingOrEnPassantRights(b)) {
        // Once the lookup has succeeded, each way out must release the sub-register.
        ReleaseGlobalSubregister(sub);
        return false;
    }
    const u16 m = IsMateByIndex(sub, b);
    ReleaseGlobalSubregister(sub);
    // Zero counts as no mate. With 9 plies left, 11 returns false and 13 goes on; a value with the
    // top bit set turns negative in the cast and returns false too.
    if (m != 0 && (int)(i16)m <= (int)b.PliesLeft + 2) return false;
    // If a removed pawn could move, a stalemate on the reduced board need not be one with the pawn
    // present, so the register's verdict is not used when White can reach one.
    return mobile ? !CanWhiteStalemateBlack(b) : true;
}

// Narrows White's moves by what could take away Black's last mobility. While an officer can move,
// only captures and then pins are tried; otherwise the full list is.
bool CanWhiteStalemateBlack(TChessboard& b)
{
    if (!b.PlyStack) return false;
    TMove moves[MaxMovesPerPosition];
    const int officers = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    if (officers > 0) {
        int units[16], n = 0;
        for (int sq = 0; sq < 64 && n < 16; ++sq) {
            const u8 code = b.Fields[sq];
            if (!IsBlackFigure(code) || code == BKING) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            if (IsBlackFigurePinnedImmobile(b, f, r) || IsBlackFigureImmobile(b, f, r)) continue;
            units[n++] = sq;
        }
        if (n > 0) {
            int count = 0;
            // The sole officer must be taken on its own square, so only moves to that square are
            // listed; with several, all captures are tried.
            if (officers == 1) {
                count = b.FigureFieldsValid ? b.ListWhiteMovesToFieldVariant(moves, units[0]) : b.ListWhiteMovesToField(moves, units[0]);
            } else {
                for (int sq = 0; sq < 64 && count <= MaxMovesPerPosition - 32; ++sq)
                    if (IsWhiteFigure(b.Fields[sq])) count += GenerateWhiteFigureCaptures(b, sq, moves + count);
            }
            if (AnyStalemates(b, moves, count)) return true;
            int last = -1;
            const int kf = b.BlackKingFile, kr = b.BlackKingRank;
            for (int i = 0; i < n; ++i) {
                const int sq = units[i], f = SquareFile(sq), r = SquareRank(sq);
                const u8 code = b.Fields[sq];
                const bool straight = f == kf || r == kr;
                const bool diagonal = !straight && std::abs(f - kf) == std::abs(r - kr);
                // A pin needs a white slider suited to the line. Later squares overwrite earlier
                // ones, so with candidates on 20 and 45 only 45 is tested.
                if (straight && (code & 0x88) != 0x88 && b.WhiteQueens + b.WhiteRooks > 0) last = sq;
                if (diagonal && (code & 0x84) != 0x84 && b.WhiteQueens + b.WhiteBishops > 0) last = sq;
            }
            if (last < 0) return false;
            const int f = SquareFile(last), r = SquareRank(last);
            count = b.FigureFieldsValid ? GenerateWhitePinningMovesTracked(b, moves, f, r) : GenerateWhitePinningMovesByScan(b, moves, f, r);
            return AnyStalemates(b, moves, count);
        }
    }
    // Reached when no black officer is mobile, so a quiet move may stalemate as well. In check,
    // only evasions are generated.
    const int count = b.WhiteKingChecker >= 0 ? b.GenerateWhiteCheckEvasions(moves) : GenerateFullWhiteMoveList(b, moves);
    return AnyStalemates(b, moves, count);
}

bool IsBlackRookSafeFromWhiteMinors(const TChessboard& b)
{
    int rook = -1;
    for (int sq = 0; sq < 64 && rook < 0; ++sq)
        if (b.Fields[sq] == BROOK) rook = sq;
    if (rook < 0) return false;
    const int f = SquareFile(rook), r = SquareRank(rook), kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = std::abs(f - kf), dr = std::abs(r - kr);
    if (KingDistance(f, r, kf, kr) <= 1 || IsFieldAttackedByWhite(b, f, r) || df == dr) return false;
    const int wf = b.WhiteKingFile, wr = b.WhiteKingRank;
    // Looks through the black king along the kings' diagonal. With the kings on (1, 1) and (4, 4),
    // (2, 2) and (3, 3) must be empty before the scan goes on from (5, 5).
    if (KingDistance(f, r, kf, kr) <= 2 && IsDiagonal(kf - wf, kr - wr)) {
        const int sf = Sign(kf - wf), sr = Sign(kr - wr);
        bool open = true;
        for (int x = wf + sf, y = wr + sr; x != kf || y != kr; x += sf, y += sr)
            if (b.Fields[MakeSquare(x, y)] != EMPTY) open = false;
        if (open) {
            for (int x = kf + sf, y = kr + sr; OnBoard(x, y); x += sf, y += sr) {
                const u8 code = b.Fields[MakeSquare(x, y)];
                if (code == EMPTY) continue;
                if (code == BBISHOP || code == BQUEEN) return false;
                break;
            }
        }
    }
    if (b.WhiteKnights == 0) return true;
    // Two or four squares apart on a line, one knight can hit both: (4, 4) and (4, 6) from (6, 5),
    // (4, 2) and (4, 6) from (5, 4).
    if (f == kf) return !(dr == 2 || dr == 4);
    if (r == kr) return !(df == 2 || df == 4);
    return !(df == 1 && dr == 3);
}
