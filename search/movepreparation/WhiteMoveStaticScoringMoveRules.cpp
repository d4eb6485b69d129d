// The static scoring of White's moves: the rules for one move by the kind of figure and the pawn play.
#include "search/movepreparation/WhiteMoveStaticScoringInternal.h"

namespace StaticScoringDetail {

// The black rook that checks the white king can check it again on its new field: the ways over the two
// corner fields of the rook's lines and the king's.
int TStaticScoring::CountRookRechecks(TChessboard& child, int rook) const
{
    const int king = child.WhiteKingSquare();
    int ways = 0;
    for (int corner : {MakeSquare(SquareFile(rook), SquareRank(king)), MakeSquare(SquareFile(king), SquareRank(rook))}) {
        if (corner == rook || corner == king || IsBlackFigure(child.Fields[corner])) continue;
        if (!IsLineEmptyBetween(child, rook, corner) || !IsLineEmptyBetween(child, corner, king)) continue;
        const int cf = SquareFile(corner), cr = SquareRank(corner);
        u8 white[16], black[16];
        const int defenders = child.ListWhiteFiguresAttackingField(cf, cr, white);
        if (defenders == 0) {
            ++ways;
            continue;
        }
        const int attackers = ListBlackFiguresAttackingFieldWithXRayMarkPinned(child, cf, cr, black);
        const bool onlyKing = defenders == 1 && (white[0] & 63) == king;
        if (attackers - defenders >= 2 || (onlyKing && attackers - defenders >= 1)) {
            ++ways;
            continue;
        }
        if ((child.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0 && defenders == 1 && KingDist(king, corner) == 1 && child.BlackPawns == 0 &&
            child.BlackQueens + child.BlackBishops + child.BlackKnights == 0) {
            // The white king takes on the corner: the black king then has no flight square.
            TChessboard probe = child;
            RemoveFigure(probe, (u8)rook);
            probe.Fields[king] = EMPTY;
            probe.Fields[corner] = WKING;
            probe.WhiteKingFile = (i8)cf;
            probe.WhiteKingRank = (i8)cr;
            if (!BlackKingHasFlightSquare(probe, probe.BlackKingFile, probe.BlackKingRank)) ++ways;
        }
    }
    return ways;
}

void TStaticScoring::ScoreKingMove(const TMove& m, TChessboard& child, int risk, int c, bool plan, int childKingGap, int& t, int& s)
{
    const int tf = SquareFile(m.To);
    // One rook against pawns, the white king below the black one: to the pawns' files from outside.
    if (D.RookAgainstPawns && B.WhiteKingRank < B.BlackKingRank) {
        const int lo = std::min(D.PawnFiles[0], D.PawnFiles[1]), hi = std::max(D.PawnFiles[0], D.PawnFiles[1]);
        // The three destinations are one choice: a capture on one of the pair's files (which always lies
        // inside the span the two files bound) gets its 4 in place of the span's 2, twice what a quiet move
        // into the span gets, not both; the file rule after them applies to every destination.
        if (B.Fields[m.To] != EMPTY && (tf == D.PawnFiles[0] || tf == D.PawnFiles[1])) t -= 4;
        else if (tf < lo || tf > hi) t += SquareRank(m.To) + 2 < B.BlackKingRank ? 1 : 3;
        else t -= 2;
        if (std::abs(tf - B.BlackKingFile) <= 1) t -= 2;
        return;
    }
    // The answer to a rook's check.
    const u8 checker = D.Checker >= 0 ? B.Fields[D.Checker] : (u8)EMPTY;
    if (checker == BROOK && B.WhiteKingChecker < 64 && B.BlackQueens + B.BlackBishops + B.BlackKnights == 0) {
        if (m.To == D.Checker) s -= 1;
        else if (child.BlackKingChecker >= 0) t -= 1;
        else {
            const int ways = CountRookRechecks(child, D.Checker);
            if (ways == 0) s -= 3;
            else if (ways == 2) s += 1;
        }
    }
    const bool pawnEndingTargets = D.PawnEnding && D.UnprotectedBlackPawns.Count != 0;
    if (!pawnEndingTargets && !(D.AdvanceableBlackPawn < 64 && D.BlackPawnUnstoppable && !WinEntry(D.AdvanceableBlackPawn)) && !D.Locked &&
        !A.RookAndPawn) {
        if (!D.NearKing) ScoreKingApproach(m, child, risk, c, plan, childKingGap, t, s);
        else {
            const int g = childKingGap - D.KingGap;
            s += 2 * g;
            const bool racing = A.PawnRace && D.AdvanceableBlackPawn < 64 && D.SecondBlackPawns.Count >= 2 && !D.SecondBlackPawns.Contains(m.To);
            if (!racing) t += g;
        }
    }
    if (pawnEndingTargets) {
        const int tr = SquareRank(m.To);
        const int child16 = GetMinPackedDistance((i8)tf, (i8)tr, D.UnprotectedBlackPawns);
        t += child16 / 16 - D.UnprotectedDistance / 16;
        s += child16 % 16 - D.UnprotectedDistance % 16;
        const bool closing = child16 / 16 < D.UnprotectedDistance / 16 && D.BlackKingToNearestPawn / 16 == D.UnprotectedDistance / 16 + 1;
        if (!closing) s -= Sign((int)D.UnsupportedDistance - (int)GetMaxPackedDistance((i8)tf, (i8)tr, D.UnsupportedWhitePawns));
    }
}

void TStaticScoring::ScoreKingApproach(const TMove& m, TChessboard& child, int risk, int c, bool plan, int childKingGap, int& t, int& s)
{
    const int bk = B.BlackKingSquare();
    int D0 = D.KingDistance, S0 = D.KingDistanceSum;
    int D1 = KingDist(m.To, bk), S1 = DistSum(m.To, bk);
    if (c != 0 && risk == 0 && !plan) {
        u8 attacker = 0;
        const bool covered = B.FindWhiteAttackerOfFieldExceptKing(SquareFile(m.To), SquareRank(m.To), &attacker);
        if (B.WhiteKingChecker >= 0 || !covered) {
            bool skip = false;
            if (c <= 2 && (D.FirstBlackPawns.Count != 0 || D.SecondBlackPawns.Count != 0)) {
                int lowest = -1;
                for (const TFieldList<23>* list : {&D.FirstBlackPawns, &D.SecondBlackPawns})
                    for (int i = 0; i < list->Count; ++i) {
                        const int p = list->Fields[i];
                        if (child.Fields[p] != BPAWN) continue;
                        if (lowest < 0 || SquareRank(p) < SquareRank(lowest)) lowest = p;
                    }
                skip = lowest < 0 || SquareRank(lowest) < SquareRank(m.To);
            }
            if (!skip) {
                D1 = D0 - 1;
                S1 = S0 - 2;
            }
        }
    }
    bool alternative;
    const u8 checker = D.Checker >= 0 ? B.Fields[D.Checker] : (u8)EMPTY;
    if (checker == BROOK || checker == BQUEEN || checker == BKNIGHT) alternative = true;
    else if (D.AdvanceableBlackPawn < 64 && WinEntry(D.AdvanceableBlackPawn)) alternative = false;
    else if (D.FewDefenders || A.PawnRace) alternative = true;
    else if (WhiteOfficers(B) == 1 || (WhiteOfficers(B) == 2 && B.WhiteQueens + B.WhiteRooks == 0) ||
             ((B.Heur & SH_KEEPKINGONTHEEDGE) && BlackOfficers(B) > 0 && CountAdvancedBlackPawns(B, true) > 2))
        alternative = D.SecondBlackPawns.Count != 0;
    else alternative = false;
    int dT = 0, dS = 0;
    if (alternative) {
        dS = D1 - (S0 - S1) / 2 - D0;
    } else if (!D.PawnInReach && (BlackOfficers(B) < 2 || B.WhiteQueens == 0 || B.WhitePawns == 0)) {
        if (!(B.NodeFlags & 0x0100)) dT = (D1 - D0) * 2 - S0 + S1;
        else dS = (D1 - D0) * 5 + ((S1 - S0) * 5) / 2;
    } else {
        dT = D1 - (S0 - S1) / 2 - D0;
    }
    const int g = childKingGap - D.KingGap;
    if (B.PliesLeft > 16 && 4 * dT + dS != 0 && g != 0 && Sign(4 * dT + dS) != Sign(g)) {
        dT = g;
        dS = 0;
    }
    bool credit = B.PliesLeft < 23 || 4 * dT + dS > -9;
    if (!credit) {
        credit = CountBlackPawnsAroundField(B, (i8)m.To) < 3 ||
                 GetWhiteKingPathLengthToBlackKing(child) <= KingDist(child.WhiteKingSquare(), child.BlackKingSquare()) + 1;
    }
    if (credit) {
        t += dT;
        s += dS;
    }
    const int around = CountBlackFiguresAroundField(B, (u8)SquareFile(m.To), (u8)SquareRank(m.To)) -
                       CountBlackFiguresAroundField(B, (u8)B.WhiteKingFile, (u8)B.WhiteKingRank);
    s -= Sign(around);
}

void TStaticScoring::ScorePawnOrKnightMove(const TMove& m, TChessboard& child, bool threatenedPawn, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    // The rule's pawn moves are the non-capturing ones: its c = 0 is the class of what the move takes, 0 for
    // a push, and not the working c that the capture credit may have raised by then. That
    // credit also raises c for a quiet push (it rewards the pawn for freeing other white figures), and the
    // free-runner test below is asked for each non-capturing pawn move not from the seventh rank; reading
    // the working c would leave exactly the pushes with such a credit without their promotion and
    // free-runner weighing, so every non-capturing pawn move is weighed here.
    if (mover == WPAWN && B.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To)) {
        // The push of an advanceable pawn that Black threatens is weighed by the threat alone.
        if (threatenedPawn && m.From == D.AdvanceableWhitePawn) return;
        const int fromRank = SquareRank(m.From), toRank = SquareRank(m.To);
        if (fromRank == 6) {
            t -= 3;
            if (m.PromotionType() == FT_QUEEN) {
                t -= 5;
                if (B.PliesLeft > 5 && CanWhiteRegainMaterialAfterEachReply(child, 5, 2)) t -= 1;
            }
        } else if (7 - fromRank <= (B.PliesLeft + 1) / 2) {
            const bool free = IsMovedWhitePawnFreeRunner(child, (u8)fromRank, (i8)SquareFile(m.From), (u8)toRank);
            if (!free) {
                t -= (!(B.NodeFlags & 0x0010) && toRank >= 4) ? 2 : 1;
            } else {
                int b = ((B.NodeFlags & 0x0010) || D.BlackPawnOutruns) ? -2 : -5;
                int a = 6 - toRank;
                const int promo = MakeSquare(SquareFile(m.From), 7);
                const int kingToPromo = std::max(std::abs(SquareFile(promo) - B.BlackKingFile), 7 - B.BlackKingRank);
                if (7 - fromRank < kingToPromo) {
                    a = 4 - toRank + (kingToPromo - (7 - fromRank) <= 1 ? 1 : 0);
                    if (kingToPromo - (7 - fromRank) == 1 && m.From == D.AdvanceableWhitePawn && !HasFartherFreeRunnerOnRank(B, (i8)m.From)) b -= 1;
                }
                if (!D.BlackPawnOutruns && !HasFreeRunnerAboveRank(B, (i8)m.From) && HasUncapturableBlackPawnOnFileBelow(B, (i8)m.From, m.To))
                    b -= 1;
                if (D.SafeCapture && m.To < 40) s += (4 * b + a) / 4;
                else {
                    t += b;
                    s += a;
                }
            }
            if (fromRank == 1 && toRank == 2) s += 1 + (free ? 1 : 0);
            if (A.PawnRace) {
                const int wk = KingDist(m.To, B.WhiteKingSquare()), bk = KingDist(m.To, B.BlackKingSquare());
                if (wk < bk || (wk == 1 && bk == 1)) s -= 6;
            }
        }
        return;
    }
    if (mover != WKNIGHT) return;
    const int bk = B.BlackKingSquare();
    int k = KingDist(m.From, bk) - KingDist(m.To, bk);
    const bool listedCapture = B.Fields[m.To] != EMPTY && D.FirstBlackPawns.Contains(m.To);
    if (!listedCapture) k *= B.WhiteQueens + B.WhiteRooks == 0 ? 7 : 8;
    const bool listsEmpty = D.FirstBlackPawns.Count == 0 && D.SecondBlackPawns.Count == 0;
    if (child.BlackRooks + child.BlackQueens == 0 && (listsEmpty || B.WhiteQueens + B.WhiteRooks != 0)) s -= k;
    else s -= Sign(k);
    if (B.WhiteQueens + B.WhiteRooks != 0) return;
    // Without heavy figures the knight holds the black pawns.
    if (D.AdvanceableBlackPawn < 64 || !listsEmpty) {
        const int after = RateWhiteKnightAgainstBlackPawns(child, m.To, (i8)(D.AdvanceableBlackPawn < 64 ? D.AdvanceableBlackPawn : -1),
                                                           D.FirstBlackPawns, D.SecondBlackPawns);
        s += 3 * (D.KnightRating[m.From] - after);
    }
    if (D.BlackPawnOutruns && KingDist(m.From, D.AdvanceableBlackPawn) > 3)
        t += KingDist(m.To, D.AdvanceableBlackPawn) - KingDist(m.From, D.AdvanceableBlackPawn);
}

void TStaticScoring::ScoreBishopOrQueenMove(const TMove& m, TChessboard& child, int risk, int c, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    if (mover != WBISHOP && mover != WQUEEN) return;
    const int bk = B.BlackKingSquare();
    // The knight to take: keep three fields from it on its lines.
    if (D.KnightData && D.EdgeMode >= 2) {
        if (m.To == D.KnightField) {
            t -= 2;
            return;
        }
        auto threeAway = [&](int f) {
            const int df = std::abs(SquareFile(f) - SquareFile(D.KnightField)), dr = std::abs(SquareRank(f) - SquareRank(D.KnightField));
            return (df == 0 && dr == 3) || (dr == 0 && df == 3);
        };
        if (threeAway(m.To)) {
            const int tf = SquareFile(m.To), tr = SquareRank(m.To);
            s -= (EdgeDistance[tr] + EdgeDistance[tf] + 2) / 2;
            if (risk > c) {
                bool pawnGuard = false;
                if (B.BlackPawns != 0 && tr < 6)
                    for (int df : {-1, 1}) {
                        const int pf = tf + df;
                        if (IsOnBoard(pf, tr + 1) && B.Fields[MakeSquare(pf, tr + 1)] == BPAWN && !IsBlackPawnPinnedFor(B, MakeSquare(pf, tr + 1), m.To))
                            pawnGuard = true;
                    }
                if (!pawnGuard) t += c - risk;
            }
        }
        if (threeAway(m.From)) s += (EdgeDistance[SquareFile(m.From)] + EdgeDistance[SquareRank(m.From)] + 2) / 2;
        return;
    }
    if ((D.Corner || D.EdgeMode == 0) && SharesDiagonal(m.From, bk)) {
        if (SharesDiagonal(m.To, bk)) t += 1;
        else t += D.Corner ? 5 : 3;
        return;
    }
    u8& a = D.BishopMovesAtOrigin[m.From];
    if (a == 255) a = CountBishopMovesFromFieldForWhite(B, m.From);
    const int b = CountBishopMovesFromFieldForWhite(child, m.To);
    int d = std::max(CentreDistance(SquareFile(m.To)), CentreDistance(SquareRank(m.To))) -
            std::max(CentreDistance(SquareFile(m.From)), CentreDistance(SquareRank(m.From)));
    const int diff = b - a;
    d -= diff >= 0 ? diff / 2 : -((-diff + 1) / 2);  // floor of (b - a) / 2
    if (D.Locked) d /= 2;
    if (mover == WQUEEN) s += d / 2;
    else {
        s += d;
        // A bishop that finds a way into the black king's zone, safe on its new field.
        const bool before = CanBishopReachZoneAroundField(B, m.From, (u8)bk) || HasInnerDiagonalStep(B, m.From);
        if (!before && (CanBishopReachZoneAroundField(child, m.To, (u8)bk) || HasInnerDiagonalStep(child, m.To)) && IsSafeForWhite(child, m.To))
            t -= 1;
    }
}

void TStaticScoring::ScoreBlackPawnAfterMove(TChessboard& child, int& t)
{
    if (child.BlackPawns == 0) return;
    const u8 pawn = FindAdvanceableBlackPawn(child);
    if (pawn == NoSquare) return;
    if (D.AdvanceableBlackPawn != NoSquare && D.BlackPawnUnstoppable && SquareRank(pawn) >= SquareRank(D.AdvanceableBlackPawn)) return;
    TMove replies[32];
    const u8 n = GenerateBlackFigureMoves(child, pawn, replies);
    TChessboard& next = *B.PlyStack->ChildSlot(child.PliesLeft);
    for (int i = 0; i < n; ++i) {
        TMove r = replies[i];
        if (r.PromotionType() != 0 && r.PromotionType() != FT_QUEEN) continue;
        next = child;
        next.Parent = &child;
        const i8 made = next.MakeBlackMove(&r, false);
        if (made == 0) continue;
        if (made < 0) {
            t += 8;
            return;
        }
        if (r.PromotionType() == 0) {
            // Only a push runs: a capture leaves the pawn's file, and the officers' stop is asked for the pawn
            // on its own way.
            if (SquareFile(r.To) == SquareFile(r.From) && !CanWhiteOfficerStopBlackPawn(next, r.To)) {
                t += 2;
                return;
            }
        } else if (!CanWhiteCaptureOnField(next, SquareFile(r.To), SquareRank(r.To))) {
            t += 3;
            return;
        }
    }
}

// The advanceable white pawn: who covers its promotion field, the figure in front of it, and a lone pawn
// that Black attacks.
// White's play goes to the two files that black pawns block (the choice's watched file and its right
// neighbour): a move onto them below the pawns comes earlier; one that already stood there below both
// pawns gains nothing by it.
void TStaticScoring::ScoreBlockedPawnFiles(const TMove& m, int& s) const
{
    if (!(B.NodeFlags & 0x0040) || !B.PlyStack) return;
    const int w = B.PlyStack->SearchState.Data.PawnBlockFileLeft;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    if ((tf != w && tf != w + 1) || tr >= 7) return;
    auto bothBlocked = [&](int firstRank) {
        return HasBlackPawnInRectangle(B, w, firstRank, w) && HasBlackPawnInRectangle(B, w + 1, firstRank, w + 1);
    };
    if (!bothBlocked(std::min(tr + 1, 6))) return;
    const int ff = SquareFile(m.From), fr = SquareRank(m.From);
    if ((ff == w || ff == w + 1) && bothBlocked(std::min(fr + 1, 7))) return;
    s -= 22;
}

void TStaticScoring::ScoreAdvanceableWhitePawn(const TMove& m, TChessboard& child, int risk, int c, bool gives, int& t)
{
    const int p = D.AdvanceableWhitePawn;
    if (p >= 64) return;
    const int pf = SquareFile(p), pr = SquareRank(p);
    if (pr == 6) {
        if (D.PromotionTakerCount != 0) {
            TChessboard lifted = child;
            if (lifted.Fields[p] == WPAWN) RemoveFigure(lifted, (u8)p);
            const bool childCovered = IsFieldAttackedByWhite(lifted, pf, 7);
            if (D.PromotionFieldCovered && !childCovered) t += 1;
            if (childCovered && !D.PromotionFieldCovered) t -= 1;
            if (!D.BlackAttacksAdvanceablePawn && m.From != p && !lifted.IsFieldAttackedByBlack(pf, 7) &&
                (m.To == (D.PromotionTakers[0] & 63) || IsFieldAttackedByWhite(child, SquareFile(m.To), SquareRank(m.To))))
                t -= 2;
        }
        if (D.WhiteFigureAhead && m.From == p + 8) {
            bool counted = false;
            if (D.PromotionTakerCount != 0) {
                if (gives) {
                    t -= 1;
                    counted = true;
                }
            } else {
                t -= gives ? 2 : 1;
                counted = gives;
            }
            if (counted && risk > c) t -= std::max(risk - c, 5);
        }
    }
    if (B.WhitePawns == 1 && D.FewDefenders && D.BlackAttacksAdvanceablePawn && !D.WhiteAttacksAdvanceablePawn) {
        if (m.From == p) {
            if (!child.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To))) {
                t -= 4;
                if (IsFieldAttackedByWhite(child, SquareFile(m.To), SquareRank(m.To))) t -= 3;
            }
        } else {
            t -= (child.IsFieldAttackedByBlack(pf, pr) ? 0 : 1) + (IsFieldAttackedByWhite(child, pf, pr) ? 3 : 0);
        }
    }
}

