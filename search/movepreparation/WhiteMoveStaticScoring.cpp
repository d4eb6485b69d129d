// The static scoring of White's moves: signed keys from the position after each move, without a
// look at Black's replies one by one.
#include "search/movepreparation/WhiteMoveStaticScoring.h"
#include "search/movepreparation/WhiteMoveStaticScoringInternal.h"
#include "temporaryregister/TemporaryRegister.h"

using namespace StaticScoringDetail;


bool RunStaticScoringForcedMateProbe(TChessboard& b, TMove& found)
{
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    if (b.BlackPawns != 0 || WhiteOfficers(b) != 1 || b.PliesLeft != b.RootPliesLeft || d.ProbeOutsideOrdering) return false;
    if (IsCoveredByPrecalculatedData(b)) return false;
    b.NodeFlags &= (u16)~NF_GLOBAL_REGISTER_COVERED;
    d.bGlobRegMissed = 1;
    b.HeurParams = ComputeHeurParams(b);
    TSolutionNode tree;
    bool success = false;
    for (int depth = 1; depth <= b.PliesLeft / 2 && !success; depth += 2) {
        d.StaticProbePlies[0] = (u16)(b.PliesLeft - depth);
        d.StaticProbePlies[1] = (u16)depth;
        TMove move{};
        if (SolveWhiteNodeForMoveList(b, (u16)depth, &move, true, &tree) == 1) {
            success = true;
            found = move;
            AppendProbeLog(b, tree);
        } else if (TAggregatedTemporaryChessboardRegister* reg = b.Problem ? b.Problem->TemporaryRegister : nullptr) {
            // A depth without a mate: the problem's register drops its results under special heuristics
            // (mode 255: the sub-registers only) and is given the bucket count of a solve of the start board
            // (kept when it has it already). Both run under the register's own locks, which every look-up and
            // store of the other threads takes too, and no entry is reached from outside those locks, so a
            // thread searching meanwhile sees the register before or after, never half cleared. Emptying costs
            // work only: the register holds what was proved, and nothing is read from a missing entry.
            reg->Clear((i8)255, false);
            const TChessboard* start = b.Problem->GetStartBoard();
            reg->SetBucketCount(ChooseRegisterBucketCount(start ? start->RootPliesLeft : b.RootPliesLeft), true);
        }
        d.StaticProbePlies[1] = 0;
    }
    d.bGlobRegMissed = 0;
    b.HeurParams = ComputeHeurParams(b);
    return success;
}

