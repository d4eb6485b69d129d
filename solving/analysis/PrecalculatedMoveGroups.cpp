#include "solving/analysis/PrecalculatedMoveGroups.h"

#include <algorithm>
#include <cstdlib>

#include "core/BoardQueries.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/shortsearches/MateInTwo.h"
#include "solving/analysis/GuiMateChecks.h"

namespace {

constexpr i32 kNoData = 65535;

u8 GenerateMovesOfSideToMove(const TChessboard& b, TMove* out)
{
    const bool white = b.IsWhiteToMove();
    if (white && b.WhiteKingChecker >= 0) return b.GenerateWhiteCheckEvasions(out);
    if (!white && b.BlackKingChecker >= 0) return b.GenerateBlackCheckEvasions(out);
    u8 n = 0;
    for (int field = 0; field < 64; ++field) {
        if (white && IsWhiteFigure(b.Fields[field])) n = (u8)(n + b.GenerateWhiteFigureMoves(field, out + n));
        if (!white && IsBlackFigure(b.Fields[field])) n = (u8)(n + GenerateBlackFigureMoves(b, field, out + n));
    }
    return n;
}

bool IsCaptureOn(const TChessboard& before, const TMove& move)
{
    const u8 figure = before.Fields[move.From];
    return before.Fields[move.To] != 0 || (FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To));
}

// The figure is the one on the target square after the move (the core's move text names a promotion by its
// promotion letter alone); a capture is a target occupied before the move or a pawn changing file.
std::string MoveText(const TChessboard& before, const TChessboard& after, const TMove& move)
{
    char text[16] = {};
    Move2String(move, text, after.Fields[move.To], IsCaptureOn(before, move));
    return text;
}

bool IsKingCastling(const TChessboard& b, const TMove& m)
{
    return FigureType(b.Fields[m.From]) == FT_KING && std::abs(SquareFile(m.From) - SquareFile(m.To)) == 2;
}

TChessboard& MakeChildSlot(const TChessboard& parent)
{
    TChessboard& child = *parent.PlyStack->ChildSlot(parent.PliesLeft);
    child = parent;
    child.Parent = const_cast<TChessboard*>(&parent);
    return child;
}

// The position with colours swapped and ranks mirrored, the same side to move. Its line is cut off (no
// parent, no last move): the caller has checked that the original has no castling or en-passant rights.
TChessboard SwappedBoard(const TChessboard& original)
{
    TChessboard swapped = original;
    swapped.MirrorAndSwapColours();
    swapped.Parent = nullptr;
    swapped.LastMove = TMove{0, 0, 0, 0};
    swapped.RecomputeFromSquares(false);
    swapped.PliesLeft = (u16)(original.PliesLeft + 1);
    return swapped;
}

int BlackFigureCount(const TChessboard& c) { return c.BlackQueens + c.BlackRooks + c.BlackBishops + c.BlackKnights; }

// The edge-mode bits of the position: the black king's edge distance kept in PositionFlags (0x18), set while
// the king stands off the edge. The rules read them as the move makers and the node tests do: a king off the
// edge is no mating target for two knights or a lone knight. (The edge heuristics in Heur are the search's,
// not the position's: the board shown has none, and a rule read from them would treat every king as one
// standing on the edge.)
bool HasEdgeModeBits(const TChessboard& c) { return (c.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0; }

// The lone-material mark: White is left with minor figures only and the rules let the move go on.
void MarkLoneMaterial(TChessboard& c) { c.NodeFlags |= NF_BLACK_KING_ALONE; }

bool IsCornerSquare(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

int BlackFiguresAroundBlackKing(const TChessboard& c)
{
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = c.BlackKingFile + df, r = c.BlackKingRank + dr;
            if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) {
                const u8 code = c.Fields[MakeSquare(f, r)];
                if (IsBlackFigure(code) && FigureType(code) != FT_PAWN && FigureType(code) != FT_KING) ++count;
            }
        }
    return count;
}

bool WhiteMatesInTwoWithin(TChessboard& c)
{
    if (c.PliesLeft <= 1) return c.HasWhiteMateInOne();
    if (c.PliesLeft <= 3) return HasWhiteMateInTwo(c);
    TChessboard copy = c;
    copy.PliesLeft = 3;
    return HasWhiteMateInTwo(copy);
}

bool LastMoveOfDisplayedCaptured(const TChessboard& displayed)
{
    return displayed.Parent && IsCaptureOn(*displayed.Parent, displayed.LastMove);
}

// Two white knights alone: whether White may still mate after Black's move.
bool TwoKnightsMayMate(TChessboard& c, const TChessboard& displayed, bool bCaptured)
{
    if (c.WhitePawns) return true;
    if (c.BlackPawns) {
        MarkLoneMaterial(c);
        return true;
    }
    const int figures = BlackFigureCount(c);
    const bool edge = HasEdgeModeBits(c);
    // A rule that lets the move go on marks the position.
    const auto goOn = [&c](bool bMayMate) {
        if (bMayMate) MarkLoneMaterial(c);
        return bMayMate;
    };
    if (figures == 0) {
        if (edge) return false;
        return goOn(bCaptured || LastMoveOfDisplayedCaptured(displayed));
    }
    if (figures == 1 && c.BlackQueens == 1) return !edge && goOn(c.HasWhiteMateInOne());
    if (c.BlackBishops || c.BlackKnights) return goOn(true);
    if (edge) return false;
    if (c.BlackRooks == 0) return goOn(c.HasWhiteMateInOne());
    return goOn(WhiteMatesInTwoWithin(c));
}

