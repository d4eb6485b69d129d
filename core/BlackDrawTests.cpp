// Endings in which White can no longer force mate, tested right after a Black move: the answer
// -1 lets the search drop the line at once.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/Chessboard.h"
#include "core/MakeMoveCommon.h"
#include "core/PlyStack.h"

using namespace MakeMoveCommon;

namespace {

int BlackMenNextToKing(const TChessboard& b)
{
    int count = 0;
    for (int x = b.BlackKingFile - 1; x <= b.BlackKingFile + 1; ++x)
        for (int y = b.BlackKingRank - 1; y <= b.BlackKingRank + 1; ++y)
            if (IsOnBoard(x, y) && (x != b.BlackKingFile || y != b.BlackKingRank) && IsBlackFigure(b.Fields[MakeSquare(x, y)]))
                ++count;
    return count;
}

} // namespace

// After a Black king move: king and pawn (with or without a wrong bishop) against the bare king.
i8 TChessboard::TestDrawAfterBlackKingMove()
{
    if (!IsDrawTestDueAfterBlackKingMove(*this)) return 1;
    if (WhiteBishops == 0) return CoreHook::IsKingAndPawnVersusKingDraw(*this) ? -1 : 1;
    if (WhiteBishops == 1) return CoreHook::IsWrongBishopRookPawnDraw(*this) ? -1 : 1;
    return 1;
}

// The mate probe of the light-material test: a mate in two on a copy with three plies left.
bool TChessboard::IsWhiteMateInTwoProbeSuccessful()
{
    // Without a ply stack there is no room to play the probe out; an unplayed probe proves nothing,
    // so the line is kept.
    if (!PlyStack) return true;
    if (PliesLeft == 3) return CoreHook::HasWhiteMateInTwo(*this);
    // Where the slot of its own ply is the board itself (the ply stack's second block in use) the copy is one
    // of its own: made there, it would overwrite the board it is made from.
    TChessboard local;
    TChessboard* copy = PlyStack->ChildSlot(PliesLeft);
    if (copy == this) copy = &local;
    *copy = *this;
    copy->Parent = Parent;
    copy->PliesLeft = 3;
    return CoreHook::HasWhiteMateInTwo(*copy);
}

// Light White material: two knights, king and pawns, one bishop or one knight.
i8 TChessboard::TestLightWhiteMaterial(bool blackCaptured)
{
    if (PliesLeft <= 2 || WhiteQueens + WhiteRooks != 0 || WhiteKnights + WhiteBishops > 2) return 1;
    const bool onEdge = BlackKingEdgeDistance() == 0;
    if (WhiteKnights == 2) {
        if (WhitePawns > 0) return 1;
        if (BlackPawns > 0) {
            PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
            return 1;
        }
        if (BlackQueens + BlackRooks + BlackBishops + BlackKnights == 0) {
            // Two knights cannot force mate against a bare king in general, but a king already
            // hemmed in can walk into a mate (Ka7-a6 against Kb4 Nb7 Nc8, mate in one) or be
            // driven into one by a check; such short mates must not be cut off as draws.
            if (onEdge) {
                const TChessboard* beforeWhite = Parent ? Parent->Parent : nullptr;
                const bool whiteCaptured = beforeWhite && beforeWhite->Fields[Parent->LastMove.To] != EMPTY;
                if (blackCaptured || whiteCaptured) {
                    PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
                    return 1;
                }
            }
            if (!IsWhiteMateInTwoProbeSuccessful()) return -1;
            PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
            return 1;
        }
        if (BlackBishops + BlackKnights == 0) {
            // Queens and rooks only: the mate must come within two moves, for a lone queen as for rooks. Even
            // off the edge: two black men beside their king can wall it in (Kd2 Qd1 Qe1 against Kb2 Ne5 Nf4:
            // Nc4#), so an off-edge king is not cut at once; and a lone queen cut unless White mates in one
            // would cut the line where a check drives the king beside its queen and the knights mate next
            // move. A cut line reads as "White cannot mate", so it must never cut a mate the position has.
            if (!IsWhiteMateInTwoProbeSuccessful()) return -1;
        }
        PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
        return 1;
    }
    if (WhiteKnights + WhiteBishops == 0) {
        if (WhitePawns == 0) return -1;
        return CoreHook::AreWhitePawnsTooSlowToPromote(*this) ? -1 : 1;
    }
    // Bishop and knight, or two bishops, are mating material: nothing to test.
    if (WhiteKnights + WhiteBishops != 1 || WhitePawns > 0) return 1;
    PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
    if (WhiteBishops == 1) {
        const int near = BlackMenNextToKing(*this);
        if (near == 0) return -1;
        const bool corner = IsCornerSquare(BlackKingFile, BlackKingRank);
        const int king = BlackKingSquare();
        if (near == 1 && !corner && king != 62 && king != 57) return -1;
        return 1;
    }
    // One knight.
    if (!(onEdge && (BlackKingFile == 0 || BlackKingFile == 7) && HasBlackPawnOnFile(BlackKingFile))) {
        const int blackMen = BlackQueens + BlackRooks + BlackBishops + BlackKnights + BlackPawns;
        if (blackMen == 0) return -1;
        // A knight mates a king walled in by its single man (Ka8 Bb8 against Ka6 Nd5: Nb6#); such
        // an immediate mate must not be cut off as a draw.
        if (blackMen == 1) return HasWhiteMateInOne() ? 1 : -1;
    }
    if (BlackPawns == 0) {
        int score = BlackMenNextToKing(*this);
        if (IsCornerSquare(BlackKingFile, BlackKingRank)) score += 2;
        if (onEdge) score += 3;
        const int distance = KingDistance(WhiteKingFile, WhiteKingRank, BlackKingFile, BlackKingRank);
        if (score < 4 || (distance > 2 && score < 5)) return -1;
    }
    return 1;
}

