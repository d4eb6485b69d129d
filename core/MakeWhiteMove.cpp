// Making a White move on a copy of the parent position.
//
// The caller copies the parent into its ply-stack slot, points the copy's Parent at it and calls
// a maker on the copy. The five entry points share one body; the variant decides where it stops
// and which refusals that serve only the search it applies.
#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/CastlingRule.h"
#include "core/ChessCoreHooks.h"
#include "core/Chessboard.h"
#include "core/FigureTracking.h"
#include "core/MakeMoveCommon.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"

using namespace MakeMoveCommon;

namespace {

enum : int { WM_SEARCH = 0, WM_CHECKED = 1, WM_GUI = 2, WM_CHECKED_GUI = 3, WM_WITHOUT_HOOKS = 4 };

constexpr bool StopsAfterCheck(int v) { return v == WM_CHECKED || v == WM_CHECKED_GUI || v == WM_WITHOUT_HOOKS; }
constexpr bool IsGuiVariant(int v) { return v == WM_GUI || v == WM_CHECKED_GUI; }
// The move alone: no play mode, special heuristic, material rule or hook of the search is consulted or set.
constexpr bool IsWithoutHooks(int v) { return v == WM_WITHOUT_HOOKS; }

// ExposesWhiteKing on a board without its white king: walk by coordinates.
bool ExposesWhiteKingByWalk(const TChessboard& b, int square)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int f = SquareFile(square), r = SquareRank(square);
    if (!AreOnOneLine(f, r, kf, kr) || (f == kf && r == kr)) return false;
    const bool straight = f == kf || r == kr;
    if (straight ? (b.BlackRooks + b.BlackQueens) == 0 : (b.BlackBishops + b.BlackQueens) == 0) return false;
    const u8 first = FirstFigureFrom(b, kf, kr, Sign(f - kf), Sign(r - kr));
    return straight ? IsBlackLineSlider(first) : IsBlackDiagonalSlider(first);
}

// Walking from the white king through `square` and beyond, the first figure is a black slider of
// the line's kind: moving the figure off `square` (or emptying it) exposes the king. `occupied`: the
// squares holding a figure. Most squares share no line with the king: that answer comes from the direction
// table alone.
inline bool ExposesWhiteKing(const TChessboard& b, int square, u64 occupied)
{
    // Without a black slider (the endings against the bare king) nothing is looked up.
    if (b.BlackBishops + b.BlackRooks + b.BlackQueens == 0) return false;
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if ((unsigned)kf >= 8 || (unsigned)kr >= 8) return ExposesWhiteKingByWalk(b, square);
    const int king = MakeSquare(kf, kr);
    const int direction = RayTables.Direction[king][square];
    if (direction == 255) return false;
    const bool straight = !IsDiagonalDirection(direction);
    if (straight ? (b.BlackRooks + b.BlackQueens) == 0 : (b.BlackBishops + b.BlackQueens) == 0) return false;
    return IsFirstOnRayBlackSlider(b, king, direction, occupied);
}

// IsFieldAttackedByBlack on `target` (king, pawns, knights, then the sliders' rays), with the squares holding
// a figure at hand: the maker keeps them in step with its writes, so the scan need not read them again.
inline bool IsAttackedByBlackAmong(const TChessboard& b, int target, u64 occupied)
{
    using namespace AttackScan;
    const int file = SquareFile(target), rank = SquareRank(target);
    // The black king's part from its neighbour set where it stands on the board, else by the distance.
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if ((unsigned)kf < 8 && (unsigned)kr < 8) {
        const int king = MakeSquare(kf, kr);
        if (((StepTargets.King[king] | 1ull << king) >> target) & 1) return true;
    } else if (kf >= 0 && KingDistance(kf, kr, file, rank) <= 1) {
        return true;
    }
    if (rank <= 5 && b.BlackPawns != 0) {
        if (file >= 1 && IsPawnOf<false>(b.Fields[target + 7])) return true;
        if (file <= 6 && IsPawnOf<false>(b.Fields[target + 9])) return true;
    }
    if (b.BlackKnights != 0) {
        const i8* jumps = KnightJumps.Offsets[target];
        for (int i = 0; i < 8; ++i)
            if (b.Fields[target + jumps[i]] == BKNIGHT) return true;
    }
    const bool diagonals = HasDiagonalSliders<false>(b), lines = HasLineSliders<false>(b);
    return (diagonals || lines) && IsSliderFirstOnRays<false>(b, target, diagonals, lines, occupied);
}