bool LoneBishopMayMate(TChessboard& c)
{
    MarkLoneMaterial(c);
    const int around = BlackFiguresAroundBlackKing(c);
    if (around == 0) return false;
    if (IsCornerSquare(c.BlackKingFile, c.BlackKingRank) || around >= 2) return true;
    return c.BlackKingRank == 7 && (c.BlackKingFile == 6 || c.BlackKingFile == 1);
}

bool LoneKnightMayMate(TChessboard& c)
{
    MarkLoneMaterial(c);
    const int file = c.BlackKingFile;
    if (file == 0 || file == 7)
        for (int rank = 1; rank <= 6; ++rank)
            if (c.Fields[MakeSquare(file, rank)] == (FC_BLACK | FT_PAWN)) return true;
    if (BlackFigureCount(c) + c.BlackPawns <= 1) return false;
    if (c.BlackPawns) return true;
    int score = BlackFiguresAroundBlackKing(c);
    if (IsCornerSquare(c.BlackKingFile, c.BlackKingRank)) score += 2;
    if (!HasEdgeModeBits(c)) score += 3;
    const int distance = std::max(std::abs(c.WhiteKingFile - c.BlackKingFile), std::abs(c.WhiteKingRank - c.BlackKingRank));
    return score >= (distance > 2 ? 5 : 4);
}

// White without queen and rook after Black's move: false when the material rules say White cannot mate.
bool ThinWhiteMaterialMayMate(TChessboard& c, const TChessboard& displayed, bool bCaptured)
{
    const int minors = c.WhiteKnights + c.WhiteBishops;
    if (minors > 2) return true;
    if (c.WhiteKnights == 2) return TwoKnightsMayMate(c, displayed, bCaptured);
    if (minors == 0) return c.WhitePawns > 0;
    if ((minors == 1 && c.WhitePawns) || (minors == 2 && c.WhiteKnights <= 1)) return true;
    return c.WhiteBishops == 1 ? LoneBishopMayMate(c) : LoneKnightMayMate(c);
}

void AddMove(TMoveResultGroups& groups, u16 key, const TChessboard& before, const TChessboard& after, const TMove& move)
{
    groups[key].emplace_back(move, MoveText(before, after, move));
}

void SortGroups(TMoveResultGroups& groups)
{
    const auto order = [](const std::pair<TMove, std::string>& a, const std::pair<TMove, std::string>& b) {
        if (a.first.From != b.first.From) return a.first.From < b.first.From;
        if (a.first.To != b.first.To) return a.first.To < b.first.To;
        return (a.first.Promotion & 31) < (b.first.Promotion & 31);
    };
    for (auto& entry : groups) std::sort(entry.second.begin(), entry.second.end(), order);
}

// After a White move that left Black no way to be mated: Black's own mate on the swapped board (plies,
// negative), 0 when none; clears the flag when the check cannot be completed.
i32 BlackMateAfterWhiteMove(const TChessboard& p, u8& flag)
{
    // The swapped sub-register is fetched whatever rights the position has; only its look-up needs none.
    TChessboard swapped = SwappedBoard(p);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterialForBoard(swapped);
    if (!sub) {
        if (ScantMaterialMateTest(swapped) != 0) flag = 0;
        return 0;
    }
    ReleaseGlobalSubregister(sub);
    if (!HasNoCastlingOrEnPassantRights(p)) {
        flag = 0;
        return 0;
    }
    const i32 w = LookUpPrecalculatedMateLength(swapped);
    if (w == kNoData) {
        flag = 0;
        return 0;
    }
    return w > 0 ? -w : 0;
}

u16 ClassifyWhiteMove(const TChessboard& board, const TChessboard& p, u8& flag)
{
    TMove replies[MaxMovesPerPosition];
    const u8 count = GenerateMovesOfSideToMove(p, replies);
    i32 d = 1;
    bool anyLegal = false, undetermined = false;
    for (int i = 0; i < count && d != 0 && !undetermined; ++i) {
        TChessboard& q = MakeChildSlot(p);
        TMove reply = replies[i];
        const i8 made = q.MakeBlackMoveForGUI(&reply);
        if (made == 0) continue;
        anyLegal = true;
        if (made < 0) {
            d = 0;
            continue;
        }
        if (!HasNoCastlingOrEnPassantRights(q)) {
            undetermined = true;
            continue;
        }
        i32 v = LookUpPrecalculatedMateLength(q);
        if (v == kNoData) {
            if (q.HasWhiteMateInOne()) v = 1;
            else if (ScantMaterialMateTest(q) != 0) {
                undetermined = true;
                continue;
            } else v = 0;
        }
        d = v == 0 ? 0 : std::max(d, v);
    }
    (void)board;
    if (!anyLegal) return p.BlackKingChecker >= 0 ? 1 : kGroupNoMate;
    if (undetermined) return kGroupUndetermined;
    if (d == 0) d = BlackMateAfterWhiteMove(p, flag);
    if (d < 0) return (u16)(d / 2 - 1);
    if (d == 0) return kGroupNoMate;
    return (u16)(d / 2 + 2);
}

