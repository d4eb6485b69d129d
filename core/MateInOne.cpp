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

} // namespace

// The full-make test: the move on a copy in the child slot, then check and parry.
bool TChessboard::DoesWhitePromotionMate(int from, int to, u8 promotionType)
{
    // A quiet move (no capture, no en passant, no castling) checks only by the figure on `to` reaching the
    // black king with nothing between, or by a white slider of the line's kind first behind the vacated
    // square: the two tests of the make's check computation without its other conditions. Without either
    // the move cannot mate, and the make would only find that out. Captures are made in full: their make
    // records the capture in the search state.
    if ((unsigned)BlackKingFile < 8 && (unsigned)BlackKingRank < 8 && Fields[to] == EMPTY) {
        const u8 moving = Fields[from];
        const bool pawnSideways = moving == WPAWN && SquareFile(to) != SquareFile(from);
        const bool castling = moving == WKING && from == 4 && (to == 6 || to == 2);
        if (!pawnSideways && !castling) {
            const int king = MakeSquare(BlackKingFile, BlackKingRank);
            const u8 placed = promotionType ? (u8)(FC_WHITE | promotionType) : moving;
            const u8 reach = WhiteReach.ByCode[placed] & WhiteReach.Reach[to][king];
            const int line = RayTables.Direction[king][from];
            if (!reach && line == 255) return false;
            const u64 occupied = (OccupiedSquares(Fields) & ~(1ull << from)) | 1ull << to;
            const bool direct = reach && ((reach & (WR_PAWN | WR_KNIGHT)) || !(SquaresBetween(to, king) & occupied));
            if (!direct) {
                const int first = line == 255 ? -1 : FirstSquareOnRay(king, line, occupied);
                const bool discovered = first >= 0 && first != to &&
                                        (IsDiagonalDirection(line) ? IsWhiteDiagonalSlider(Fields[first]) : IsWhiteLineSlider(Fields[first]));
                if (!discovered) return false;
            }
        }
    }
    // A copy of its own without a ply stack, or where the child slot is the board itself (the second block in
    // use): made there, the move would overwrite the board it is made from.
    TChessboard local;
    TChessboard* child = PlyStack ? PlyStack->ChildSlot(PliesLeft) : &local;
    if (child == this) child = &local;
    *child = *this;
    child->Parent = this;
    TMove move{(u8)from, (u8)to, promotionType, 0};
    if (!child->MakeWhiteMoveChecked(&move)) return false;
    if (child->BlackKingChecker < 0) return false;
    return !child->CanBlackParryCheck();
}

bool TChessboard::DoesWhiteMoveMate(int from, int to) { return DoesWhitePromotionMate(from, to, 0); }

bool TChessboard::DoesWhiteFileRankMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesWhitePromotionMate(MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank), 0);
}

bool TChessboard::DoesWhiteMoveFromE1Mate(int to) { return DoesWhitePromotionMate(4, to, 0); }

namespace {

// In place: the caller has established that the figure on the target attacks the black king.
bool InPlaceMateTest(TChessboard& b, int from, int to)
{
    if (b.Fields[to] != EMPTY) return b.DoesWhitePromotionMate(from, to, 0);
    if (IsMoveOffPinLine(b, from, to)) return false;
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
    b.Fields[to] = EMPTY;
    if (pair) pair[0] = saved[0], pair[1] = saved[1];
    return !parried;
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

// The core's testers: full makes, and the in-place tests for the quiet figure checks.
struct TMateTester {
    TChessboard& B;
    bool Promotion(int from, int to, u8 promotion) { return B.DoesWhitePromotionMate(from, to, promotion); }
    bool Move(int from, int to) { return B.DoesWhiteMoveMate(from, to); }
    bool FileRank(int f, int r, int tf, int tr) { return B.DoesWhiteFileRankMoveMate(f, r, tf, tr); }
    bool FromE1(int to) { return B.DoesWhiteMoveFromE1Mate(to); }
    bool RookInPlace(int from, int to) { return B.DoesWhiteRookMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
    bool BishopInPlace(int from, int to) { return B.DoesWhiteBishopMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
    bool KnightInPlace(int from, int to) { return B.DoesWhiteKnightMoveMate(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)); }
};

} // namespace

bool TChessboard::HasWhiteMateInOne() { return FindWhiteMateInOne(nullptr); }

bool TChessboard::FindWhiteMateInOne(TMove* mating)
{
    TMateTester tester{*this};
    return MateInOneCandidates::FindAcceptedCandidate(*this, tester, mating);
}
