// Making a Black move on a copy of the parent position.
//
// Results: 1 made; 0 illegal or refused; -1 legal, but White can no longer force mate. The entry
// points share one body, compiled once for the king's steps and once for all other moves; the
// user-interface twins leave out the draw tests they do not use.
#include <algorithm>
#include <bit>
#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/CastlingRule.h"
#include "core/ChessCoreHooks.h"
#include "core/Chessboard.h"
#include "core/FigureTracking.h"
#include "core/MakeMoveCommon.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"

using namespace MakeMoveCommon;

static_assert(std::endian::native == std::endian::little, "a move's word holds From in its low byte");

namespace {

enum : int { BM_SEARCH = 0, BM_GUI = 1, BM_GUI_VARIANT = 2, BM_WITHOUT_HOOKS = 3 };

constexpr bool IsWithoutHooks(int v) { return v == BM_WITHOUT_HOOKS; }

// ExposesBlackKing on a board without its black king: walk by coordinates.
bool ExposesBlackKingByWalk(const TChessboard& b, int square)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int f = SquareFile(square), r = SquareRank(square);
    if (!AreOnOneLine(f, r, kf, kr) || (f == kf && r == kr)) return false;
    const bool straight = f == kf || r == kr;
    if (straight ? (b.WhiteQueens + b.WhiteRooks) == 0 : (b.WhiteQueens + b.WhiteBishops) == 0) return false;
    const u8 first = FirstFigureFrom(b, kf, kr, Sign(f - kf), Sign(r - kr));
    return straight ? IsWhiteLineSlider(first) : IsWhiteDiagonalSlider(first);
}

// Walking from the black king through `square` and beyond, the first figure is a white slider of
// the line's kind (only sliders White still has are looked for); `occupied`: the squares holding a figure.
// Most squares share no line with the king: that answer comes from the direction table alone.
inline bool ExposesBlackKing(const TChessboard& b, int square, u64 occupied)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if ((unsigned)kf >= 8 || (unsigned)kr >= 8) return ExposesBlackKingByWalk(b, square);
    const int king = MakeSquare(kf, kr);
    const int direction = RayTables.Direction[king][square];
    if (direction == 255) return false;
    const bool straight = !IsDiagonalDirection(direction);
    if (straight ? (b.WhiteQueens + b.WhiteRooks) == 0 : (b.WhiteQueens + b.WhiteBishops) == 0) return false;
    return IsFirstOnRayWhiteSlider(b, king, direction, occupied);
}

// IsFieldAttackedByWhite on the black king's new square, with the squares holding a figure that the maker keeps
// in step. Out of line: inlined, it would weigh on the whole maker for a test most moves do not make.
// The white king's part is read from its neighbour set where the king stands on the board.
[[gnu::noinline]] bool IsKingTargetAttackedByWhite(const TChessboard& b, int target, u64 occupied)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int file = SquareFile(target), rank = SquareRank(target);
    if ((unsigned)kf < 8 && (unsigned)kr < 8) {
        const int king = MakeSquare(kf, kr);
        if (((StepTargets.King[king] | 1ull << king) >> target) & 1) return true;
    } else if (kf >= 0 && KingDistance(kf, kr, file, rank) <= 1) {
        return true;
    }
    // Without white pawns and knights (the endings of king and rook or queen) their squares are not read.
    if (b.WhitePawns + b.WhiteKnights != 0 && AttackScan::IsAttackedByWhitePawnOrKnight(b, file, rank)) return true;
    return AttackScan::IsAttackedByWhiteSlider(b, target, occupied);
}

// The kinds of reach of a black man by its figure type (bits of WhiteReach).
inline constexpr auto BlackReachByType = [] {
    struct {
        u8 Bits[FT_TYPE_MASK + 1];
        constexpr u8 operator[](int type) const { return Bits[type]; }
    } t{};
    t.Bits[FT_PAWN] = WR_PAWN;
    t.Bits[FT_KNIGHT] = WR_KNIGHT;
    t.Bits[FT_BISHOP] = WR_DIAGONAL;
    t.Bits[FT_ROOK] = WR_LINE;
    t.Bits[FT_QUEEN] = WR_DIAGONAL | WR_LINE;
    return t;
}();