// After a move of a figure other than the king, and no en-passant capture, with White in check: the king is
// still attacked. A single checker is the only black man attacking the king, so the king stays attacked when
// that checker is neither taken nor blocked, when the move opens a black slider's line through the from-square,
// or when the kings stand side by side. A double check, or a board without its white king, takes the full
// attack test.
inline bool LeavesWhiteKingInCheck(const TChessboard& b, int from, int to, u64 occupied)
{
    const int checker = b.WhiteKingChecker;
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    if (checker == DoubleCheck || (unsigned)kf >= 8 || (unsigned)kr >= 8) return b.IsFieldAttackedByBlack(kf, kr);
    const int king = MakeSquare(kf, kr);
    bool attacked;
    if (to == checker) attacked = false;
    else if (RayTables.Direction[checker][king] == 255) attacked = true;
    else attacked = (SquaresBetween(checker, king) & (1ull << to)) == 0;
    if (!attacked) attacked = ExposesWhiteKing(b, from, occupied);
    if (!attacked && b.BlackKingFile >= 0) attacked = KingDistance(b.BlackKingFile, b.BlackKingRank, kf, kr) <= 1;
    return attacked;
}

// Moves the rook of a castling and keeps its tracked square in step.
void MoveCastlingRook(TChessboard& b, int corner, int target, u64& occupied)
{
    b.Fields[corner] = EMPTY;
    b.Fields[target] = WROOK;
    occupied = (occupied & ~(1ull << corner)) | 1ull << target;
    ReplaceTracked(b.WhiteRookFields, corner, target);
}

} // namespace

void TChessboard::RecordWhitePromotion(const TMove* move)
{
    const u8 type = move->PromotionType();
    const int to = move->To;
    --WhitePawns;
    TrackNewWhiteFigure(*this, type, to);
}

void TChessboard::RecordBlackPromotion(const TMove* move)
{
    --BlackPawns;
    switch (move->PromotionType()) {
    case FT_BISHOP: ++BlackBishops; break;
    case FT_ROOK: ++BlackRooks; break;
    case FT_QUEEN: ++BlackQueens; break;
    case FT_KNIGHT: ++BlackKnights; break;
    default: break;
    }
}

// One-colour play modes: White's targets restricted to one square colour, or (mode 3) a black
// bishop walled in by blocked pawns and lifted off the board at the root.
bool TChessboard::PassesWhiteOneColourMode(const TMove& move)
{
    const u8 mode = ModeFlags & MF_ONE_COLOUR_MODE_MASK;
    const int from = move.From, to = move.To;
    if (mode == 1 || mode == 2) {
        if (SquareColour(to) != (mode == 1 ? 1 : 0)) return false;
        return !(Fields[from] == WPAWN && to == from + 16);
    }
    if (mode != 3 || !PlyStack) return true;
    const TSearchStateData& d = PlyStack->SearchState.Data;
    if (d.SeparatedBishopWall.Contains((u8)to) || d.SeparatedBishopArea.Contains((u8)to)) return false;
    if (Parent && Parent->Parent && d.SeparatedBishopWall.Contains(Parent->LastMove.From)) return false;
    const u8 moving = Fields[from];
    if (moving == WKING || moving == WKNIGHT) return true;
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    const int step = 8 * Sign(dr) + Sign(df);
    if (step == 0) return true;
    for (int sq = from + step; sq != to && sq >= 0 && sq < 64; sq += step)
        if (d.SeparatedBishopArea.Contains((u8)sq)) return false;
    return true;
}

