// Mate in one for White: only checking moves are built, from the geometry of each white figure
// and the black king, and tried until one mates.
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"
#include "core/MakeMoveCommon.h"
#include "core/MateInOneCandidates.h"
#include "core/MoveWriter.h"
#include "core/PlyStack.h"

using namespace MakeMoveCommon;

namespace {

using MateInOneCandidates::IsMoveOffPinLine;

// The tracked pair of a figure kind, for the in-place testers.
i8* TrackedPair(TChessboard& b, u8 code)
{
    switch (code) {
    case WROOK: return b.WhiteRookFields;
    case WBISHOP: return b.WhiteBishopFields;
    case WKNIGHT: return b.WhiteKnightFields;
    default: return nullptr;
    }
}

// A quiet move (no capture, no en passant, no castling) checks only by the figure on `to` reaching the black
// king with nothing between, or by a white slider of the line's kind first behind the vacated square: the two
// tests of the make's check computation without its other conditions. False where neither holds: the move
// cannot mate, and the make would only find that out. Captures are made in full: their make records the
// capture in the search state.
bool MayCheck(const TChessboard& b, int from, int to, u8 promotionType)
{
    if ((unsigned)b.BlackKingFile >= 8 || (unsigned)b.BlackKingRank >= 8 || b.Fields[to] != EMPTY) return true;
    const u8 moving = b.Fields[from];
    const bool pawnSideways = moving == WPAWN && SquareFile(to) != SquareFile(from);
    const bool castling = moving == WKING && from == 4 && (to == 6 || to == 2);
    if (pawnSideways || castling) return true;
    const int king = MakeSquare(b.BlackKingFile, b.BlackKingRank);
    const u8 placed = promotionType ? (u8)(FC_WHITE | promotionType) : moving;
    const u8 reach = WhiteReach.ByCode[placed] & WhiteReach.Reach[to][king];
    const int line = RayTables.Direction[king][from];
    if (!reach && line == 255) return false;
    const u64 occupied = (OccupiedSquares(b.Fields) & ~(1ull << from)) | 1ull << to;
    const bool direct = reach && ((reach & (WR_PAWN | WR_KNIGHT)) || !(SquaresBetween(to, king) & occupied));
    if (direct) return true;
    const int first = line == 255 ? -1 : FirstSquareOnRay(king, line, occupied);
    return first >= 0 && first != to &&
           (IsDiagonalDirection(line) ? IsWhiteDiagonalSlider(b.Fields[first]) : IsWhiteLineSlider(b.Fields[first]));
}

// The move on a copy in the child slot, then check and parry.
bool MatesByMake(TChessboard& b, int from, int to, u8 promotionType)
{
    // A copy of its own without a ply stack, or where the child slot is the board itself (the second block in
    // use): made there, the move would overwrite the board it is made from.
    TChessboard local;
    TChessboard* child = b.PlyStack ? b.PlyStack->ChildSlot(b.PliesLeft) : &local;
    if (child == &b) child = &local;
    *child = b;
    child->Parent = &b;
    TMove move{(u8)from, (u8)to, promotionType, 0};
    if (!child->MakeWhiteMoveChecked(&move)) return false;
    if (child->BlackKingChecker < 0) return false;
    return !child->CanBlackParryCheck();
}

} // namespace

// The full-make test, after the quiet move's check test.
bool TChessboard::DoesWhitePromotionMate(int from, int to, u8 promotionType)
{
    return MayCheck(*this, from, to, promotionType) && MatesByMake(*this, from, to, promotionType);
}

bool TChessboard::DoesWhiteMoveMate(int from, int to) { return DoesWhitePromotionMate(from, to, 0); }

bool TChessboard::DoesWhiteFileRankMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesWhitePromotionMate(MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank), 0);
}

bool TChessboard::DoesWhiteMoveFromE1Mate(int to) { return DoesWhitePromotionMate(4, to, 0); }