// The white figure taken from the tracked squares: the first slot follows the second.
void UntrackCapturedWhiteFigure(TChessboard& b, u8 captured, int square)
{
    i8* pair = nullptr;
    u8 left = 0;
    switch (captured) {
    case WBISHOP: pair = b.WhiteBishopFields, left = b.WhiteBishops; break;
    case WROOK: pair = b.WhiteRookFields, left = b.WhiteRooks; break;
    case WKNIGHT: pair = b.WhiteKnightFields, left = b.WhiteKnights; break;
    default: return;
    }
    if (pair[0] == square && left > 0) pair[0] = pair[1];
}

void MoveWatchedSquare(TChessboard& b, int from, int to, bool& moved)
{
    moved = false;
    for (u8& watched : b.DontLetFigureUnblock)
        if (watched == from) {
            watched = (u8)to;
            moved = true;
            return;
        }
}

void ClearWatchedSquare(TChessboard& b, int square)
{
    for (u8& watched : b.DontLetFigureUnblock)
        if (watched == square) {
            watched = 255;
            return;
        }
}

// The body of ComputeBlackMoveCheck, inline in the maker (which calls it on every move).
[[gnu::always_inline]] inline i8 BlackMoveCheck(const TChessboard& b, int from, int to, u8 movedCode, bool castling, u64 occupied)
{
    if ((unsigned)b.WhiteKingFile >= 8 || (unsigned)b.WhiteKingRank >= 8) return BlackMoveCheckByRule(b, from, to, movedCode, castling);
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int king = MakeSquare(kf, kr);
    const int tr = SquareRank(to);
    const int tf = castling ? (SquareFile(to) == 6 ? 5 : 3) : SquareFile(to);
    const int checkSquare = MakeSquare(tf, tr);
    int result = -1;
    auto add = [&](int square) { result = result < 0 ? square : (result == square ? result : (int)DoubleCheck); };
    // The kinds of reach are symmetric but for the pawn's, and a black pawn on `to` takes towards the king's
    // rank exactly where a white pawn on the king's square would take it: every reach is read from the king.
    // One table look-up, no jump by the figure type (which varies from move to move).
    const u8 type = castling ? (u8)FT_ROOK : FigureType(movedCode);
    if (const u8 reach = BlackReachByType[type] & WhiteReach.Reach[king][checkSquare]) {
        if ((reach & (WR_PAWN | WR_KNIGHT)) || !(SquaresBetween(checkSquare, king) & occupied)) add(checkSquare);
    }
    if (type == FT_PAWN && b.LastMove.SortKey) AddBlackEnPassantLineCheck(b, from, to, add);

    // Discovered check through the vacated from-square.
    const int direction = RayTables.Direction[king][from];
    if (direction == 255) return (i8)result;
    const bool straight = !IsDiagonalDirection(direction);
    // Without a black slider of the line's kind nothing is uncovered: asked before the line's geometry.
    if (straight ? b.BlackRooks + b.BlackQueens == 0 : b.BlackBishops + b.BlackQueens == 0) return (i8)result;
    if (!CanBlackMoveOpenLineToKingOnRay(b, direction, from, checkSquare, king, movedCode)) return (i8)result;
    const int s = FirstSquareOnRay(king, direction, occupied);
    if (s >= 0 && s != checkSquare && (straight ? IsBlackLineSlider(b.Fields[s]) : IsBlackDiagonalSlider(b.Fields[s]))) add(s);
    return (i8)result;
}

} // namespace