template <int Variant>
bool TChessboard::MakeWhiteMoveImpl(TMove* move)
{
    const int from = move->From, to = move->To;

    // 1. One-colour play modes.
    if (!IsWithoutHooks(Variant) && (ModeFlags & MF_ONE_COLOUR_MODE_MASK)) {
        if ((ModeFlags & MF_ONE_COLOUR_MODE_MASK) == 3 && !IsGuiVariant(Variant) && PliesLeft == RootPliesLeft) {
            for (int sq = 0; sq < 64; ++sq)
                if (Fields[sq] == BBISHOP) {
                    Fields[sq] = EMPTY;
                    --BlackBishops;
                    break;
                }
        }
        if (!PassesWhiteOneColourMode(*move)) return false;
    }

    // The squares holding a figure, read before the first write to the squares and kept in step with them.
    u64 occupied = OccupiedSquares(Fields);

    // 2. Placing the figure.
    const u8 moving = Fields[from];
    u8 captured = Fields[to];
    const u8 promotion = move->PromotionType();
    const bool enPassant = moving == WPAWN && captured == EMPTY && SquareFile(to) != SquareFile(from);
    // The last move is put together from the record's bytes: reading the record back whole right after a
    // byte store into it (here, or the caller's when it wrote the record) would wait for that store.
    const TMove made{(u8)from, (u8)to, move->Promotion, (u8)(enPassant ? 1 : 0)};
    move->SortKey = made.SortKey;
    if (promotion) {
        Fields[to] = (u8)(FC_WHITE | promotion);
        RecordWhitePromotion(move);
        if constexpr (!IsWithoutHooks(Variant)) {
            if (promotion == FT_QUEEN) PositionFlags |= PF_WHITE_PROMOTED_TO_QUEEN;
            if (promotion == FT_QUEEN || promotion == FT_ROOK) NodeFlags &= (u16)~NF_LIGHT_MATERIAL_CANNOT_MATE;
            else if ((NodeFlags & NF_LIGHT_MATERIAL_CANNOT_MATE) && !CoreHook::IsLightWhiteMaterialUnableToMate(*this))
                NodeFlags &= (u16)~NF_LIGHT_MATERIAL_CANNOT_MATE;
        }
    } else {
        Fields[to] = moving;
    }
    Fields[from] = EMPTY;
    occupied = (occupied & ~(1ull << from)) | 1ull << to;

    // 3. The moving figure: castling, king safety, tracked squares.
    const bool inCheck = WhiteKingChecker >= 0;
    bool castling = false;
    int rookSquare = -1;
    if (moving == WKING) {
        if (from == 4 && (to == 6 || to == 2)) {
            castling = true;
            const int corner = to == 6 ? 7 : 0;
            const TChessboard* root = CastlingRule::ReferenceBoard(*this);
            if (!root || Fields[corner] != root->Fields[corner] || CastlingRule::LineMovedOnto(Parent, corner, corner)) return false;
            rookSquare = to == 6 ? 5 : 3;
            MoveCastlingRook(*this, corner, rookSquare, occupied);
        }
        if (!IsWithoutHooks(Variant) && (Heur & SH_SINGLEQUEENMATE) && PlyStack &&
            PlyStack->SearchState.Data.BlockingUnitFields.Contains((u8)from))
            return false;
        if (IsAttackedByBlackAmong(*this, to, occupied)) return false;
        WhiteKingFile = (i8)SquareFile(to);
        WhiteKingRank = (i8)SquareRank(to);
    } else {
        switch (FigureType(moving)) {
        case FT_BISHOP: ReplaceTracked(WhiteBishopFields, from, to); break;
        case FT_ROOK: ReplaceTracked(WhiteRookFields, from, to); break;
        case FT_KNIGHT: ReplaceTracked(WhiteKnightFields, from, to); break;
        case FT_QUEEN: WhiteQueenField = (i8)to; break;
        default: break;
        }
        if (enPassant) {
            captured = BPAWN;
            Fields[to - 8] = EMPTY;
            occupied &= ~(1ull << (to - 8));
            if (!inCheck) {
                if (ExposesWhiteKing(*this, to - 8, occupied) || ExposesWhiteKing(*this, from, occupied)) return false;
            } else if (IsFieldAttackedByBlack(WhiteKingFile, WhiteKingRank)) {
                return false;
            }
        } else if (!inCheck) {
            if (ExposesWhiteKing(*this, from, occupied)) return false;
        } else if (LeavesWhiteKingInCheck(*this, from, to, occupied)) {
            return false;
        }
    }

    // 4. Capture bookkeeping and the material tests.
    if (captured) {
        UncountBlackFigure(*this, captured);
        const u8 recorded = (ModeFlags & MF_WHITE_CAPTURES_MASK) >> MF_WHITE_CAPTURES_SHIFT;
        if (recorded < 3) {
            if (PlyStack) {
                PlyStack->SearchState.Data.WhiteCaptureSlots.Squares[recorded] = (u8)(enPassant ? to - 8 : to);
                PlyStack->SearchState.Data.WhiteCaptureSlots.Codes[recorded] = captured;
            }
            ModeFlags = (u8)(ModeFlags + (1 << MF_WHITE_CAPTURES_SHIFT));
        }
        if constexpr (!IsWithoutHooks(Variant)) {
            const u8 promoted = PositionFlags & PF_BLACK_PROMOTIONS_MASK;
            if (FigureType(captured) != FT_PAWN && (promoted == 1 || promoted == 2) && Parent &&
                CoreHook::IsFigureFromBlackPawn(*Parent, to))
                PositionFlags = (u16)(PositionFlags - 1);
            if (!IsWhiteCaptureMaterialAcceptable(to, !IsGuiVariant(Variant), moving == WPAWN)) return false;
        }
    }

    // 5. Last move and check state.
    LastMove = made;
    BlackKingChecker = -1;
    const int checkSquare = castling ? rookSquare : to;
    if (!castling && moving == WKING) {
        // A plain king step gives no direct check.
    } else if (GivesWhiteDirectCheck(*this, checkSquare, occupied)) {
        BlackKingChecker = (i8)checkSquare;
    }
    bool skipFromTest = false;
    if (enPassant && BlackKingChecker < 0) skipFromTest = AddWhiteEnPassantLineCheck(*this, to - 8, to);
    if (!skipFromTest) AddWhiteDiscoveredCheck(*this, from, checkSquare, Fields[checkSquare], occupied);

    if constexpr (StopsAfterCheck(Variant)) {
        WhiteKingChecker = -1;
        --PliesLeft;
        return true;
    }

    // 6.-9. The ply, the hooks of captures and promotions, the fresh-board mark.
    --PliesLeft;
    if (captured && !ApplyWhiteCaptureHooks(captured, Variant == WM_SEARCH)) return false;
    if (!(move->Promotion & KeepMark)) PositionFlags &= (u16)~PF_FRESH_BOARD;
    if (promotion) ApplyWhitePromotionHooks(promotion);

    // 10.
    if (PlyStack && PliesLeft < PlyStackSlots) PlyStack->SearchState.Data.PerPlyWord[PliesLeft] = 0;
    WhiteKingChecker = -1;
    return true;
}

bool TChessboard::MakeWhiteMove(TMove* move) { return MakeWhiteMoveImpl<WM_SEARCH>(move); }
bool TChessboard::MakeWhiteMoveChecked(TMove* move) { return MakeWhiteMoveImpl<WM_CHECKED>(move); }
bool TChessboard::MakeWhiteMoveForGUI(TMove* move) { return MakeWhiteMoveImpl<WM_GUI>(move); }
bool TChessboard::MakeWhiteMoveCheckedForGUI(TMove* move) { return MakeWhiteMoveImpl<WM_CHECKED_GUI>(move); }
bool TChessboard::MakeWhiteMoveWithoutHooks(TMove* move) { return MakeWhiteMoveImpl<WM_WITHOUT_HOOKS>(move); }