namespace {

// Black's count of the kind of `code` raised again: the inverse of UncountBlackFigure, for a test in place
// that takes a black figure and puts it back.
[[gnu::always_inline]] inline void RecountBlackFigure(TChessboard& b, u8 code)
{
    switch (FigureType(code)) {
    case FT_PAWN: ++b.BlackPawns; break;
    case FT_BISHOP: ++b.BlackBishops; break;
    case FT_ROOK: ++b.BlackRooks; break;
    case FT_QUEEN: ++b.BlackQueens; break;
    case FT_KNIGHT: ++b.BlackKnights; break;
    default: break;
    }
}

// White's capture of `captured` on `to` in a test in place, after the pin test: the taken figure's count is
// lowered and the capture recorded in the search state as the make does (the record stays). False, with the
// count as it was, where the capture leaves Black its bare king: the make may then refuse a capture by
// White's bishops of one colour, so such a capture is made in full.
[[gnu::always_inline]] inline bool TakeBlackFigureInPlace(TChessboard& b, int to, u8 captured)
{
    UncountBlackFigure(b, captured);
    if (b.BlackPawns + b.BlackKnights + b.BlackBishops + b.BlackRooks + b.BlackQueens == 0) {
        RecountBlackFigure(b, captured);
        return false;
    }
    const u8 recorded = (b.ModeFlags & MF_WHITE_CAPTURES_MASK) >> MF_WHITE_CAPTURES_SHIFT;
    if (recorded < 3 && b.PlyStack) {
        b.PlyStack->SearchState.Data.WhiteCaptureSlots.Squares[recorded] = (u8)to;
        b.PlyStack->SearchState.Data.WhiteCaptureSlots.Codes[recorded] = captured;
    }
    return true;
}

// In place: the caller has established that the figure on the target attacks the black king. A capture is
// made as the make makes it where that changes nothing more the parry test reads than the taken figure's
// count: no one-colour mode (the make may then refuse the move), and Black left more than its king.
bool InPlaceMateTest(TChessboard& b, int from, int to)
{
    const u8 captured = b.Fields[to];
    if (captured != EMPTY && (b.ModeFlags & MF_ONE_COLOUR_MODE_MASK)) return b.DoesWhitePromotionMate(from, to, 0);
    if (IsMoveOffPinLine(b, from, to)) return false;
    if (captured != EMPTY && !TakeBlackFigureInPlace(b, to, captured)) return b.DoesWhitePromotionMate(from, to, 0);
    const u8 code = b.Fields[from];
    i8* pair = TrackedPair(b, code);
    i8 saved[2] = {0, 0};
    if (pair) saved[0] = pair[0], saved[1] = pair[1];
    b.Fields[to] = code;
    b.Fields[from] = EMPTY;
    if (pair) {
        if (pair[0] == from) pair[0] = (i8)to;
        else pair[1] = (i8)to;
    }
    b.BlackKingChecker = (i8)to;
    // A discovered check along a line the moved figure does not cover makes it a double check.
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int ff = SquareFile(from), fr = SquareRank(from);
    if (AreOnOneLine(ff, fr, kf, kr)) {
        const bool straight = ff == kf || fr == kr;
        const bool covered = code == WROOK ? straight : (code == WBISHOP ? !straight : false);
        if (!covered) {
            const u8 first = FirstFigureFrom(b, kf, kr, Sign(ff - kf), Sign(fr - kr));
            if (straight ? IsWhiteLineSlider(first) : IsWhiteDiagonalSlider(first)) b.BlackKingChecker = (i8)DoubleCheck;
        }
    }
    const bool parried = b.CanBlackParryCheck();
    b.BlackKingChecker = -1;
    b.Fields[from] = code;
    b.Fields[to] = captured;
    if (pair) pair[0] = saved[0], pair[1] = saved[1];
    if (captured != EMPTY) RecountBlackFigure(b, captured);
    return !parried;
}

// A queen move in place, quiet or taking a black figure, with White not in check and no one-colour mode (the
// make's only refusal is then a pin, or a capture's material test where Black is left its bare king, which is
// made in full): the squares, the queen's square, a capture's count and record and the black king's checker
// are set as the make sets them (nothing else the parry test reads changes), the parry test is asked, and the
// board is put back.
bool InPlaceQueenMateTest(TChessboard& b, int from, int to)
{
    if (IsMoveOffPinLine(b, from, to)) return false;
    const u8 captured = b.Fields[to];
    if (captured != EMPTY && !TakeBlackFigureInPlace(b, to, captured)) return b.DoesWhitePromotionMate(from, to, 0);
    const i8 savedQueen = b.WhiteQueenField, savedChecker = b.BlackKingChecker;
    const u64 occupied = (OccupiedSquares(b.Fields) & ~(1ull << from)) | 1ull << to;
    b.Fields[to] = WQUEEN;
    b.Fields[from] = EMPTY;
    b.WhiteQueenField = (i8)to;
    b.BlackKingChecker = -1;
    if (GivesWhiteDirectCheck(b, to, occupied)) b.BlackKingChecker = (i8)to;
    AddWhiteDiscoveredCheck(b, from, to, WQUEEN, occupied);
    const bool mates = b.BlackKingChecker >= 0 && !b.CanBlackParryCheck();
    b.BlackKingChecker = savedChecker;
    b.WhiteQueenField = savedQueen;
    b.Fields[from] = WQUEEN;
    b.Fields[to] = captured;
    if (captured != EMPTY) RecountBlackFigure(b, captured);
    return mates;
}

// A quiet pawn step or double step onto an empty square from which the pawn attacks the black king, in place,
// with White not in check, no one-colour mode and both kings on the board. The make refuses such a step only
// when the square it vacates opens the white king to a black slider (the ray from the king through it, with
// the pawn's new square occupied); else it sets the two squares, the last move (which the parry test reads for
// the en passant of a pawn that checks after its double step) and the black king's checker, and changes
// nothing else the parry test reads. Those are set as the make sets them, the parry test is asked, and the
// board is put back.
bool InPlacePawnMateTest(TChessboard& b, int from, int to)
{
    const int whiteKing = MakeSquare(b.WhiteKingFile, b.WhiteKingRank);
    const u64 occupied = (OccupiedSquares(b.Fields) & ~(1ull << from)) | 1ull << to;
    const int exposed = RayTables.Direction[whiteKing][from];
    if (exposed != 255) {
        const bool straight = !IsDiagonalDirection(exposed);
        if ((straight ? (b.BlackRooks + b.BlackQueens) != 0 : (b.BlackBishops + b.BlackQueens) != 0) &&
            IsFirstOnRayBlackSlider(b, whiteKing, exposed, occupied))
            return false;
    }
    const TMove savedLastMove = b.LastMove;
    const i8 savedChecker = b.BlackKingChecker;
    b.Fields[to] = WPAWN;
    b.Fields[from] = EMPTY;
    b.LastMove = TMove{(u8)from, (u8)to, 0, 0};
    b.BlackKingChecker = -1;
    if (GivesWhiteDirectCheck(b, to, occupied)) b.BlackKingChecker = (i8)to;
    AddWhiteDiscoveredCheck(b, from, to, WPAWN, occupied);
    const bool mates = b.BlackKingChecker >= 0 && !b.CanBlackParryCheck();
    b.BlackKingChecker = savedChecker;
    b.LastMove = savedLastMove;
    b.Fields[from] = WPAWN;
    b.Fields[to] = EMPTY;
    return mates;
}

} // namespace