// The check on the white king after a Black move: 0xFF none, a square, or 64 for a double check.
// The moved man's reach comes from the tables, and only the one line through the vacated square is
// looked along; a board without its white king answers by the figure rules.
i8 TChessboard::ComputeBlackMoveCheck(int from, int to, u8 movedCode, bool castling) const
{
    return ComputeBlackMoveCheck(from, to, movedCode, castling, OccupiedSquares(Fields));
}

i8 TChessboard::ComputeBlackMoveCheck(int from, int to, u8 movedCode, bool castling, u64 occupied) const
{
    return BlackMoveCheck(*this, from, to, movedCode, castling, occupied);
}

// A king step (no castling, no promotion byte) takes a body of its own, in which the steps of the other men
// are left out at compile time: the body is the same, shorter, and keeps more of its values in registers.
template <int Variant>
i8 TChessboard::MakeBlackMoveImpl(TMove* move, bool assumeLegal)
{
    const int from = move->From, to = move->To;
    if (from != to && Fields[from] == BKING && move->PromotionType() == 0 && !(from == 60 && AbsInt(SquareFile(to) - 4) > 1))
        return MakeBlackMoveBody<Variant, true>(move, assumeLegal);
    return MakeBlackMoveBody<Variant, false>(move, assumeLegal);
}

