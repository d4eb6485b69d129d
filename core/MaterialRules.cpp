// The material tests and heuristic hooks of a White capture or promotion, and the small material
// predicates the thin-material rules read.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/Chessboard.h"
#include "core/MakeMoveCommon.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"

using namespace MakeMoveCommon;

namespace {

// The square of White's (first) bishop: the tracked square while it can be trusted, else a scan.
int FirstWhiteBishopSquare(const TChessboard& b)
{
    if (b.FigureFieldsValid && b.WhiteBishops >= 1 && b.WhiteBishopFields[0] >= 0 && b.WhiteBishopFields[0] < 64 &&
        b.Fields[b.WhiteBishopFields[0]] == WBISHOP)
        return b.WhiteBishopFields[0];
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == WBISHOP) return sq;
    return -1;
}

int LowestWhitePawnSquare(const TChessboard& b)
{
    for (int sq = 8; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN) return sq;
    return -1;
}

// Promotion square of a file: a8 is light, h8 dark; the colour follows the file.
int PromotionSquareColour(int file) { return SquareColour(MakeSquare(file, 7)); }

bool IsBlackKingInCorner(const TChessboard& b) { return IsCornerSquare(b.BlackKingFile, b.BlackKingRank); }

void RecomputeHeurParams(TChessboard& b) { b.HeurParams = CoreHook::ComputeHeurParams(b); }

} // namespace

bool TChessboard::AreAllWhitePawnsOnOneEdgeFile() const
{
    if (WhitePawns == 0) return true;
    int file = -1;
    for (int sq = 8; sq < 56; ++sq) {
        if (Fields[sq] != WPAWN) continue;
        if (file < 0) file = SquareFile(sq);
        else if (SquareFile(sq) != file) return false;
    }
    return file == 0 || file == 7;
}

bool TChessboard::HasBlackPawnOnFile(int file) const
{
    if (BlackPawns == 0) return false;
    for (int rank = 1; rank <= 6; ++rank)
        if (IsBlackFigure(Fields[MakeSquare(file, rank)]) && FigureType(Fields[MakeSquare(file, rank)]) == FT_PAWN) return true;
    return false;
}

u8 TChessboard::AreWhiteBishopsOfDifferentColours() const
{
    if (WhiteBishops < 2) return 1;
    int first = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (Fields[sq] != WBISHOP) continue;
        if (first < 0) first = sq;
        else return SquareColour(first) != SquareColour(sq) ? 1 : 0;
    }
    return 1;
}

u8 TChessboard::CountBlackPawnsNearBlackKing() const
{
    if (BlackPawns == 0) return 0;
    // The plain pawn code only (a pawn byte with the blocked mark is not counted).
    u8 count = 0;
    for (int x = BlackKingFile - 2; x <= BlackKingFile + 2; ++x)
        for (int y = BlackKingRank - 2; y <= BlackKingRank + 2; ++y)
            if (IsOnBoard(x, y) && Fields[MakeSquare(x, y)] == BPAWN) ++count;
    return count;
}

// Step A: after a capture, before the check state. False refuses the move.
bool TChessboard::IsWhiteCaptureMaterialAcceptable(int to, bool refuseBareKing, bool capturingPawn)
{
    if (BlackOfficers(*this) + BlackPawns == 0) {
        if (refuseBareKing && WhitePawns + WhiteKnights + WhiteRooks + WhiteQueens == 0) {
            // Bishops of one colour cannot mate a bare king; bishops of both colours can. Every
            // bishop is looked at: after promotions the first two may share a colour while a third
            // one differs, and that force still mates.
            bool light = false, dark = false;
            for (int sq = 0; sq < 64; ++sq)
                if (Fields[sq] == WBISHOP) (SquareColour(sq) ? light : dark) = true;
            if (!(light && dark)) return false;
        }
        NodeFlags |= NF_BLACK_KING_ALONE;
    }
    const bool oneBishopOnly = WhiteBishops == 1 && WhiteKnights + WhiteRooks + WhiteQueens == 0;
    if (capturingPawn) {
        const int file = SquareFile(to);
        const bool edgeFile = file == 0 || file == 7;
        if (PositionFlags & PF_WRONG_BISHOP_ENDING) {
            if (!edgeFile) PositionFlags &= (u16)~PF_WRONG_BISHOP_ENDING;
        } else if (oneBishopOnly && edgeFile) {
            const int bishop = FirstWhiteBishopSquare(*this);
            if (bishop >= 0 && SquareColour(bishop) != PromotionSquareColour(file) && AreAllWhitePawnsOnOneEdgeFile())
                PositionFlags |= PF_WRONG_BISHOP_ENDING;
        }
    } else if (oneBishopOnly && WhitePawns > 0) {
        const int bishop = FirstWhiteBishopSquare(*this);
        const int pawn = LowestWhitePawnSquare(*this);
        if (bishop >= 0 && pawn >= 0 && SquareColour(bishop) != PromotionSquareColour(SquareFile(pawn)) &&
            AreAllWhitePawnsOnOneEdgeFile())
            PositionFlags |= PF_WRONG_BISHOP_ENDING;
    }
    return true;
}