bool TChessboard::DoesWhiteRookMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return InPlaceMateTest(*this, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank));
}

bool TChessboard::DoesWhiteBishopMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return InPlaceMateTest(*this, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank));
}

bool TChessboard::DoesWhiteKnightMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return InPlaceMateTest(*this, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank));
}

namespace {

// The black king's flight squares that a candidate cannot take away, known before its make. Read once for
// the walk: the king's neighbours that hold no black figure and that no white figure attacks with the king
// looked through (the king, pawns and knights by their codes, whatever the counters say, and every white
// bishop, rook or queen first on a ray). A quiet move changes the white attacks only by the figure it
// places on `to`, by the lines through the square it vacates, and by lines it closes on `to` (which takes
// attacks away). A neighbour that neither the placed figure nor a white slider behind the vacated square
// attacks is a flight after the move as well, whatever the check: the make and the parry test would only
// find it. Every attack counted here is one the parry test could see, or more, never fewer; so a flight
// found here is one the parry test finds.
// Not used where the make changes more than that: captures (their make records the capture in the search
// state), en passant, castling, the one-colour modes (the root's make may lift a black bishop), a board
// without its black king, a placed code outside the plain white figures.
struct TFlightPreTest {
    bool Read = false;
    bool Given = false;      // the walk gave the sets below as it read them
    u64 Occupied = 0, Knights = 0;
    u64 Open = 0;            // the king's neighbours free of black figures and of white king, pawn and knight attacks
    u64 OccupiedNoKing = 0;  // the occupied squares less the black king
    u64 DiagonalSliders = 0, LineSliders = 0;
    u64 SlidersAsked = 0, SliderSeen = 0;  // of Open: the squares whose slider attacks are known, and those attacked