// After a Black move that left White no mate: Black's own mate on the swapped board, in plies counted from
// the swapped board's side (e), or -1 when the check cannot be completed.
i32 BlackMateAfterBlackMove(const TChessboard& c)
{
    TChessboard swapped = SwappedBoard(c);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterialForBoard(swapped);
    if (!sub) return -1;
    ReleaseGlobalSubregister(sub);
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateMovesOfSideToMove(swapped, moves);
    i32 e = 1;
    // The check goes on with castling or en-passant rights, but it cannot be complete then: the swapped board
    // has no last move (no en-passant capture) and its castling moves are left out, so some of its moves are
    // missing from the list, and a mate found without them is not Black's best.
    bool anyLegal = false, complete = HasNoCastlingOrEnPassantRights(c);
    for (int i = 0; i < count && e != 0; ++i) {
        if (IsKingCastling(swapped, moves[i])) continue;
        TChessboard after = swapped;
        after.Parent = &swapped;
        TMove move = moves[i];
        const i8 made = after.MakeBlackMoveForGUI(&move);
        if (made == 0) continue;
        anyLegal = true;
        if (made < 0) {
            e = 0;
            continue;
        }
        const i32 w = HasNoCastlingOrEnPassantRights(after) ? LookUpPrecalculatedMateLength(after) : kNoData;
        if (w == kNoData) complete = false;
        else if (w == 0) e = 0;
        else e = std::max(e, w + 1);
    }
    if (!anyLegal) return swapped.BlackKingChecker >= 0 ? 1 : 0;
    return complete ? e : -1;
}

u16 ClassifyBlackMove(const TChessboard& board, const TMove& move, u8& flag, TChessboard& after)
{
    TChessboard& c = MakeChildSlot(board);
    const bool bCaptured = IsCaptureOn(board, move);
    TMove made = move;
    const i8 result = c.MakeBlackMoveForGUI(&made);
    if (result == 0) return 0;
    after = c;
    bool noMate = result < 0, undetermined = false;
    i32 v = 0;
    if (!noMate && c.WhiteQueens == 0 && c.WhiteRooks == 0 && !ThinWhiteMaterialMayMate(c, board, bCaptured))
        noMate = true;
    else if (!noMate) {
        if (!HasNoCastlingOrEnPassantRights(c)) undetermined = true;
        else {
            v = LookUpPrecalculatedMateLength(c);
            if (v == kNoData) {
                if (c.HasWhiteMateInOne()) v = 1;
                else undetermined = true;
            } else if (v == 0) noMate = true;
        }
    }
    if (!noMate) return undetermined ? kGroupUndetermined : (u16)(v / 2 + 1);
    if (result < 0) {
        flag = 0;
        return kGroupNoMate;
    }
    const TChessboard position = c;
    const i32 e = BlackMateAfterBlackMove(position);
    if (e < 0) {
        flag = 0;
        return kGroupNoMate;
    }
    return e == 0 ? kGroupNoMate : (u16)~(u16)(e / 2);
}

}  // namespace

i32 LookUpPrecalculatedMateLength(const TChessboard& board)
{
    TGlobalSubregister* sub = GetOrLoadSubregisterUnfiltered(board);
    if (!sub) return kNoData;
    const u16 plies = TGlobalRegister::IsMateByIndex(sub, board);
    ReleaseGlobalSubregister(sub);
    return plies;
}

u8 ClassifyMovesByPrecalculatedData(const TChessboard& board, TGlobalSubregister* subregister, TMoveResultGroups& groups)
{
    groups.clear();
    if (board.PliesLeft < 2 || !board.PlyStack) return 0;
    // The caller's hold keeps the type's data loaded for the many look-ups below.
    TGlobalSubregister* own = nullptr;
    if (!subregister && HasNoCastlingOrEnPassantRights(board)) own = GetOrLoadSubregisterByMaterial(board);
    u8 flag = 1;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateMovesOfSideToMove(board, moves);
    for (int i = 0; i < count; ++i) {
        if (board.IsWhiteToMove()) {
            TChessboard& p = MakeChildSlot(board);
            TMove move = moves[i];
            if (!p.MakeWhiteMoveForGUI(&move)) continue;
            const TChessboard position = p;
            AddMove(groups, ClassifyWhiteMove(board, position, flag), board, position, moves[i]);
        } else {
            TChessboard after{};
            const u16 key = ClassifyBlackMove(board, moves[i], flag, after);
            if (key) AddMove(groups, key, board, after, moves[i]);
        }
    }
    if (own) ReleaseGlobalSubregister(own);
    SortGroups(groups);
    return flag;
}