// Steps B to E: after a capture, with the check state computed and PliesLeft lowered.
bool TChessboard::ApplyWhiteCaptureHooks(u8 captured, bool knightsOnlyRefusals)
{
    const int capturedSquare = LastMove.SortKey ? LastMove.To - 8 : LastMove.To;
    // B. A watched square that lost its figure; a key square whose guard was taken.
    if (Heur & SH_DONTLETFIGUREUNBLOCK) {
        for (u8& watched : DontLetFigureUnblock) {
            if (watched != capturedSquare) continue;
            watched = 255;
            if ((Heur & SH_KEYFIELD) && PlyStack && (captured & FT_ROOK)) {
                const int key = PlyStack->SearchState.Data.KeyField;
                if (key >= 0 && KingDistance(key, LastMove.To) == 1) {
                    Heur &= ~SH_KEYFIELD;
                    PositionFlags &= (u16)~PF_KEYFIELD_CLEARED;
                    RecomputeHeurParams(*this);
                }
            }
            break;
        }
    }
    // C.
    UpdateGlobalRegisterCoverage();
    // D. Knights alone mate only in a few patterns; keep only captures that are (nearly) mate.
    if (knightsOnlyRefusals && PliesLeft >= 2 && WhitePawns + BlackPawns == 0 && WhiteQueens + WhiteRooks + WhiteBishops == 0 &&
        WhiteKnights <= 2) {
        const int k = BlackOfficers(*this);
        const bool check = BlackKingChecker >= 0;
        if (k == 0) {
            if (!(WhiteKnights == 2 && BlackKingEdgeDistance() == 0 && check &&
                  !BlackKingHasFlightSquare(*this, BlackKingFile, BlackKingRank)))
                return false;
        } else if (BlackQueens == k) {
            if (!(IsBlackKingInCorner(*this) && check) && !(check && IsCheckerSafeFromCapture(BlackKingChecker))) return false;
        } else if (BlackRooks + BlackQueens == k) {
            const bool cornered = IsBlackKingInCorner(*this) && !BlackKingHasFlightSquare(*this, BlackKingFile, BlackKingRank);
            if (!cornered && !(check && IsCheckerSafeFromCapture(BlackKingChecker))) return false;
        }
    }
    // E. Relax the edge heuristics once Black's officers are gone.
    const TSearchStateData* d = PlyStack ? &PlyStack->SearchState.Data : nullptr;
    if (!d || !d->EdgeRelaxEnabled || FigureType(captured) == FT_PAWN) return true;
    if (!(Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))) {
        if ((Heur & SH_CAPTUREKNIGHT) && FigureType(captured) == FT_KNIGHT) {
            Heur &= ~(SH_KEEPKINGWITHINEXTEDGE | SH_CAPTUREKNIGHT);
            RecomputeHeurParams(*this);
        }
        return true;
    }
    const int k = BlackOfficers(*this);
    const bool considered = PliesLeft > 9 && !((Heur & SH_KEEPKINGONTHEEDGE) && d->KeepKingOnTheEdgeStrict) &&
                            WhiteQueens + WhiteRooks > 0 &&
                            (k == 0 || (k == 1 && BlackBishops + BlackKnights == 1 && WhiteQueens > 0)) && d->EdgeRelaxStepOne;
    if (!considered) return true;
    bool apply = !(Heur & SH_ASSERTBLACKKINGSURROUNDED) &&
                 (WhiteQueens > 0 || (BlackPawns < 5 && CountBlackPawnsNearBlackKing() < 3));
    if (!apply && d->EdgeRelaxStepTwo)
        apply = WhiteOfficers(*this) > 1 ||
                (WhiteQueens > 0 && KingDistance(WhiteKingFile, WhiteKingRank, BlackKingFile, BlackKingRank) <= 3);
    if (!apply || IsWhiteQueenOrRookEnPrise(*this, 255)) return true;
    for (int sq = 0; sq < 64; ++sq) {
        if (IsBlackFigure(Fields[sq]) && FigureType(Fields[sq]) == FT_PAWN) {
            if (sq >= 8 && sq <= 15) return true;
            break;
        }
    }
    if (Heur & SH_ASSERTBLACKKINGSURROUNDED) {
        Heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
    } else {
        Heur &= ~SH_KEEPKINGONTHEEDGE;
        Heur |= SH_KEEPKINGWITHINEXTEDGE;
    }
    if (WhiteRooks + WhiteQueens == 1) Heur |= SH_SAVEQUEENROOK;
    RecomputeHeurParams(*this);
    return true;
}