    void ReadBoard(const TChessboard& b)
    {
        Read = true;
        if ((unsigned)b.BlackKingFile >= 8 || (unsigned)b.BlackKingRank >= 8 || (b.ModeFlags & MF_ONE_COLOUR_MODE_MASK)) return;
        const int kr = b.BlackKingRank;
        const int king = MakeSquare(b.BlackKingFile, kr);
        // Black figures on the king's neighbours and the white pawns covering them stand on the four ranks from
        // two below the king (kept on the board).
        u64 black, pawns;
        BlackAndCodeSquaresOnFourRanks(b.Fields, kr < 2 ? 0 : kr > 6 ? 4 : kr - 2, WPAWN, black, pawns);
        u64 open = StepTargets.King[king] & ~black;
        if (b.WhiteKingFile >= 0) {
            const int whiteKing = MakeSquare(b.WhiteKingFile, b.WhiteKingRank);
            open &= ~(StepTargets.King[whiteKing] | 1ull << whiteKing);
        }
        open &= ~((pawns & ~FileHSquares) << 9 | (pawns & ~FileASquares) << 7);
        if (!open) return;
        if (!Given) Knights = SquaresWithCode(b.Fields, WKNIGHT);
        for (u64 knights = Knights; knights; knights &= knights - 1)
            open &= ~StepTargets.Knight[std::countr_zero(knights)];
        if (!open) return;
        if (!Given) {
            Occupied = OccupiedSquares(b.Fields);
            DiagonalSliders = SquaresWithBits(b.Fields, 0x44);
            LineSliders = SquaresWithBits(b.Fields, 0x48);
        }
        OccupiedNoKing = Occupied & ~(1ull << king);
        Open = open;
    }

    // A white slider of the ray's kind stands first on one of the rays of `target`, the king looked through.
    bool SliderSees(int target)
    {
        const u64 bit = 1ull << target;
        if (!(SlidersAsked & bit)) {
            SlidersAsked |= bit;
            for (int d = 0; d < 8; ++d) {
                const u64 ray = RayTables.Ray[target][d];
                const u64 sliders = IsDiagonalDirection(d) ? DiagonalSliders : LineSliders;
                if ((ray & sliders) && (sliders >> NearestOnRay(ray & OccupiedNoKing, d) & 1)) {
                    SliderSeen |= bit;
                    break;
                }
            }
        }
        return (SliderSeen & bit) != 0;
    }

    // The quiet move from -> to, placing `placed` on `to`, leaves the black king a flight.
    bool LeavesFlight(const TChessboard& b, int from, int to, u8 placed)
    {
        if (!Read) ReadBoard(b);
        if (!(Open & ~SliderSeen) || b.Fields[to] != EMPTY) return false;
        const u8 moving = b.Fields[from];
        if (moving == WPAWN && SquareFile(to) != SquareFile(from)) return false;
        if (moving == WKING && from == 4 && (to == 6 || to == 2)) return false;
        if (placed != WKING && placed != WPAWN && placed != WKNIGHT && placed != WBISHOP && placed != WROOK && placed != WQUEEN)
            return false;
        return FlightRemains(from, to, placed);
    }

    // The same for a pawn, knight, bishop, rook or queen `Placed` that stands on `from` (the in-place testers'
    // moves, a pawn's only along its file): neither a pawn's capture nor castling, and the code is a plain
    // white figure.
    template <u8 Placed>
    bool FigureLeavesFlight(const TChessboard& b, int from, int to)
    {
        static_assert(Placed == WPAWN || Placed == WKNIGHT || Placed == WBISHOP || Placed == WROOK || Placed == WQUEEN);
        if (!Read) ReadBoard(b);
        if (!(Open & ~SliderSeen) || b.Fields[to] != EMPTY) return false;
        return FlightRemains(from, to, Placed);
    }

