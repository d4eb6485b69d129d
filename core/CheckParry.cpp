// Whether Black has a legal reply to a check: the second half of every mate test.
//
// No moves are generated: one parry is looked for in a fixed order (king step, capture of the
// checker, interposition, en passant of a checking pawn) and the first found ends the test.
#include <bit>

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/Chessboard.h"
#include "core/MoveWriter.h"

namespace {

// A black figure on an edge square can be pinned only along that edge, and only when the king
// shares that edge line with it.
bool CannotBePinnedOnEdge(const TChessboard& b, int f, int r)
{
    if (!IsEdgeSquare(f, r)) return false;
    if (b.BlackKingEdgeDistance() != 0) return true;
    const bool sharesFile = (f == 0 || f == 7) && f == b.BlackKingFile;
    const bool sharesRank = (r == 0 || r == 7) && r == b.BlackKingRank;
    return !sharesFile && !sharesRank;
}

// One of the squares `open` is seen by no white queen, rook or bishop (`occupied`: the squares counted as
// occupied): a white slider of the line's kind first on a ray from the square, the sliders of a kind read by
// their codes wherever White's counters hold one, as the ray scan reads them. The sliders are read once for
// all squares, and a square off every slider's lines is free at once.
bool HasFlightFromWhiteSliders(const TChessboard& b, u64 open, u64 occupied)
{
    const u64 diagonal = b.WhiteBishops + b.WhiteQueens != 0 ? SquaresWithBits(b.Fields, 0x44) : 0;
    const u64 straight = b.WhiteRooks + b.WhiteQueens != 0 ? SquaresWithBits(b.Fields, 0x48) : 0;
    u64 reach = 0;
    for (u64 s = diagonal; s; s &= s - 1) reach |= LineTables.Diagonals[std::countr_zero(s)];
    for (u64 s = straight; s; s &= s - 1) reach |= LineTables.Straights[std::countr_zero(s)];
    if (open & ~reach) return true;
    for (; open; open &= open - 1) {
        const int target = std::countr_zero(open);
        bool seen = false;
        for (u64 s = (diagonal & LineTables.Diagonals[target]) | (straight & LineTables.Straights[target]); s && !seen; s &= s - 1)
            seen = !(SquaresBetween(std::countr_zero(s), target) & occupied);
        if (!seen) return true;
    }
    return false;
}

// A black figure other than the king can move onto one of the squares `between` (those strictly between the
// king and a sliding checker) without leaving its king open: the answer of FindBlackFigureMovingToField for
// any of them, with the occupied squares and the black sliders read once for all.
bool CanBlackInterpose(const TChessboard& b, u64 between)
{
    const bool sliders = b.BlackBishops + b.BlackRooks + b.BlackQueens != 0;
    const u64 occupied = sliders ? OccupiedSquares(b.Fields) : 0;
    const u64 diagonalSliders = b.BlackBishops + b.BlackQueens != 0 ? SquaresWithBits(b.Fields, 0x84) : 0;
    const u64 lineSliders = b.BlackRooks + b.BlackQueens != 0 ? SquaresWithBits(b.Fields, 0x88) : 0;
    const u64 knights = b.BlackKnights != 0 ? SquaresWithCode(b.Fields, BKNIGHT) : 0;
    for (; between; between &= between - 1) {
        const int target = std::countr_zero(between);
        const int rank = SquareRank(target);
        if (rank <= 5) {
            const int above = target + 8;
            int pawn = -1;
            // Code 0x82 only: a pawn with the blocked mark (0xA2) cannot move there.
            if (b.Fields[above] == BPAWN) pawn = above;
            else if (rank == 4 && b.Fields[above] == EMPTY && b.Fields[above + 8] == BPAWN) pawn = above + 8;
            if (pawn >= 0 && !AttackScan::MoveBreaksPin<false>(b, pawn, target)) return true;
        }
        for (u64 jumpers = StepTargets.Knight[target] & knights; jumpers; jumpers &= jumpers - 1)
            if (!IsFieldPinnedToBlackKing(b, std::countr_zero(jumpers))) return true;
        for (int d = 0; d < 8; ++d) {
            const u64 ray = RayTables.Ray[target][d];
            if (!(ray & (IsDiagonalDirection(d) ? diagonalSliders : lineSliders))) continue;
            const int first = NearestOnRay(ray & occupied, d);
            const u8 code = b.Fields[first];
            if ((IsDiagonalDirection(d) ? IsBlackDiagonalSlider(code) : IsBlackLineSlider(code)) &&
                !AttackScan::MoveBreaksPin<false>(b, first, target))
                return true;
        }
    }
    return false;
}

// A black figure other than the king (on the board at `king`) takes the checker on `checker` and leaves its
// king closed: the answer of testing every black attacker of the checker for a pin, as the attacker list of
// LocateBlackAttackersOfField would give them (black pawns with or without the blocked mark, knights and
// sliders first on a ray, each kind looked for only while Black's counter holds one). The test is read per
// attacker and the answer is whether any passes, so the attackers' order does not matter: an attacker off
// the king's lines can never be pinned and answers at once; only those on them are asked about the pin.
bool CanBlackCaptureChecker(const TChessboard& b, int checker, int king, u64 occupied)
{
    const u64 kingLines = LineTables.Diagonals[king] | LineTables.Straights[king];
    u64 attackers = 0;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    if (cr <= 6) {
        if (cf > 0 && IsBlackPawnCode(b.Fields[checker + 7])) attackers |= 1ull << (checker + 7);
        if (cf < 7 && IsBlackPawnCode(b.Fields[checker + 9])) attackers |= 1ull << (checker + 9);
        if (attackers & ~kingLines) return true;
    }
    if (b.BlackKnights > 0)
        for (u64 jumps = StepTargets.Knight[checker]; jumps; jumps &= jumps - 1)
            if (b.Fields[std::countr_zero(jumps)] == BKNIGHT) attackers |= jumps & -jumps;
    if (b.BlackBishops > 0 || b.BlackQueens > 0)
        for (const int d : {1, 3, 5, 7}) {
            const u64 met = occupied & RayTables.Ray[checker][d];
            if (!met) continue;
            const int first = NearestOnRay(met, d);
            if (IsBlackDiagonalSlider(b.Fields[first])) attackers |= 1ull << first;
        }
    if (b.BlackRooks > 0 || b.BlackQueens > 0)
        for (const int d : {0, 2, 4, 6}) {
            const u64 met = occupied & RayTables.Ray[checker][d];
            if (!met) continue;
            const int first = NearestOnRay(met, d);
            if (IsBlackLineSlider(b.Fields[first])) attackers |= 1ull << first;
        }
    if (attackers & ~kingLines) return true;
    const int kf = SquareFile(king), kr = SquareRank(king);
    for (u64 onLines = attackers; onLines; onLines &= onLines - 1) {
        const int a = std::countr_zero(onLines);
        const int af = SquareFile(a), ar = SquareRank(a);
        if (CannotBePinnedOnEdge(b, af, ar)) return true;
        if ((af - cf) * (ar - kr) == (ar - cr) * (af - kf)) return true;
        if (!b.IsPinnedToBlackKing(af, ar)) return true;
    }
    return false;
}

} // namespace

