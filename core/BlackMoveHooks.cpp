// The special-heuristic hooks of a Black move: each drops a heuristic that no longer fits the
// line, adds one that now fits, or marks an exception the heuristic tests read later.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/ChessCoreHooks.h"
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/MakeMoveCommon.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"

// After a king move: SH_KEYWHITEFIGURE holds while the king stays on the key figure's line, and
// is tested by play otherwise.
void TChessboard::ApplyKeyWhiteFigureHook(const TMove* move, bool castling)
{
    if (!(Heur & SH_KEYWHITEFIGURE) || !PlyStack) return;
    TSearchStateData& d = PlyStack->SearchState.Data;
    if (d.KeyWhiteFigureTestActive) return;
    d.KeyWhiteFigureTestActive = 1;
    const int key = d.KeyWhiteFigureField;
    const int sf = SquareFile(key), sr = SquareRank(key);
    const bool onLine = d.KeyWhiteFigureIsRook ? (BlackKingFile == sf || BlackKingRank == sr)
                                               : AbsInt(BlackKingFile - sf) == AbsInt(BlackKingRank - sr);
    if (!onLine) {
        // The move is completed in advance for the test; the make-move writes these fields again itself once
        // the hook returns, and the steps between (the king-edge exceptions, the draw test after a king move)
        // do not read them, so they stay as written here.
        LastMove = *move;
        const int checkSquare = castling ? (SquareFile(move->To) == 6 ? 61 : 59) : move->To;
        WhiteKingChecker = ComputeBlackMoveCheck(move->From, move->To, Fields[checkSquare], castling);
        --PliesLeft;
        BlackKingChecker = -1;
        TMove scratch[MaxMovesPerPosition];
        if (!(PliesLeft >= 3 && CoreHook::CheckKeyWhiteFigureAfterBlackMove(*this, scratch))) {
            Heur &= ~SH_KEYWHITEFIGURE;
            HeurParams = CoreHook::ComputeHeurParams(*this);
        }
        ++PliesLeft;
    }
    d.KeyWhiteFigureTestActive = 0;
}

// A king move let through as an exception to the edge heuristics.
void TChessboard::ApplyKingEdgeExceptions()
{
    const u8 edge = BlackKingEdgeDistance();
    const bool strict = PlyStack && PlyStack->SearchState.Data.KeepKingOnTheEdgeStrict;
    if (Heur & SH_KEEPKINGONTHEEDGE) {
        const bool corner = (BlackKingFile == 0 || BlackKingFile == 7) && (BlackKingRank == 0 || BlackKingRank == 7);
        if (strict ? !corner : edge > 0) PositionFlags |= PF_KING_EDGE_EXCEPTION_USED;
    }
    if ((Heur & SH_KEEPKINGWITHINEXTEDGE) && edge > 1) PositionFlags |= PF_KING_EDGE_EXCEPTION_USED;
    if (PositionFlags & PF_KING_EDGE_EXCEPTION_USED) {
        HeurParams = CoreHook::ComputeHeurParams(*this);
        if (PlyStack) {
            TSearchStateData& d = PlyStack->SearchState.Data;
            const int depth = (int)(u16)(PliesLeft - 2 * d.KingEdgeExceptionAllowance);
            d.KingEdgeExceptionDepth = (i16)std::max(1, (int)(i16)depth);
        }
    }
}

// A watched black rook or queen that leaves a square next to the key square drops SH_KEYFIELD.
void TChessboard::ApplyKeyFieldRule(int from, int to)
{
    if (!(Heur & SH_KEYFIELD) || !PlyStack) return;
    const int key = PlyStack->SearchState.Data.KeyField;
    if (key < 0 || KingDistance(key, from) != 1 || !(Fields[to] & FT_ROOK) || !IsBlackFigure(Fields[to])) return;
    Heur &= ~SH_KEYFIELD;
    PositionFlags &= (u16)~PF_KEYFIELD_CLEARED;
    HeurParams = CoreHook::ComputeHeurParams(*this);
}

// Deep in the first pass, right after a change of material, with a lone white queen: look for
// the single-queen-mate pattern (with a lone minor figure lifted for the test).
void TChessboard::ApplySingleQueenMateHook(bool blackCaptured)
{
    if (!MakeMoveCommon::IsSingleQueenMateHookDue(*this, blackCaptured)) return;
    const TSearchStateData* d = PlyStack ? &PlyStack->SearchState.Data : nullptr;
    if (d && (d->InDeepeningSearch || d->MateProbeNesting)) return;
    if (Heur & SH_SINGLEQUEENMATE) {
        UpdateGlobalRegisterCoverage();
        return;
    }
    const int minors = WhiteKnights + WhiteBishops;
    if ((Heur & SH_FINDFORCEDMATE) || minors >= 2) return;
    u8 liftedSquare = 255, lifted = 0;
    if (minors == 1) {
        lifted = RemoveLoneWhiteMinorFigure(liftedSquare);
        if (!lifted) return;
    }
    if (CoreHook::DetectSingleQueenMate(*this)) {
        if (minors == 0) {
            CoreHook::CollectBlockingUnitSquares(*this);
            UpdateGlobalRegisterCoverage();
            HeurParams = CoreHook::ComputeHeurParams(*this);
            return;
        }
        Heur &= ~SH_SINGLEQUEENMATE;
        PositionFlags |= PF_QUEEN_MATE_WITH_MINOR_LIFTED;
        auto hitByFreeBlackPawn = [&](int square) {
            const int f = SquareFile(square), r = SquareRank(square);
            if (BlackPawns == 0 || r > 5) return false;
            for (int side : {-1, 1}) {
                const int pf = f + side;
                if (pf < 0 || pf > 7 || Fields[MakeSquare(pf, r + 1)] != BPAWN) continue;
                if (!AreOnOneLine(pf, r + 1, BlackKingFile, BlackKingRank)) return true;
                const int df = BlackKingFile - pf, dr = BlackKingRank - (r + 1);
                if (AbsInt(df) == AbsInt(dr) && df == dr * side) return true;  // pinned along its capture diagonal
                if (!IsPinnedToBlackKing(pf, r + 1)) return true;
            }
            return false;
        };
        // White has exactly one queen here. The tracked square is read while it holds her; a stale one (the
        // tracking off, or not moved along) is not taken as "no queen to hit": that would add
        // SH_DONTLOSEANYFIGURES without looking whether a free pawn attacks her. Her square is looked up then.
        int queen = WhiteQueenField >= 0 && WhiteQueenField < 64 && Fields[WhiteQueenField] == WQUEEN ? WhiteQueenField : -1;
        for (int sq = 0; queen < 0 && sq < 64; ++sq)
            if (Fields[sq] == WQUEEN) queen = sq;
        const bool queenHit = queen >= 0 && hitByFreeBlackPawn(queen);
        if (!queenHit || !hitByFreeBlackPawn(liftedSquare)) {
            Heur |= SH_DONTLOSEANYFIGURES;
            HeurParams = CoreHook::ComputeHeurParams(*this);
        }
    }
    if (lifted) PutFigure(liftedSquare, lifted);
}