// Wrong bishop with rook pawns: the black king in front of the pawns holds the draw.
i8 TChessboard::TestWrongBishopWithEdgePawns()
{
    auto highestPawn = [&]() {
        for (int sq = 55; sq >= 8; --sq)
            if (Fields[sq] == WPAWN) return sq;
        return -1;
    };
    auto drawTest = [&](int pawn) -> i8 {
        if (pawn < 0) return 1;
        if (BlackKingRank >= 6 && AbsInt(BlackKingFile - SquareFile(pawn)) <= 1 && BlackMenNextToKing(*this) == 0 &&
            !CanWhitePawnCapture(*this))
            return -1;
        return 1;
    };
    if (!(PositionFlags & PF_WRONG_BISHOP_ENDING)) {
        if (!(WhiteBishops == 1 && WhiteKnights + WhiteRooks + WhiteQueens == 0 && WhitePawns > 0 && AreAllWhitePawnsOnOneEdgeFile()))
            return 1;
        // The bishop is the first of the tracked bishop squares. Without the tracking those squares may be
        // stale (a bishop read on a square it has left), so the board is searched for it then.
        const i8 tracked = WhiteBishopFields[0];
        int bishop = FigureFieldsValid && tracked >= 0 && tracked < 64 && Fields[tracked] == WBISHOP ? tracked : -1;
        int lowest = -1;
        for (int sq = 0; sq < 64; ++sq) {
            if (Fields[sq] == WBISHOP && bishop < 0) bishop = sq;
            if (Fields[sq] == WPAWN && lowest < 0) lowest = sq;
        }
        if (bishop < 0 || lowest < 0) return 1;
        const bool even = (SquareFile(bishop) + SquareRank(bishop)) % 2 == 0;
        const bool wrong = (SquareFile(lowest) == 0 && even) || (SquareFile(lowest) == 7 && !even);
        if (!wrong) return 1;
        PositionFlags |= PF_WRONG_BISHOP_ENDING;
        return drawTest(highestPawn());
    }
    // The ending stays a wrong-bishop ending only while the bishop is White's only officer: a
    // promotion that keeps a pawn behind (a8=Q with a2 left) must not leave the draw test armed.
    if (WhitePawns > 0 && WhiteBishops == 1 && WhiteKnights + WhiteRooks + WhiteQueens == 0)
        return drawTest(highestPawn());
    PositionFlags &= (u16)~PF_WRONG_BISHOP_ENDING;
    return 1;
}

// Steps 2 and 3 with the coverage step, selected by what changed. `full`: the engine's maker
// (the user-interface maker runs only the wrong-bishop test).
i8 TChessboard::TestDrawAfterBlackMove(bool blackCaptured, bool full)
{
    if (!AreDrawTestsDueAfterBlackMove(*this, blackCaptured)) {
        if (LastMove.PromotionType()) UpdateGlobalRegisterCoverage();
        return 1;
    }
    if (full && TestLightWhiteMaterial(blackCaptured) < 0) return -1;
    if (TestWrongBishopWithEdgePawns() < 0) return -1;
    UpdateGlobalRegisterCoverage();
    return 1;
}