// The lone queen's plans: blockade the black pawn, win the lone minor, and narrow the black king's region.
void TStaticScoring::ScoreLoneQueenPlans(const TMove& m, TChessboard& child, bool gives, int childKingGap, int childBishopWalk, int& t, int& s)
{
    const u8 mover = B.Fields[m.From];
    const int bk = B.BlackKingSquare();
    auto coveredNearKing = [&](const TChessboard& b, int field) {
        return KingDist(field, b.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(b, SquareFile(field), SquareRank(field));
    };
    auto sharesClearLine = [&](int a, int b) {
        const int df = SquareFile(b) - SquareFile(a), dr = SquareRank(b) - SquareRank(a);
        if (a == b || !(df == 0 || dr == 0 || std::abs(df) == std::abs(dr))) return false;
        for (int f = SquareFile(a) + Sign(df), r = SquareRank(a) + Sign(dr); MakeSquare(f, r) != b; f += Sign(df), r += Sign(dr))
            if (B.Fields[MakeSquare(f, r)] != EMPTY) return false;
        return true;
    };
    const int blockade = D.BlockadeField;
    if (mover == WQUEEN && blockade < 56) {
        const int pawn = blockade + 8, pf = SquareFile(pawn), pr = SquareRank(pawn);
        if (m.From == blockade && m.To != pawn) t += 1;
        if (m.To == pawn) {
            if (D.BlockadeFree && coveredNearKing(child, pawn) && !child.IsFieldAttackedByBlackExceptKing(pf, pr)) t -= 5;
        } else if (!D.QueenSupport && D.BlockadeFree &&
                   // The queen's own check from its destination, in a double check too (the checker field then
                   // names no single figure).
                   CanFigureReachField(child, bk, m.To) && sharesClearLine(m.To, pawn) &&
                   coveredNearKing(child, pawn) && !child.IsFieldAttackedByBlackExceptKing(pf, pr) &&
                   !child.IsFieldAttackedByBlackExceptKing(SquareFile(m.To), SquareRank(m.To)) && coveredNearKing(child, m.To) &&
                   !CanBlackDenyFieldToWhite(child, pf, pr)) {
            t -= D.SecondBlackPawns.Count > 2 ? 6 : 4;
        }
        if (m.From != blockade) {
            if (m.To == blockade) t -= 3;
            else if (m.To != pawn && sharesClearLine(m.To, blockade) && !IsBlackImmobileAfterPawnBlockFromField(child, (i8)pf, (i8)pr, m.To))
                t -= 2;
        }
    }
    const int minor = D.LoneMinorField;
    if (minor < 64 && D.MinorUndefended) {
        const int queen = child.WhiteQueenField;
        if (m.To == minor) t -= 7;
        else if (queen >= 0 && queen < 64) {
            // The queen's own check, in a double check too: the checker field then reads 64 and names no
            // figure, so asking it alone would miss a queen that checks beside a discovering figure.
            const bool queenChecks = gives && CanFigureReachField(child, bk, queen);
            const int df = SquareFile(minor) - SquareFile(queen), dr = SquareRank(minor) - SquareRank(queen);
            const bool queenLine = df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
            // A black figure pinned to its king takes nothing on the queen's field: the attacker finder that
            // passes over pinned figures is asked.
            u8 queenTaker = 0;
            if (((queenChecks && queenLine) || (gives && IsFieldAttackedByWhite(child, SquareFile(minor), SquareRank(minor))) ||
                 IsBlackFigurePinnedByWhiteFigure(child, (i8)queen)) &&
                coveredNearKing(child, queen) && !child.FindBlackAttackerOfFieldExceptKing(SquareFile(queen), SquareRank(queen), &queenTaker) &&
                !CanBlackDenyFieldToWhite(child, SquareFile(minor), SquareRank(minor)))
                t -= 5;
        }
    }
    if (minor < 64 && B.Fields[minor] == BBISHOP) {
        if (D.KingDistance < 4 && B.PliesLeft > 18 && DoesCheckDriveBlackKingToEdge(child)) s -= 2;
        if (B.PliesLeft > 16 && D.BishopWalk > 7 && m.To != minor && childBishopWalk < 5 &&
            (!D.NearKing || D.KingGap <= childKingGap))
            s += 18;
    }
    // The black king's region.
    if (minor < 64 || B.PliesLeft > 16) {
        const u8 taken = B.Fields[m.To];
        const bool takesPiece = taken != EMPTY && taken != BPAWN;
        if (!takesPiece && D.KingGap < 32 && (mover != WPAWN || KingDist(m.To, bk) <= 2)) {
            const int d = (int)GetBlackKingRegionWidth(child) - D.RegionWidth;
            if (!D.SafeCapture && !D.NearKing && !D.Squeeze && (d >= 0 || D.BishopWalk <= childBishopWalk)) t += d;
            else s += d;
        }
    }
}

// Locked position: the white king walks to the undefended black pawns.
void TStaticScoring::ScoreLockedKingMove(const TMove& m, TChessboard& child, int& t, int& s)
{
    const int pawns = D.BlockedPawns.Count + D.FreePawns.Count;
    auto lone = [&](u8 pawn) { return !D.SupportedPawns.Contains(pawn) || pawns < 2; };
    const int wk = B.WhiteKingSquare();
    int wt = 0, ws = 0;
    auto walk = [&](const TFieldList<23>& list, bool blocked) {
        bool any = false;
        for (int i = 0; i < list.Count; ++i) {
            const u8 pawn = list.Fields[i];
            const int dn = KingDist(wk, pawn);
            u8 dc = (u8)KingDist(m.To, pawn);
            if (dc == 2) CountIfNoSafeCommonNeighbour(child, &dc, (i8)SquareFile(m.To), (i8)SquareRank(m.To), (i8)SquareFile(pawn), (i8)SquareRank(pawn));
            const int d = (int)dc - dn;
            if (D.FirstPathStep[pawn] < 64) {
                any = true;
                if (m.To == D.FirstPathStep[pawn]) wt -= lone(pawn) ? 4 : 2;
                else wt += lone(pawn) ? 2 * d : d;
            }
            if (D.SecondPathStep[pawn] < 64) {
                any = true;
                if (m.To == D.SecondPathStep[pawn]) {
                    if (blocked) wt -= lone(pawn) ? 2 : 1;
                    else wt -= D.SupportedPawns.Contains(pawn) ? 1 : 2;
                } else if (lone(pawn)) {
                    wt += d;
                } else {
                    ws += 2 * d;
                }
            }
        }
        return any;
    };
    // A capture is credited by the pawn it takes; a quiet move by the walks to the pawns.
    if (B.Fields[m.To] != EMPTY) t -= D.SupportedPawns.Contains(m.To) && pawns >= 2 ? 1 : 6;
    else if (!walk(D.FreePawns, false)) walk(D.BlockedPawns, true);
    // Next to a black officer only after the move: worth a point, but not the walks' credit.
    if (HasBlackOfficerNextToField(B, (u8)SquareFile(m.To), (u8)SquareRank(m.To)) > 0 &&
        HasBlackOfficerNextToField(B, (u8)B.WhiteKingFile, (u8)B.WhiteKingRank) <= 0) {
        t -= 1;
        if (4 * wt + ws > 0) wt = ws = 0;
    }
    t += wt;
    s += ws;
}

// A check while the advanceable black pawn is one step from promotion.
void TStaticScoring::ScoreChecksAgainstRunningPawn(const TMove&, TChessboard& child, int& t, int& s)
{
    const int p = D.AdvanceableBlackPawn, pf = SquareFile(p);
    const bool doubleCheck = child.BlackKingChecker == 64;
    int checker = doubleCheck ? GetWhiteCheckerSquare(child) : child.BlackKingChecker;
    if (checker < 0 || checker > 63) return;
    if (!doubleCheck) {
        const int cf = SquareFile(checker), cr = SquareRank(checker);
        if (!(KingDist(checker, child.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(child, cf, cr))) return;
        if (child.IsFieldAttackedByBlackExceptKing(cf, cr)) return;
    }
    s -= 1;
    const int promo = pf;  // the promotion field on the first rank
    const u8 code = child.Fields[checker];
    const int df = SquareFile(checker) - pf, dr = SquareRank(checker);
    const bool straight = (code == WROOK || code == WQUEEN) && (dr == 0 || df == 0);
    // The promotion field itself lies on every line through it: a bishop standing there controls it as a
    // queen or rook does.
    const bool diagonal = (code == WBISHOP || code == WQUEEN) && std::abs(df) == std::abs(dr);
    const bool jump = code == WKNIGHT && ((std::abs(df) == 1 && dr == 2) || (std::abs(df) == 2 && dr == 1));
    if (!straight && !diagonal && !jump) return;
    bool controls = jump || checker == promo;
    if (!controls) {
        TChessboard lifted = child;
        lifted.Fields[p] = EMPTY;
        lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
        controls = IsLineEmptyBetween(lifted, checker, promo);
    }
    if (controls) t -= BlackOfficers(child) == 0 ? 4 : 2;
}

// Black's pawn play: checks against a running pawn, threats of the pawn to take, stopping it from below,
// the chase of the black pawns and their reach.
void TStaticScoring::ScoreBlackPawnPlay(const TMove& m, TChessboard& child, bool gives, bool noBlackPawnData, int& t, int& s)
{
    const int p = D.AdvanceableBlackPawn;
    if (gives && !A.PawnRace && D.BlackPawnUnstoppable && p < 64 && SquareRank(p) == 1) ScoreChecksAgainstRunningPawn(m, child, t, s);
    if (p < 64 && (!gives || A.PawnRace)) {
        const int pf = SquareFile(p), pr = SquareRank(p);
        const bool lowest = pr <= 1;
        const bool stillThere = child.Fields[p] == BPAWN;
        // Threats of the pawn to take.
        if (m.To != p && stillThere && pr >= 1 && !IsBlackPawnPinnedFor(child, p, p - 8)) {
            int level = 0;
            for (int df : {-1, 1}) {
                const int f = pf + df;
                if (level != 0 || !IsOnBoard(f, pr - 1)) continue;
                const int target = MakeSquare(f, pr - 1);
                if (IsWhiteFigure(child.Fields[target]) && !IsBlackPawnPinnedFor(child, p, target) && AreOtherWhiteFiguresFree(child, f, pr - 1) &&
                    !IsRectangleAttackedByWhiteWithFieldEmptied(child, (i8)f, 0, (i8)f, (i8)(pr - 1), (u8)p))
                    level = (df < 0 ? 3 : 2) + (lowest ? 1 : 0);
            }
            if (level == 0 && child.Fields[p - 8] == EMPTY &&
                !HasWhiteControlledFieldInAreaWithoutFigure(child, (i8)pf, 0, (i8)pf, (i8)(pr - 1), (u8)p) && AreOtherWhiteFiguresFree(child, pf, pr - 1))
                level = 2 + (lowest ? 1 : 0);
            if (level >= 3) {
                if (!gives && lowest) s += 2;
                if (m.PromotionType() == FT_QUEEN && HasSafeWhitePromotionStep(B)) {
                    // The classification takes the pawn's file (its field on the first rank) and a mode. Only
                    // mode 1 looks at the black pawn's own promotion options; mode 0 answers 1 as soon as the
                    // test of the white figure on the promotion field is done, so the rise would come whatever
                    // the pawn threatens: a wrong result for a rule that weighs that threat.
                    const i8 threat = (i8)ClassifyBlackThreatAgainstField(B, pf, 1);
                    if (threat > 0) level += 3;
                }
            }
            if (gives && level != 0 && !child.IsFieldAttackedByBlack(pf, pr) && IsFieldAttackedByWhite(child, pf, pr) &&
                !HasBlackLegalMoveWithOtherFigure(child, pf, pr))
                level = 0;
            if (level != 0) {
                if (pr < 3) t += level;
                else s += 2 * level;
            }
            if (D.BlackPawnUnstoppable) {
                const int front = p - 8;
                const int ff = SquareFile(front), fr = SquareRank(front);
                const bool sideFigure = (ff > 0 && IsWhiteFigure(B.Fields[front - 1])) || (ff < 7 && IsWhiteFigure(B.Fields[front + 1]));
                if (KingDist(child.WhiteKingSquare(), front) <= 1 && !child.IsFieldAttackedByBlack(ff, fr) && !sideFigure) t -= 3;
            }
        }
        if (lowest) ScoreStoppingFromBelow(child, gives, t, s);
        // The chase of the black pawns.
        for (int i = 0; i < D.SecondBlackPawns.Count; ++i) {
            const int q = D.SecondBlackPawns.Fields[i];
            const int dn = DistSum(B.WhiteKingSquare(), q), dc = DistSum(child.WhiteKingSquare(), q);
            bool protectedByPawn = false;
            if (SquareRank(q) < 6 && child.BlackPawns != 0)
                for (int df : {-1, 1}) {
                    const int f = SquareFile(q) + df, r = SquareRank(q) + 1;
                    if (IsOnBoard(f, r) && child.Fields[MakeSquare(f, r)] == BPAWN && !IsBlackPawnPinnedFor(child, MakeSquare(f, r), q))
                        protectedByPawn = true;
                }
            if (protectedByPawn) s -= (dn - dc) / 2;
            else s += dc - dn;
        }
    }
    if (A.PawnRace) ScorePawnRace(m, child, gives, t, s);
    if (noBlackPawnData) return;
    // The rank of the advanceable white pawn after the move (its destination when it is the pawn that moves).
    const int runnerRank = m.From == D.AdvanceableWhitePawn ? SquareRank(m.To) : SquareRank(D.AdvanceableWhitePawn);
    if (A.RookAndPawn && D.AdvanceableWhitePawn < 64 && B.BlackKingRank - 1 > 8 - runnerRank) {
        if (p >= 64 || SquareRank(p) > 2) ScoreBlackPawnAfterMove(child, t);
        return;
    }
    ScoreOutOfReach(m, child, t, s);
}

// Stopping the lowest advanceable black pawn from below: the change of the stoppable-below flag, and a pawn
// that White attacks from afar while only the black king guards it.
void TStaticScoring::ScoreStoppingFromBelow(TChessboard& child, bool gives, int& t, int& s)
{
    const int p = D.AdvanceableBlackPawn;
    const int pf = SquareFile(p), pr = SquareRank(p);
    bool held = false;
    const bool childFlag = IsStoppableBelow(child, p, true, &held);
    if (held && !RestartMark) RestartRequested = true;
    const int d = (childFlag ? 1 : 0) - (D.StoppableBelow ? 1 : 0);
    // The exception asks about the pawn's field, not about the pawn: a checking move that takes the pawn and
    // holds its field safely has stopped it for good, so its lost flag costs nothing.
    const bool won = gives && !child.IsFieldAttackedByBlack(pf, pr) && IsFieldAttackedByWhite(child, pf, pr) &&
                     !HasBlackLegalMoveWithOtherFigure(child, pf, pr);
    if (!(d < 0 && won)) {
        t -= d;
        if (BlackOfficers(child) == 0 && (WhiteOfficers(B) > 1 || D.AdvanceableWhitePawn < 64)) s -= 6 * d;
    }
    if (D.StoppableBelow && !D.BlackPawnAttacked && child.Fields[p] == BPAWN) {
        bool otherBelow = false;
        for (int r = pr + 1; r <= 2; ++r)
            if (B.Fields[MakeSquare(pf, r)] == BPAWN) otherBelow = true;
        if (!otherBelow && IsFieldAttackedByWhite(child, pf, pr) && !child.IsFieldAttackedByBlackExceptKing(pf, pr) &&
            !HasBlackLegalMoveWithOtherFigure(child, pf, pr)) {
            u8 attackers[16];
            const u8 n = child.ListWhiteFiguresAttackingField(pf, pr, attackers);
            bool far = false;
            for (int i = 0; i < n; ++i)
                if (KingDist(attackers[i] & 63, p) >= 3) far = true;
            if (far) t -= 2;
        }
    }
}

// The pawn race: how many black pawns White attacks and can win after the move, and the king's way
// to them.
void TStaticScoring::ScorePawnRace(const TMove& m, TChessboard& child, bool gives, int& t, int& s)
{
    if (child.BlackPawns == 0) {
        t -= 4;
        return;
    }
    const u8 taken = B.Fields[m.To];
    const bool capture = taken != EMPTY;
    const int tf = SquareFile(m.To), tr = SquareRank(m.To);
    const TPawnTargets& n = D.Targets;
    TPawnTargets c = AssessTargets(child);
    if (B.Fields[m.From] == WKING) {
        const u8 figure = (u8)FindFirstWhiteFigureSquare(child);
        for (int i = 0; i < D.ChaseList.Count; ++i) {
            const u8 pawn = D.ChaseList.Fields[i];
            if (KingDist(pawn, m.To) != 1 || !WinEntry(pawn) || child.Fields[pawn] != BPAWN || figure > 63) continue;
            if (!CanWhiteFigureWinBlackPawn(child, pawn, figure, 2)) continue;
            c.Total -= 1;
            c.Attacked = (u8)(c.Attacked - 1);
            c.Winnable = (u8)(c.Winnable - 1);
            c.FreeDistance = std::max(c.FreeDistance, n.FreeDistance);
            c.UnsupportedDistance = std::max(c.UnsupportedDistance, n.UnsupportedDistance);
            break;
        }
    }
    const int p = (int)child.BlackPawns - (int)B.BlackPawns;
    const int nodeTotal = std::min(n.Total, 3 - p), childTotal = std::min(c.Total, 3);
    const int nodeWin = std::min((int)n.Winnable, 2 - p), childWin = std::min((int)(i8)c.Winnable, 2);
    auto pawnBelowRank = [&](const TFieldList<23>& list, int rank) {
        for (int i = 0; i < list.Count; ++i)
            if (SquareRank(list.Fields[i]) < rank) return true;
        return false;
    };
    const bool listed = D.FirstBlackPawns.Contains(m.To) || D.SecondBlackPawns.Contains(m.To);
    int tp;
    if (!capture || tr > 4 || (tr >= 2 && !listed)) {
        const bool kingBelow = m.To >= 8 && B.WhiteKingSquare() == m.To - 8 &&
                               (pawnBelowRank(D.FirstBlackPawns, tr) || pawnBelowRank(D.SecondBlackPawns, tr));
        tp = (kingBelow ? 6 : 3) * p;
    } else {
        tp = 4 * p;
        if (!gives && IsFileBelowFieldEmpty(B, (i8)m.To) && !IsFileBelowFieldAttackedByWhite(B, (i8)m.To))
            tp -= pawnBelowRank(D.JoinedBlackPawns, tr) ? 1 : 2;
    }
    const int wkDist = KingDist(m.To, B.WhiteKingSquare());
    int sp = 5 * (nodeWin - childWin) + 3 * (nodeTotal - childTotal) + 8 * p;
    if (!(capture && wkDist == n.FreeDistance)) sp += 2 * ((int)c.FreeDistance - (int)n.FreeDistance);
    if (!(capture && wkDist == n.UnsupportedDistance)) sp += (int)c.UnsupportedDistance - (int)n.UnsupportedDistance;
    if (D.SplitFile == 0) {
        sp += 2 * (4 * ((int)n.StuckLow - (int)c.StuckLow) - (int)c.WinnableLow + (int)n.WinnableLow) - (int)c.AttackedLow + (int)n.AttackedLow;
        if (taken == BPAWN && tr <= 2 && D.JoinedBlackPawns.Contains(m.To)) sp -= 11;
    }
    bool still = WhiteOfficers(child) == 1 && child.BlackPawns > 1 && CanWhiteWinBothBlackPawns(child, D.ChaseList);
    if (D.BothPawns && taken == BPAWN) still = true;
    (void)tf;
    t += 4 * ((D.BothPawns ? 1 : 0) - (still ? 1 : 0)) + tp;
    s += sp;
    if (D.SplitFile != 0) ScoreSplitFile(m, child, t, s);
}

// Split black pawns with the file W between them: the white king and rook take their posts below them
// (the king on W or the black king's file, the rook on W's first-rank field).
void TStaticScoring::ScoreSplitFile(const TMove& m, TChessboard& child, int& t, int& s)
{
    const int W = D.SplitFile, base = MakeSquare(W, 0);
    const u8 mover = B.Fields[m.From];
    const bool kingMove = mover == WKING, rookMove = mover == WROOK, capture = B.Fields[m.To] != EMPTY;
    const int wf = B.WhiteKingFile, wr = B.WhiteKingRank, wf2 = child.WhiteKingFile, wr2 = child.WhiteKingRank;
    const int bf = B.BlackKingFile, br = B.BlackKingRank;
    const bool rookOnBaseNode = B.Fields[base] == WROOK, rookOnBaseChild = child.Fields[base] == WROOK;
    const int beside = std::abs(bf - W);
    auto lastRankTests = [&]() {
        if (!kingMove) return;
        if (bf == W && br >= 2 && m.To == MakeSquare(bf, br - 2)) t -= 5;
        else if (beside == 1 && SquareFile(m.To) == bf) t -= 5;
    };
    // 1. Quiet moves by the white king's rank.
    if (!capture) {
        if (wr == 2) {
            if (kingMove && wr2 == 1 && (br == 3 || br == 4)) t += 5;
            else if (wf != W) {
                if (kingMove && wf2 == W && beside == 1 && !rookOnBaseChild) t -= wr2 == br - 2 ? 12 : 5;
            } else if (bf == W && br == 4) {
                if (rookMove && m.To == base) t += HasBlackPawnSafeMoveOrCapture(child) ? 1 : -5;
            } else if (bf == W && br == 5) {
                if (kingMove && m.To == MakeSquare(W, 3) && rookOnBaseChild) t -= 5;
            } else if (bf != W && (br == 4 || br == 5) && beside == 1 && rookOnBaseChild) {
                if (kingMove && wf2 == bf && wr2 <= 2) t -= 5;
            }
        } else if (wr == 3 && wf == W) {
            if (rookOnBaseChild) {
                if (br == 5 && beside <= 1 && wf2 == bf) {
                    if (kingMove && m.To == m.From - 8) t += 1;
                    else t -= wr2 == 3 ? 5 : 3;
                } else if (br == 6 || br == 7) {
                    lastRankTests();
                }
            } else if (br == 5 && beside == 1 && wf2 == W) {
                t -= 5;
            }
        } else if (wr == 4 && br == 7) {
            if (rookOnBaseChild && wf == W) lastRankTests();
            else if (wr2 == 3 && wf2 != W) t -= 5;
        }
    }
    // 2. Every move that keeps the king on W or the black king's file below it.
    if (beside <= 1 && (wf2 == W || wf2 == bf) && wr2 >= 2) {
        if (wr == wr2 + 1) t += 1;
        else if (!(br >= wr + 3 && (wr > 3 || wf != W))) {
            if (!rookOnBaseNode || bf == W) t -= 2;
            if (wf2 == W && bf == W) {
                t -= 2;
                if (wr2 == br - 2 && rookMove && m.From != base && m.To != base) t += 3;
            }
        }
    }
    // 3. The rook to or from the base field.
    if (bf == W) {
        if (!capture && m.From == base && rookOnBaseNode) t += 2;
    } else if (rookMove && m.To == base && wf == bf && wr >= br - 2) {
        t -= 3;
    }
    // 4. The king's file against the black king's.
    if (br < wr2 + 4 || (wr2 <= 3 && wf2 == W)) {
        const int e = std::abs(wf2 - bf);
        const int tf = SquareFile(m.To), tr = SquareRank(m.To);
        if (!capture) s += 4 * e;
        else if (tr >= 2 && IsWhitePawnBelowOnFile(B, tf, tr)) s += e;
        else s += 2 * e;
    }
}

// Whether the black pawns get out of the black king's reach (or out of the white king's) by the move.
void TStaticScoring::ScoreOutOfReach(const TMove& m, TChessboard& child, int& t, int& s)
{
    u8 path[64] = {};
    bool o = AreBlackPawnsOutOfBlackKingReach(child, D.JoinedBlackPawns, path) != 0;
    const bool capture = B.Fields[m.To] != EMPTY;
    if (!o && D.OutOfReach && capture && B.Fields[m.From] == WKING)
        o = !CanBlackKingApproachField(child, (i8)m.To) ||
            (KingDist(child.WhiteKingSquare(), child.BlackKingSquare()) > 2 && CanWhiteKingStepIntoBlackKingPath(child, D.JoinedBlackPawns, path));
    const int d = (o ? 1 : 0) - (D.OutOfReach ? 1 : 0);
    if (d == 0) return;
    int target = D.AdvanceableBlackPawn < 64 ? D.AdvanceableBlackPawn : -1;
    if (target < 0)
        for (int i = 0; i < D.JoinedBlackPawns.Count; ++i) {
            const int q = D.JoinedBlackPawns.Fields[i];
            if (child.Fields[q] == BPAWN && (target < 0 || SquareRank(q) < SquareRank(target))) target = q;
        }
    if (target < 0) return;
    const TChessboard& b = o ? B : child;
    auto weight = [&](int king) {
        const int df = std::abs(SquareFile(king) - SquareFile(target)), dr = std::abs(SquareRank(king) - SquareRank(target));
        return 2 * std::max(df, dr) + std::min(df, dr);
    };
    const int white = weight(b.WhiteKingSquare()), black = weight(b.BlackKingSquare());
    if (white >= black) t -= 8 * d;
    else if (D.SplitFile != 0 && B.BlackKingRank > B.WhiteKingRank) s -= d;
    else if (white < black - 3) s -= (capture && KingDist(m.To, B.BlackKingSquare()) == 2 ? 20 : 4) * d;
    else s -= 20 * d;
}

// After a checking move: the most valuable black figure (value on the node) that White attacks with the
// black king lifted and that Black cannot keep defended, leaving out watched unblock fields and, for a
// quiet move, a figure the mover could have taken from its origin where Black does not guard it without
// the mover, while the black king can step away from the edge.
int TStaticScoring::LargestBlackFigureWonByCheck(const TMove& m, TChessboard& child)
{
    u8 fields[64], flags[64];
    const int bk = child.BlackKingSquare();
    const u8 king = child.Fields[bk];
    child.Fields[bk] = EMPTY;
    const u32 n = ListBlackFiguresUnderWhiteAttack(child, fields, flags);
    child.Fields[bk] = king;
    const bool quiet = B.Fields[m.To] == EMPTY;
    int best = 0;
    for (u32 i = 0; i < n; ++i) {
        const int f = fields[i];
        const int v = Value(B.Fields[f]);
        if (v <= best || B.Fields[f] == EMPTY) continue;
        if (IsFieldInDontLetFigureUnblockList(child, (i8)f)) continue;
        if (quiet && CanFigureReachField(B, f, m.From) && !B.IsFieldAttackedByBlackWithoutFigure(SquareFile(f), SquareRank(f), m.From) &&
            CanBlackKingStepAwayFromEdge(child))
            continue;
        if (CanBlackKeepFigureDefended(child, (i8)f)) continue;
        best = v;
    }
    return best;
}

}  // namespace StaticScoringDetail