namespace StaticScoringDetail {

void TStaticScoring::ScoreRules(const TMove& m, TChessboard& child, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    const u8 taken = B.Fields[m.To];
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    const bool gives = child.BlackKingChecker >= 0;
    const bool queenPromotion = m.PromotionType() == FT_QUEEN;
    const int risk = GetMaterialRiskOfLastWhiteMove(child, true);
    int c = taken != EMPTY ? Value(taken) : 0;
    if (risk == 0 && ((B.WhitePawns == 0 && WhiteOfficers(B) < 2) || B.WhitePawns + WhiteOfficers(B) < 2)) c *= 3;
    if (queenPromotion) s = -1;
    // The walk values of the child, far from the leaves only.
    const u8 childKingGap = B.PliesLeft >= 17 ? GetBlackKingWalkGapToWhiteKing(child) : (u8)255;
    u8 childBishopWalk = 255;
    if (B.PliesLeft >= 17 && A.LoneQueenMode != 0 && D.LoneMinorField < 64 && m.To != D.LoneMinorField &&
        child.Fields[D.LoneMinorField] == BBISHOP && child.WhiteQueenField >= 0 && child.WhiteQueenField < 64)
        childBishopWalk = GetBishopDistanceFromKingZone(child, (i8)D.LoneMinorField, (u8)child.WhiteQueenField);

    // The free promotion field: a figure standing on it blocks the promotion.
    if (D.PromotionField < 64 && m.To == D.PromotionField && taken != BPAWN &&
        (KingDist(m.To, B.BlackKingSquare()) >= 2 || IsFieldAttackedByOtherWhiteFigure(B, (i8)m.To, m.From)))
        t = -3;
    // A promotion that wins after the move, or pawn play that answers every reply.
    // Asked at most once per move: it plays every Black reply.
    int pawnPlay = -1;
    auto answeredByPawnPlay = [&]() {
        if (pawnPlay < 0) pawnPlay = AreBlackRepliesAnsweredByPawnPlay(child) ? 1 : 0;
        return pawnPlay == 1;
    };
    if (!D.PawnInReach && ((child.WhitePawns != 0 && HasWhiteWinningPromotion(child)) || answeredByPawnPlay())) t -= 2;
    bool plan = B.WhiteQueens != 0 && m.To < 32 && (D.PawnInReach || D.PromotionChance);
    // The lone queen opens the black king's region while the gap to the white king is short.
    if (!plan && B.WhiteQueens != 0 && m.To < 32 && A.LoneQueenMode != 0 && (D.BlockadeField >= 56 || m.To != D.BlockadeField + 8) &&
        D.RegionWidth == 1 && D.KingGap < 6 && GetBlackKingRegionWidth(child) > 1)
        plan = true;
    // Standing on an undefended black pawn that faces a white pawn blocks that pawn.
    if (!plan && D.FacingPawns.Contains(m.To)) {
        const bool loneQueen = A.LoneQueenMode != 0;
        if (!loneQueen || D.LoneMinorField == NoSquare || !D.SafeCapture) {
            // The lone bishop's walk is measured only far from the leaves; nearer them it counts as none.
            const bool noBishopWalk = childBishopWalk == 255;
            const bool edgeFile = tf == 0 || tf == 7;
            t = edgeFile && loneQueen && !D.PawnInReach && !D.SafeCapture && (D.LoneMinorField == 0 || noBishopWalk) ? -3 : -2;
        } else {
            s -= 2;
        }
    }
    if (plan) s += 1;
    // Credit for a free mover: no white king, pawn or figure that black pawns dominate stands in the files
    // around the destination below it. Every move earns it, quiet ones too, so the later rules that read c
    // see it for a quiet move as well.
    {
        const int c0 = c;
        if (mover == WPAWN) {
            const int of = SquareFile(m.From);
            if (tr > 0 && (AreOtherWhiteFiguresFree(child, tf, tr - 1) || AreOtherWhiteFiguresFree(child, of, tr - 1))) {
                c = tr < 3 ? c0 + 2 : c + 1;
                // In a pawn ending with a safe promotion from the seventh rank a free pawn move comes 4 units
                // earlier, unless a black pawn stands on its origin's file at the destination's rank.
                if (D.SafePromotion && B.Fields[MakeSquare(of, tr)] != BPAWN) t -= 4;
            }
        } else if (AreOtherWhiteFiguresFree(child, tf, tr) && !CanCaptureLoneBlackFigureBeforeMove(B, &m)) {
            if (tr >= 3) c += 1;
            else if (WhiteOfficers(B) != 0 && risk == 0 && !child.IsFieldAttackedByBlack(tf, tr) &&
                     HasBlackLegalMoveWithOtherFigure(child, tf, tr))
                c = c0 + 4;
            else c = c0 + 2;
        }
    }
    // Taking the lone black minor with the queen safe afterwards.
    if (A.LoneQueenMode != 0 && D.LoneMinorField < 64 && m.To == D.LoneMinorField) {
        int queen = child.Fields[m.To] == WQUEEN ? m.To : -1;
        for (int sq = 0; sq < 64 && queen < 0; ++sq)
            if (B.Fields[sq] == WQUEEN) queen = sq;
        const bool pieceTakes = mover == WQUEEN || mover == WROOK || mover == WBISHOP || mover == WKNIGHT;
        if (queen >= 0 && child.Fields[queen] == WQUEEN && IsSafeForWhite(child, queen) && (!pieceTakes || IsSafeForWhite(child, m.To)))
            s -= 2;
    }
    // A pawn that promotes at once: a quiet move after which every black reply still lets it promote.
    if (D.PromotionNow && m.PromotionType() == 0 && DoAllBlackRepliesAllowWhitePromotion(child)) {
        t -= 2;
        if (BlackOfficers(B) == 1) s -= 2;
    }
    // Pawn play that answers every reply while the lone queen keeps the king in.
    if (!D.WinningPromotion && A.LoneQueenMode != 0 && !D.PawnInReach && B.PliesLeft > 16 && answeredByPawnPlay())
        s -= 6;
    if (D.WinningPromotion && BlackOfficers(child) == 0 && child.WhitePawns != 0) {
        const bool takesPiece = taken != EMPTY && taken != BPAWN;
        const bool lowFree = tr < 2 && !IsFieldAttackedByWhite(B, tf, tr);
        if ((takesPiece || lowFree) && HasWhiteWinningPromotion(child)) t -= 6;
    }
    // White figures that black pawns dominate.
    if (D.DominatedCount != 0 && (mover == WKING || mover == WPAWN || IsSafeForWhite(child, m.To)) &&
        CountWhiteFiguresDominatedByBlackPawns(child, nullptr) < D.DominatedCount)
        t -= 3;
    // The move cleared the way of a white pawn.
    if (!D.FacingPawns.Contains(m.To) && child.WhitePawns != 0 && DidWhiteMoveFreePawnPath(child)) t -= 3;
    // Material balance.
    if (risk > 1 && c > 0) {
        if (c <= risk && !(D.WinningPromotion && c > 1)) c = 1;
        else if (c >= 3 && D.WinningPromotion) c += 2;
        if (BlackOfficers(child) == 0 && child.BlackPawns == 0) {
            const bool heavy = mover == WROOK || mover == WQUEEN;
            const int q = child.WhiteRooks + child.WhiteQueens - (heavy ? 1 : 0);
            const int k = child.WhiteKnights + child.WhiteBishops - (heavy ? 0 : 1);
            bool pawnTest = false;
            if (q != 0) c = risk + 1;
            else if (k <= 1) pawnTest = true;
            else if (B.WhiteBishops == (mover == WBISHOP ? 1 : 0)) pawnTest = true;
            else c = risk + 1;
            if (pawnTest && HasUnstoppableWhitePawnKeepingChild(B, child, nullptr)) c = risk + 1;
        }
    }
    // Every move weighs what it risks against what it wins: a capture without risk, or a free mover's
    // credit, brings it forward.
    if (plan) s += risk - c;
    else t += risk - c;
    // A figure that reaches both the free promotion field and a facing pawn.
    if (D.PromotionField < 64 && m.To != D.PromotionField && CanFigureReachField(child, D.PromotionField, m.To)) {
        for (int i = 0; i < D.FacingPawns.Count; ++i) {
            const u8 pawn = D.FacingPawns.Fields[i];
            if (pawn != m.To && CanFigureReachField(child, pawn, m.To)) {
                s -= 7;
                break;
            }
        }
    }
    // Hanging figures.
    if (!gives) {
        const u8 h = FindHangingWhiteFigureWithQueenTest(child);
        const int hv = h < 64 && h != m.To ? Value(child.Fields[h]) : 0;
        t += hv - D.HangingValue;
        // A promotion that covers the hanging figure against the one black piece that takes it.
        const int hanging = D.HangingField;
        if (m.PromotionType() != 0 && D.HangingValue > 1 && BlackOfficers(B) == 1 && hanging < 64 && IsWhiteFigure(child.Fields[hanging])) {
            u8 takers[16];
            const u8 n = ListBlackFiguresAttackingFieldLegal(child, SquareFile(hanging), SquareRank(hanging), takers);
            const u8 taker = n == 1 ? child.Fields[takers[0] & 63] : (u8)EMPTY;
            if (taker != EMPTY && taker != BPAWN && taker != BKING && CanFigureReachFieldWithFieldEmptied(child, hanging, m.To, hanging)) {
                u8 guards[16];
                const u8 k = child.ListBlackFiguresAttackingFieldExceptKing(tf, tr, guards);
                const u8 guard = k == 1 ? child.Fields[guards[0] & 63] : (u8)EMPTY;
                if (k == 0 || (guard != EMPTY && guard != BPAWN && IsFieldAttackedByWhiteWithFieldEmptied(child, tf, tr, hanging)))
                    t -= std::min(Value(taker), D.HangingValue);
            }
        }
    } else {
        if (D.HangingField < 64) {
            const bool exposed = KingDist(D.HangingField, B.BlackKingSquare()) <= 1 &&
                                 !IsFieldAttackedByWhiteWithFieldEmptied(B, SquareFile(D.HangingField), SquareRank(D.HangingField), B.BlackKingSquare());
            if (!exposed) t -= D.HangingValue;
        }
        if (risk < 2) t -= LargestBlackFigureWonByCheck(m, child);
        // In the pass after a restart every check carries this.
        if (RestartMark) t -= 3;
    }
    // Squeeze: safe white moves onto the fields of the facing pawns.
    if (D.Squeeze && D.FacingPawns.Count != 0 && !D.FacingPawnAttack) {
        const int r = RateSafeWhiteMovesToFields(child, D.FacingPawns);
        t -= r;
        s -= r;
    }
    // Lone figure: a pin of the target to its king, or a skewer through the king onto it.
    if (D.LoneFigureMode && risk == 0 && c == 0 && child.Fields[D.LoneFigureTarget] == B.Fields[D.LoneFigureTarget]) {
        const int target = D.LoneFigureTarget, pf = SquareFile(target), pr = SquareRank(target);
        const int bk = child.BlackKingSquare();
        bool passes = false;
        if (child.BlackKingChecker == 0) {
            if (KingDist(target, bk) > 2) {
                const u8 figure = child.Fields[target];
                child.Fields[target] = EMPTY;
                passes = IsFieldAttackedByWhite(child, child.BlackKingFile, child.BlackKingRank);
                child.Fields[target] = figure;
            }
        } else {
            const u8 king = child.Fields[bk];
            child.Fields[bk] = EMPTY;
            passes = IsFieldAttackedByWhite(child, pf, pr);
            child.Fields[bk] = king;
            passes = passes && !child.IsFieldAttackedByBlack(pf, pr);
        }
        if (passes) t -= D.LoneFigureTargetAttacked ? 1 : 7;
    }
    // The probe's mating move.
    if (D.ProbeFound && IsSameMove(m, D.ProbeMove)) t -= 7;
    // Two knights: keep a free field for the black king off the edge (in the corner band, off the
    // second band).
    if (D.TwoKnights) {
        if (D.EdgeMode == 0) t += HasBlackKingInnerFlightField(child) ? 2 : -2;
        else if (D.EdgeMode == 1) t += HasBlackKingCentralFlightField(child) ? 2 : -2;
    }
    // Taking a checker next to the black king.
    const u8 checker = D.Checker >= 0 ? B.Fields[D.Checker] : (u8)EMPTY;
    const bool heavyMover = mover == WROOK || mover == WQUEEN;
    if (heavyMover && (checker == BROOK || checker == BQUEEN) && m.To == D.Checker && KingDist(m.To, B.BlackKingSquare()) <= 1) {
        if (!IsFieldAttackedByWhite(B, tf, tr)) t -= Value(checker);
        else {
            auto edge = [](int sq) { return std::min(EdgeDistance[SquareFile(sq)], EdgeDistance[SquareRank(sq)]); };
            s -= edge(B.BlackKingSquare()) - edge(m.To);
        }
    }
    // Rook and queen moves: the knight to take, then the approach.
    if (heavyMover) {
        bool knightCredit = false;
        if (D.KnightData && !D.KnightGuarded) {
            if (m.To == D.KnightField) {
                t -= 3;
                knightCredit = true;
            } else if ((SquareFile(m.To) == SquareFile(D.KnightField) || SquareRank(m.To) == SquareRank(D.KnightField)) &&
                       IsLineEmptyBetween(child, m.To, D.KnightField)) {
                t -= gives ? 2 : 1;
                knightCredit = true;
            }
            // The rook square is a credit of its own: a move onto it that is also on the knight's open line
            // gets both (the rook square can lie on the knight's file or rank). It does not count among the
            // two credits that keep the approach below from applying.
            if (m.To == D.RookSquare) t -= 1;
        }
        if (!D.PawnInReach && !knightCredit && !A.RookAndPawn && !A.PawnRace) {
            int a = (std::abs(SquareRank(m.From) - B.BlackKingRank) - std::abs(tr - B.BlackKingRank)) +
                    (std::abs(SquareFile(m.From) - B.BlackKingFile) - std::abs(tf - B.BlackKingFile));
            if (mover == WROOK && (D.AdvanceableBlackPawn == NoSquare || IsBoxingCheckFromField(child, m.To)))
                a += Sign(a) * std::min(std::abs(a), 4);
            s -= a;
        }
        // With a pawn about to promote and a white figure hanging: a quiet move near the black king onto
        // a field White leaves uncovered, or onto a free runner's file above it.
        if (D.PawnInReach && c == 0 && D.HangingField < 64 &&
            ((KingDist(m.To, B.BlackKingSquare()) <= 2 && !IsFieldAttackedByWhite(child, tf, tr)) || IsFreeRunnerBelowOnFile(B, (i8)tf, (u8)tr)))
            s += 1;
    }
    // An advanceable white pawn that Black can reach after the move.
    bool threatenedPawn = false;
    if ((B.NodeFlags & NF_LIGHT_MATERIAL_CANNOT_MATE) && D.AdvanceableWhitePawn < 64) {
        const int field = m.From == D.AdvanceableWhitePawn ? m.To : D.AdvanceableWhitePawn;
        if (!IsFieldAttackedByFreeWhitePawn(child, SquareFile(field), SquareRank(field)) &&
            CanBlackReachFieldWithin(child, (u8)field, child.PliesLeft > 2 ? 3 : 1)) {
            if (HasOtherWhitePawnSafeMove(B, D.AdvanceableWhitePawn)) t += 1;
            else {
                t += 2;
                threatenedPawn = true;
            }
        }
    }
    // The king path of the one-colour play.
    if (D.PathLength != -1 || ((B.Heur & SH_AREKINGSNEAR) && (B.Heur & SH_ONECOLORPLAYPOSSIBLE))) {
        u8 path[2];
        GetWhiteKingPathToBlackKing(child, path);
        const int node = D.PathLength < 0 ? 12 : D.PathLength;
        if (path[0] != 255) s += 8 * ((i8)path[1] - node);
        else if (D.PathLength >= 1) s += 8 * (12 - D.PathLength);
    }
    if (mover == WKING) ScoreKingMove(m, child, risk, c, plan, childKingGap, t, s);
    ScorePawnOrKnightMove(m, child, threatenedPawn, t, s);
    ScoreBishopOrQueenMove(m, child, risk, c, t, s);
    // A pawn offered where its capture is answered by another pawn's promotion.
    if (mover == WPAWN && risk >= 1 && B.WhitePawns > 1 && !D.PawnInReach &&
        (WhiteOfficers(B) == 0 || (WhiteOfficers(B) == 1 && B.WhiteBishops + B.WhiteKnights == 1)) &&
        IsPawnCaptureAnsweredByPromotion(child, (i8)m.To))
        t -= 2 + risk;
    // Bishop colours. The node flag is handed down to every board of the search, and the black bishop may
    // have been taken since: without one there is no first bishop's field (the search would read square -1).
    if ((B.NodeFlags & 0x0010) && B.BlackBishops != 0) {
        int bishop = -1;
        for (int sq = 0; sq < 64 && bishop < 0; ++sq)
            if (B.Fields[sq] == BBISHOP) bishop = sq;
        const bool same = ((SquareFile(bishop) + SquareRank(bishop)) & 1) == ((tf + tr) & 1);
        if (same) t += (mover == WPAWN && m.PromotionType() == 0 && tr < 7 && B.Fields[m.To + 8] != EMPTY) ? 4 : 1;
        else if (mover != WBISHOP) t -= 2;
    }
    ScoreBlockedPawnFiles(m, s);
    ScoreAdvanceableWhitePawn(m, child, risk, c, gives, t);
    if (A.LoneQueenMode != 0) ScoreLoneQueenPlans(m, child, gives, childKingGap, childBishopWalk, t, s);
    // Two rooks on the edge.
    if ((B.Heur & SH_KEEPKINGWITHINEXTEDGE) && B.WhiteRooks == 2 && B.WhiteQueens == 0 && mover == WROOK) {
        const u8 a = IsFarAlongEdgeFromBlackKing<2>(B, (i8)m.From), b = IsFarAlongEdgeFromBlackKing<3>(child, (i8)m.To);
        if (a != 255 && b != 255) {
            auto aligned = [](const TChessboard& x) {
                const int r0 = x.WhiteRookFields[0], r1 = x.WhiteRookFields[1];
                return x.FigureFieldsValid && r0 >= 0 && r1 >= 0 && (SquareFile(r0) == SquareFile(r1) || SquareRank(r0) == SquareRank(r1));
            };
            const int v = (b != 0) - (a != 0) - aligned(B) + aligned(child);
            if (v < 0) t += 4;
            else if (v > 0) t -= 4;
        }
    }
    if (D.Locked && mover == WKING) ScoreLockedKingMove(m, child, t, s);
    // A black pawn that can run after the move.
    const bool noBlackPawnData = D.AdvanceableBlackPawn == NoSquare && D.FirstBlackPawns.Count == 0 && D.SecondBlackPawns.Count == 0;
    if (noBlackPawnData) ScoreBlackPawnAfterMove(child, t);
    ScoreBlackPawnPlay(m, child, gives, noBlackPawnData, t, s);
    ScoreLookAheadLists(m, c, risk, t);
    // Material won back after every reply.
    if (!D.SafeCapture && !queenPromotion) {
        const bool afterQueen = B.Parent && B.Parent->LastMove.PromotionType() == FT_QUEEN;
        if (!afterQueen) {
            if (CanWhiteRegainMaterialAfterEachReply(child, 1, 2)) t -= BlackOfficers(child) == 1 ? 4 : 2;
        } else if (CanWhiteRegainMaterialAfterEachReply(child, D.RegainDepth, 2)) {
            t -= 4;
        }
    }
    if (HasWhiteFigureEnPrise(child)) t += 5;
    if (mover == WKING) {
        // The sweeping rook's king takes a pawn between two black pawns that Black then leaves alone.
        if ((B.Heur & SH_SWEEPINGWHITEROOK) && B.WhiteRooks != 0 && taken == BPAWN && tr > 0 && tr < 7 &&
            B.Fields[m.To - 8] == BPAWN && B.Fields[m.To + 8] == BPAWN && !child.IsFieldAttackedByBlack(tf, tr - 1) &&
            !child.IsFieldAttackedByBlack(tf, tr + 1))
            t += 3;
        // A pawn lever: the king steps aside between two black pawns.
        const int of = SquareFile(m.From), mirror = 2 * tf - of;
        if (tf != of && tr >= 2 && taken == EMPTY && mirror >= 0 && mirror < 8 && child.Fields[MakeSquare(mirror, tr - 1)] == BPAWN &&
            child.Fields[MakeSquare(of, tr)] == BPAWN && !B.IsFieldAttackedByBlack(of, tr) &&
            HasWhiteControlledFieldInArea(child, (u8)mirror, nullptr, (i8)mirror, (i8)(tr - 2)))
            t += 1;
    }
    // The reduced king-and-pawn table.
    if (A.RookAndPawn && D.AdvanceableWhitePawn < 64 && (mover == WKING || (mover == WPAWN && SquareRank(m.From) < 6))) {
        const int r = m.From == D.AdvanceableWhitePawn ? tr : SquareRank(D.AdvanceableWhitePawn);
        if (7 - r < B.BlackKingRank - 1) {
            const u16 n = GetReducedKingPawnMateLength(child);
            if (n != 0) {
                ScoreReducedKingPawnMateLength(n, t, s);
                if (mover == WKING && HasWhitePassedPawnBelowField(child, m.To)) t += B.BlackKingRank < 7 ? 2 : 1;
            }
        }
    }
}

// A move the node's look-ahead searches found: a promotion race is put off, a material win brought forward
// by what it wins over what it risks, a move of the second list put off a little; each list counts once.
void TStaticScoring::ScoreLookAheadLists(const TMove& m, int c, int risk, int& t) const
{
    auto inList = [&](const TMove* list, int n) {
        for (int i = 0; i < n; ++i)
            if (IsSameMove(list[i], m)) return true;
        return false;
    };
    if (inList(D.PromotionRaceMoves.data(), D.PromotionRaceCount)) t -= 5;
    if (inList(D.MaterialWinMovesA.data(), D.MaterialWinCountA)) t += (c - risk) - 9;
    if (inList(D.MaterialWinMovesB.data(), D.MaterialWinCountB)) t -= 2;
}

void ScoreReducedKingPawnMateLength(u16 n, int& t, int& s)
{
    if (n == 0) return;
    // Worked on unsigned 32-bit values and read back as a signed 16-bit one, as the table's weights are.
    const i16 d = (i16)(u32)((u32)(2240u - 80u * (u32)(n / 2)) / 28u + 20u);
    if (d <= 128) {
        t -= (d - d % 16) / 4;
        s -= d % 16;
    } else {
        t -= 32;
        s += (i8)(u8)(-128 - d);
    }
}

bool TStaticScoring::KeyMove(int i, u8& illegal)
{
    TMove& m = Moves[i];
    TChessboard& child = *B.PlyStack->ChildSlot(B.PliesLeft);
    child = B;
    child.Parent = &B;
    TMove made = m;
    if (!child.MakeWhiteMove(&made)) {
        m.SortKey = (u8)KeyIllegal;
        ++illegal;
        return false;
    }
    // Safe mode puts a return to an earlier position of the line last, the search root's position included:
    // the key only sorts here, so the limits that the cutting searches need for a sound verdict (none below
    // the root, the same parity of plies left) do not apply; any equal earlier board with plies left within
    // the stipulation counts.
    if (B.Problem && B.Problem->SafeMode && RepeatsEarlierPositionForOrdering(child, B.Problem->StipulationPlies)) {
        m.SortKey = (u8)KeyRepetition;
        return true;
    }
    const i8 proved = ProbeBlackRepliesInGlobalRegister(child);
    if (proved >= 1) {
        m.SortKey = (u8)KeyMateProved;
        return true;
    }
    if (proved == 0) {
        m.SortKey = (u8)KeyNoMateProved;
        return true;
    }
    if (IndicationMode) {
        int match = MatchIndication(B, Ind, m);
        if (match == 0 && MatchesMainLine(B, m)) match = 1;
        if (match != 0) {
            Matched = true;
            m.SortKey = (u8)(match == 1 ? KeyIndicated : KeyNoMateProved);
            return true;
        }
        // The indication test may have used the scratch slot: the move is made again.
        child = B;
        child.Parent = &B;
        made = m;
        child.MakeWhiteMove(&made);
    }
    int t = 0, s = 0;
    ScoreRules(m, child, t, s);
    m.SortKey = (u8)ComposeStaticKey(t, s, IndicationMode ? 1 : 0, Tablebase && Tablebase->Used ? Tablebase->SavedKeys[i] : 255);
    return true;
}

u8 TStaticScoring::Run()
{
    B.PlyStack->SearchState.Data.EvaluatorScoring = 0;
    IndicationMode = IsIndicationModeOn(B, Ind);
    ComputeNodeData();
    u8 illegal = 0;
    for (int i = 0; i < Count; ++i) {
        // The loop polls the solve state between moves: a list of many moves whose rules play look-aheads
        // takes far longer than a stop, skip or pause may wait (it must land within 100 ms).
        if (ShouldLeaveProbe(B)) {
            // Stopped part-way: the keys are partly written and the illegal moves of the rest are not
            // known, so nothing is sorted or cut. The whole list is given back as it stands, never fewer
            // moves than there are legal ones (no count that reads as "no move left"); the node polls the
            // state before its first move and leaves without a result.
            return Count;
        }
        KeyMove(i, illegal);
        if (RestartRequested && !RestartMark) {
            RestartMark = true;
            illegal = 0;
            i = -1;
        }
    }
    // Without a matching indication every key loses the indication mode's unit again, the fixed keys too:
    // the same step for all keeps their order (no indicated key, -128, is left to wrap), so an illegal move
    // (127, now 126) still stands behind every legal one and the cut drops only illegal moves.
    if (IndicationMode && !Matched)
        for (int i = 0; i < Count; ++i) Moves[i].SortKey = (u8)(Moves[i].SortKey - 1);
    SortMovesBySignedKey(Moves, Count);
    return (u8)(Count - illegal);
}

}  // namespace StaticScoringDetail

i8 ComposeStaticKey(int t, int s, int indication, u8 savedKey)
{
    int k = (int)(i8)(u8)(s + indication) + 4 * t;
    if (savedKey != 255) k += savedKey - 5;
    return (i8)std::clamp(k, -127, 125);
}

u8 ScoreWhiteMovesStatically(TChessboard& board, u8 count, TMove* moves, const TNodeAnalysis* analysis, const TTablebaseShortcutResult* tablebase)
{
    if (count == 0 || !board.PlyStack) return count;
    static const TNodeAnalysis none{};
    TStaticScoring scoring{board, count, moves, analysis ? *analysis : none, tablebase, {}, false, false, {}};
    return scoring.Run();
}