// The checker stands away from the black king or is protected, and no other black figure takes it.
bool TChessboard::IsCheckerSafeFromCapture(int checker) const
{
    if (BlackKingHasFlightSquare(*this, BlackKingFile, BlackKingRank)) return false;
    if (checker == DoubleCheck) return true;
    if (checker < 0 || checker >= 64) return false;
    const int cf = SquareFile(checker), cr = SquareRank(checker);
    const bool awayOrProtected =
        KingDistance(cf, cr, BlackKingFile, BlackKingRank) > 1 || IsFieldAttackedByWhite(*this, cf, cr);
    u8 attacker;
    return awayOrProtected && !FindBlackAttackerOfFieldExceptKing(cf, cr, &attacker);
}

// Over White's queens (its rooks when it has none), the one on `skipSquare` excepted: one stands
// next to the black king unprotected, or a black figure other than the king can take it.
bool IsWhiteQueenOrRookEnPrise(const TChessboard& board, int skipSquare)
{
    const u8 code = board.WhiteQueens ? WQUEEN : WROOK;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != code || sq == skipSquare) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (KingDistance(f, r, board.BlackKingFile, board.BlackKingRank) == 1 && !IsFieldAttackedByWhite(board, f, r)) return true;
        u8 attacker;
        if (board.FindBlackAttackerOfFieldExceptKing(f, r, &attacker)) return true;
    }
    return false;
}

// Steps F to H: after a promotion.
void TChessboard::ApplyWhitePromotionHooks(u8 promotionType)
{
    UpdateGlobalRegisterCoverage();
    constexpr u32 edgeHeuristics = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
    const TSearchStateData* d = PlyStack ? &PlyStack->SearchState.Data : nullptr;
    if (promotionType == FT_QUEEN && (Heur & edgeHeuristics) && d &&
        (!d->KeepKingOnTheEdgeStrict || (Heur & (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED))) &&
        WhiteOfficers(*this) > 1 && !d->KeepEdgeAfterQueenPromotion && BlackKingChecker == LastMove.To) {
        const int qf = SquareFile(LastMove.To), qr = SquareRank(LastMove.To);
        const bool lineCheck = qf == BlackKingFile || qr == BlackKingRank;
        u8 attacker;
        const bool safe = (KingDistance(qf, qr, BlackKingFile, BlackKingRank) > 1 || IsFieldAttackedByWhite(*this, qf, qr)) &&
                          !FindBlackAttackerOfFieldExceptKing(qf, qr, &attacker);
        if (lineCheck && safe) {
            Heur &= ~edgeHeuristics;
            RecomputeHeurParams(*this);
        }
    }
    if (!(WhiteBishops == 1 && WhitePawns >= 1)) PositionFlags &= (u16)~PF_WRONG_BISHOP_ENDING;
}