    // A neighbour of Open that no attack named above covers after the quiet move.
    bool FlightRemains(int from, int to, u8 placed)
    {
        const u64 occupied = (OccupiedNoKing & ~(1ull << from)) | 1ull << to;
        const u8 kinds = WhiteReach.ByCode[placed];
        for (u64 rest = Open & ~SliderSeen; rest; rest &= rest - 1) {
            const int target = std::countr_zero(rest);
            // The placed figure's attack, then a slider behind the vacated square, then the sliders as they stand.
            if (placed == WKING) {
                if (StepTargets.King[to] >> target & 1) continue;
            } else if (const u8 reach = kinds & WhiteReach.Reach[to][target]) {
                if ((reach & (WR_PAWN | WR_KNIGHT)) || !(SquaresBetween(to, target) & occupied)) continue;
            }
            const int d = RayTables.Direction[target][from];
            if (d != 255) {
                const u64 met = RayTables.Ray[target][d] & occupied;
                if (met) {
                    const int first = NearestOnRay(met, d);
                    if (first != to && ((IsDiagonalDirection(d) ? DiagonalSliders : LineSliders) >> first & 1)) continue;
                }
            }
            if (SliderSees(target)) continue;
            return true;
        }
        return false;
    }
};

// The core's testers: full makes, and the in-place tests for the quiet figure checks; a quiet candidate that
// leaves the king a flight is refused first.
struct TMateTester {
    TChessboard& B;
    TFlightPreTest Flights{};
    // The walk's sets of the board as it found it, before the first candidate.
    void SeeBoard(u64 occupied, u64 knights, u64 diagonalSliders, u64 lineSliders)
    {
        Flights.Given = true;
        Flights.Occupied = occupied, Flights.Knights = knights;
        Flights.DiagonalSliders = diagonalSliders, Flights.LineSliders = lineSliders;
    }
    u8 Placed(int from, u8 promotion) const { return promotion ? (u8)(FC_WHITE | promotion) : B.Fields[from]; }
    // The check test first: most of White's evasions give none.
    bool Promotion(int from, int to, u8 promotion)
    {
        return MayCheck(B, from, to, promotion) && !Flights.LeavesFlight(B, from, to, Placed(from, promotion)) &&
               MatesByMake(B, from, to, promotion);
    }
    bool Move(int from, int to) { return !Flights.LeavesFlight(B, from, to, B.Fields[from]) && B.DoesWhiteMoveMate(from, to); }
    bool FileRank(int f, int r, int tf, int tr)
    {
        return !Flights.LeavesFlight(B, MakeSquare(f, r), MakeSquare(tf, tr), B.Fields[MakeSquare(f, r)]) &&
               B.DoesWhiteFileRankMoveMate(f, r, tf, tr);
    }
    bool FromE1(int to) { return B.DoesWhiteMoveFromE1Mate(to); }
    bool QueenInPlace(int from, int to)
    {
        if (B.ModeFlags & MF_ONE_COLOUR_MODE_MASK) return Promotion(from, to, 0);
        return !Flights.FigureLeavesFlight<WQUEEN>(B, from, to) && InPlaceQueenMateTest(B, from, to);
    }
    bool PawnInPlace(int from, int to)
    {
        if ((B.ModeFlags & MF_ONE_COLOUR_MODE_MASK) || (unsigned)B.WhiteKingFile >= 8 || (unsigned)B.WhiteKingRank >= 8 ||
            (unsigned)B.BlackKingFile >= 8 || (unsigned)B.BlackKingRank >= 8)
            return Promotion(from, to, 0);
        return !Flights.FigureLeavesFlight<WPAWN>(B, from, to) && InPlacePawnMateTest(B, from, to);
    }
    bool RookInPlace(int from, int to) { return !Flights.FigureLeavesFlight<WROOK>(B, from, to) && B.DoesWhiteRookMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
    bool BishopInPlace(int from, int to) { return !Flights.FigureLeavesFlight<WBISHOP>(B, from, to) && B.DoesWhiteBishopMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
    bool KnightInPlace(int from, int to) { return !Flights.FigureLeavesFlight<WKNIGHT>(B, from, to) && B.DoesWhiteKnightMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
};

} // namespace

bool TChessboard::HasWhiteMateInOne() { return FindWhiteMateInOne(nullptr); }

bool TChessboard::FindWhiteMateInOne(TMove* mating)
{
    TMateTester tester{*this};
    return MateInOneCandidates::FindAcceptedCandidate(*this, tester, mating);
}