bool TChessboard::CanBlackParryCheck()
{
    const int kf = BlackKingFile, kr = BlackKingRank;
    const int king = MakeSquare(kf, kr);
    const int checker = BlackKingChecker;

    // King steps. Against a slider the king is looked through, or the square behind it on the checking
    // line would look safe.
    const bool lift = checker == DoubleCheck || (checker >= 0 && (Fields[checker] & 0x0C) != 0);
    bool flight = false;
    // The occupied squares with the king on its square, for the capture and interposition tests below.
    u64 occupiedAll = 0;
    if (IsOnBoard(kf, kr)) {
        // The squares the white king, pawns and knights cover are taken whatever the sliders do: only the
        // others are asked about the sliders, with the king's square counted empty when it is looked through.
        occupiedAll = OccupiedSquares(Fields);
        const u64 occupied = lift ? occupiedAll & ~(1ull << king) : occupiedAll;
        // Black figures on the king's neighbours and pawns covering them stand on the four ranks from two
        // below the king (kept on the board): only those are read.
        u64 black, pawns;
        BlackAndCodeSquaresOnFourRanks(Fields, kr < 2 ? 0 : kr > 6 ? 4 : kr - 2, WPAWN, black, pawns);
        u64 open = StepTargets.King[king] & ~black & ~AttackScan::WhiteKingPawnKnightAttacks(*this, pawns);
        if (open) flight = HasFlightFromWhiteSliders(*this, open, occupied);
    } else {
        if (lift) Fields[king] = EMPTY;
        for (const auto& s : MoveWriter::KingSteps) {
            const int x = kf + s[0], y = kr + s[1];
            if (!IsOnBoard(x, y) || IsBlackFigure(Fields[MakeSquare(x, y)])) continue;
            if (!IsFieldAttackedByWhite(*this, x, y)) {
                flight = true;
                break;
            }
        }
        if (lift) Fields[king] = BKING;
    }
    if (flight) return true;
    if (checker == DoubleCheck || checker < 0) return false;

    // Capture of the checking figure by a black figure other than the king.
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    if (IsOnBoard(kf, kr)) {
        if (CanBlackCaptureChecker(*this, checker, king, occupiedAll)) return true;
    } else {
        u8 pairs[64];
        u8 count = 0;
        LocateBlackAttackersOfField(cf, cr, pairs, &count);
        for (int i = 0; i < count; ++i) {
            const int af = pairs[2 * i], ar = pairs[2 * i + 1];
            if (!AreOnOneLine(af, ar, kf, kr)) return true;
            if (CannotBePinnedOnEdge(*this, af, ar)) return true;
            if ((af - cf) * (ar - kr) == (ar - cr) * (af - kf)) return true;
            if (!IsPinnedToBlackKing(af, ar)) return true;
        }
    }

    // Interposition on the squares between king and a sliding checker.
    const int df = cf - kf, dr = cr - kr;
    const bool diagonal = df != 0 && AbsInt(df) == AbsInt(dr);
    const bool straightFar = (df == 0 || dr == 0) && (AbsInt(df) >= 2 || AbsInt(dr) >= 2);
    if ((diagonal || straightFar) && CanBlackInterpose(*this, SquaresBetween(king, checker))) return true;

    // En passant of a white pawn that checks right after its double step.
    if (cr == 3 && Fields[checker] == WPAWN && LastMove.From == checker - 16 && LastMove.To == checker) {
        for (int side : {-1, 1}) {
            const int pf = cf + side;
            // A pawn with the blocked mark (0xA2) counts: it may capture, only not advance. Read as code 0x82
            // alone, a check that Black parries by this capture (which the move maker accepts) would be a mate.
            if (pf < 0 || pf > 7 || !IsBlackPawnCode(Fields[MakeSquare(pf, 3)])) continue;
            if (!AreOnOneLine(pf, 3, kf, kr)) return true;
            if (CannotBePinnedOnEdge(*this, pf, 3)) return true;
            if (!IsPinnedToBlackKing(pf, 3)) return true;
        }
    }
    return false;
}