template <int Variant, bool KingStep>
i8 TChessboard::MakeBlackMoveBody(TMove* move, bool assumeLegal)
{
    const int from = move->From, to = move->To;
    TSearchStateData* d = PlyStack ? &PlyStack->SearchState.Data : nullptr;
    if constexpr (Variant != BM_SEARCH) assumeLegal = false;

    // 0. A pass.
    if (!KingStep && from == to) {
        --PliesLeft;
        if (d && PliesLeft < PlyStackSlots) d->PerPlyWord[PliesLeft] = 0;
        LastMove = *move;
        WhiteKingChecker = -1;
        return 1;
    }

    // The squares holding a figure, read before the first write to the squares and kept in step with them.
    u64 occupied = OccupiedSquares(Fields);

    // 1. Pawn rules and en passant.
    const u8 moving = Fields[from];
    u8 captured = Fields[to];
    bool enPassant = false;
    if (!KingStep && IsBlackFigure(moving) && FigureType(moving) == FT_PAWN) {
        if constexpr (!IsWithoutHooks(Variant)) {
            if ((moving & 0x20) && SquareFile(from) == SquareFile(to)) return 0;
            if ((Heur & SH_USEBLOCKBLACKPAWNSLEVEL) && d && PliesLeft == (u16)d->BlockBlackPawnsPly) return 0;
        }
        if (SquareFile(from) != SquareFile(to) && captured == EMPTY) {
            enPassant = true;
            captured = WPAWN;
            Fields[to + 8] = EMPTY;
            occupied &= ~(1ull << (to + 8));
            if (Heur & SH_DONTLETFIGUREUNBLOCK) ClearWatchedSquare(*this, to + 8);
        }
    }
    // The last move is put together from the record's bytes: reading the record back whole right after a
    // byte store into it (here, or the caller's when it wrote the record) would wait for that store.
    // The record is kept as one word until it is stored whole.
    const u8 promotionByte = move->Promotion;
    const u32 made = (u32)from | (u32)to << 8 | (u32)promotionByte << 16 | (u32)(enPassant ? 1 : 0) << 24;
    move->SortKey = (u8)(enPassant ? 1 : 0);

    // A king step onto a free square is tested before the board is written: the test reads none of the two
    // squares the step changes and is handed the occupied squares as they will be, so an illegal step (many of
    // the king's steps are) returns before the writes. A capture is tested on the made board.
    const bool kingStepToFree = KingStep && captured == EMPTY;
    if (kingStepToFree && !assumeLegal && IsKingTargetAttackedByWhite(*this, to, (occupied & ~(1ull << from)) | 1ull << to)) return 0;

    // 2. Placing.
    const u8 promotion = KingStep ? 0 : (u8)(promotionByte & FT_TYPE_MASK);
    if (promotion) {
        Fields[to] = (u8)(FC_BLACK | promotion);
        RecordBlackPromotion(move);
        if (d) d->PromotedFigureCaptured = 0;
        // The count of Black's promotions belongs to the search's rules on promoted figures; the verification's
        // make-move (without hooks) counts only the men.
        if constexpr (!IsWithoutHooks(Variant)) {
            if ((PositionFlags & PF_BLACK_PROMOTIONS_MASK) < 3) ++PositionFlags;
        }
    } else {
        Fields[to] = moving;
    }
    Fields[from] = EMPTY;
    occupied = (occupied & ~(1ull << from)) | 1ull << to;

    // 3. Castling: only the corner is tested here; the generator offers it only when legal.
    const bool kingMove = KingStep || moving == BKING;
    const bool castling = !KingStep && kingMove && from == 60 && AbsInt(SquareFile(to) - 4) > 1;
    if (castling) {
        const int corner = SquareFile(to) == 6 ? 63 : 56;
        const int rookTarget = SquareFile(to) == 6 ? 61 : 59;
        const TChessboard* root = CastlingRule::ReferenceBoard(*this);
        if (!root || Fields[corner] != root->Fields[corner] || CastlingRule::LineMovedOnto(Parent, corner, corner)) return 0;
        Fields[rookTarget] = BROOK;
        Fields[corner] = EMPTY;
        occupied = (occupied & ~(1ull << corner)) | 1ull << rookTarget;
        if (Heur & SH_DONTLETFIGUREUNBLOCK)
            for (u8& watched : DontLetFigureUnblock)
                if (watched == corner) {
                    watched = (u8)rookTarget;
                    break;
                }
    }

    // 4. Capture bookkeeping.
    if (captured) {
        UncountWhiteFigure(*this, captured);
        const u8 recorded = (ModeFlags & MF_BLACK_CAPTURES_MASK) >> MF_BLACK_CAPTURES_SHIFT;
        if (recorded < 3) {
            if (d) {
                d->BlackCaptureSlots[recorded].Square = (u8)(enPassant ? to + 8 : to);
                d->BlackCaptureSlots[recorded].Code = captured;
            }
            ModeFlags = (u8)(ModeFlags + (1 << MF_BLACK_CAPTURES_SHIFT));
        }
        if (captured > 0x43) {
            if (!FigureFieldsValid) {
                if (AreWhiteFiguresTrackable(*this)) RebuildWhiteFigureFields();
            } else {
                UntrackCapturedWhiteFigure(*this, captured, to);
            }
            if constexpr (!IsWithoutHooks(Variant)) {
                if ((captured & FT_ROOK) && (move->Promotion & ExceptionMark) && (Heur & SH_SAVEQUEENROOK)) {
                    PositionFlags |=
                        (d && d->SaveQueenRookMode != 0) ? PF_WHITE_QUEEN_TAKEN_BY_EXCEPTION : PF_WHITE_ROOK_TAKEN_BY_EXCEPTION;
                    HeurParams = CoreHook::ComputeHeurParams(*this);
                }
                if (!(NodeFlags & NF_LIGHT_MATERIAL_CANNOT_MATE) && CoreHook::IsLightWhiteMaterialUnableToMate(*this))
                    NodeFlags |= NF_LIGHT_MATERIAL_CANNOT_MATE;
            }
        }
    }

    if (!kingMove) {
        // 5. Legality of a figure move: a pin when Black was not in check, else the king's square.
        if (!assumeLegal) {
            if (BlackKingChecker < 0) {
                if (enPassant && ExposesBlackKing(*this, to + 8, occupied)) return 0;
                if (ExposesBlackKing(*this, from, occupied)) return 0;
            } else if (IsFieldAttackedByWhite(*this, BlackKingFile, BlackKingRank)) {
                return 0;
            }
        }
    } else {
        // 6. King move.
        BlackKingFile = (i8)SquareFile(to);
        BlackKingRank = (i8)SquareRank(to);
        const u8 edge = std::min(EdgeDistance[BlackKingFile], EdgeDistance[BlackKingRank]);
        PositionFlags = (u16)((PositionFlags & ~PF_BLACK_KING_EDGE_MASK) | (edge << PF_BLACK_KING_EDGE_SHIFT));
        if (!assumeLegal && !kingStepToFree && IsKingTargetAttackedByWhite(*this, to, occupied)) return 0;
        if constexpr (!IsWithoutHooks(Variant)) {
            // The key-figure hook's own first test is read here. Past it the hook may play lines on this board,
            // so its squares are read afresh below; the edge exceptions and the draw test read the board only.
            if ((Heur & SH_KEYWHITEFIGURE) && PlyStack) {
                ApplyKeyWhiteFigureHook(move, castling);
                occupied = OccupiedSquares(Fields);
            }
            if (move->Promotion & ExceptionMark) ApplyKingEdgeExceptions();
        }
        if constexpr (Variant == BM_SEARCH) {
            if (IsDrawTestDueAfterBlackKingMove(*this) && TestDrawAfterBlackKingMove() < 0) return -1;
        }
    }

    // 7.-8. Last move, check on the white king, the ply.
    std::memcpy(&LastMove, &made, sizeof made);
    const u8 checking = Fields[castling ? (SquareFile(to) == 6 ? 61 : 59) : to];
    // A king step's own square gives no check: with the king's code known, only the uncovered line is looked at.
    if (KingStep && checking == BKING) WhiteKingChecker = BlackMoveCheck(*this, from, to, BKING, false, occupied);
    else WhiteKingChecker = BlackMoveCheck(*this, from, to, checking, castling, occupied);
    --PliesLeft;
    if (!IsWithoutHooks(Variant) && (Heur & SH_DONTLETFIGUREUNBLOCK)) {
        bool moved = false;
        MoveWatchedSquare(*this, from, to, moved);
        if (moved && (Heur & SH_KEYFIELD)) ApplyKeyFieldRule(from, to);
    }
    BlackKingChecker = -1;

    // 9. Draw tests after a change of material, and the global-register coverage.
    if constexpr (IsWithoutHooks(Variant)) return 1;
    if constexpr (Variant != BM_GUI_VARIANT) {
        // Most moves leave nothing to test: that answer is read here, without the call.
        if (!AreDrawTestsDueAfterBlackMove(*this, captured != EMPTY)) {
            if (LastMove.PromotionType()) UpdateGlobalRegisterCoverage();
        } else if (TestDrawAfterBlackMove(captured != EMPTY, Variant == BM_SEARCH) < 0) {
            return -1;
        }
    }
    // 10. The hook's own first tests are read here: on most boards they end it at once, and the call is left out.
    if (IsSingleQueenMateHookDue(*this, captured != EMPTY)) ApplySingleQueenMateHook(captured != EMPTY);
    // 11.
    if constexpr (Variant == BM_SEARCH) {
        if (d && PliesLeft < PlyStackSlots) d->PerPlyWord[PliesLeft] = 0;
    }
    return 1;
}

i8 TChessboard::MakeBlackMove(TMove* move, bool assumeLegal) { return MakeBlackMoveImpl<BM_SEARCH>(move, assumeLegal); }
i8 TChessboard::MakeBlackMoveForGUI(TMove* move, bool) { return MakeBlackMoveImpl<BM_GUI>(move, false); }
i8 TChessboard::MakeBlackMoveForGUIVariant(TMove* move, bool) { return MakeBlackMoveImpl<BM_GUI_VARIANT>(move, false); }
i8 TChessboard::MakeBlackMoveWithoutHooks(TMove* move) { return MakeBlackMoveImpl<BM_WITHOUT_HOOKS>(move, false); }
