// Reply filter rules for moves of the black king: where it goes relative to the edges and its free
// squares, towards a lone white pawn, and what it finds or leaves behind on the squares around it.
#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "search/pawnraces/BlackThreatClassification.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/BlackPawnCaptureEvaluation.h"
#include "search/boardfacts/QueenLinesAndPawnSpans.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/probes/WhiteSafeChecks.h"
#include "search/replyfilters/ReplyFilterRules.h"

namespace {

int WhiteFigures(const TChessboard& b) { return b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights; }
bool IsCorner(int s) { return s == 0 || s == 7 || s == 56 || s == 63; }
int EdgeOf(int s) { return std::min(EdgeDistance[SquareFile(s)], EdgeDistance[SquareRank(s)]); }

struct TKingReply {
    TReplyFilterNode& N;
    TReplyScore& S;
    const TChessboard& B;
    TChessboard& C;
    const int From, To;
    int AppliedEdgeTerm = 0;

    TKingReply(TReplyFilterNode& n, TReplyScore& s)
        : N(n), S(s), B(*n.Board), C(*s.Child), From(s.Reply->From), To(s.Reply->To) {}

    void AdvancedWhitePawn()
    {
        if (!(B.PositionFlags & 0x0800)) return;
        S.Main += RateBlackKingDistanceToField(C, N.LastWhitePawnFile, N.LastWhitePawnRank) - N.LastWhitePawnKingRating;
    }

    void Edges()
    {
        const int eOld = EdgeDistance[SquareFile(From)] + EdgeDistance[SquareRank(From)];
        if (B.Heur & SH_KEEPKINGONTHEEDGE) {
            if (C.BlackKingEdgeDistance() != 0) S.Fine -= 4 + eOld;
        } else if (B.Heur & SH_KEEPKINGWITHINEXTEDGE) {
            if (EdgeOf(To) > EdgeOf(From)) S.Fine -= 2 + eOld;
        }
    }

    void FreeSquares()
    {
        if (!(B.Heur & SH_ASSERTBLACKKINGSURROUNDED) || N.Near8) return;
        const int after = CountLiftedBlackKingFreeFields(C);
        if (N.BlackKingFreeFields <= after || (!S.CapturedType && C.WhiteKingChecker < 0)) S.Fine += 2 * (N.BlackKingFreeFields - after);
    }

    // True when the rule applied (the edge and neighbourhood rules are then left out).
    bool LonePawn()
    {
        if (!(B.NodeFlags & 0x0400) || B.WhitePawns != 1 || B.WhiteRooks + B.WhiteQueens != 0) return false;
        int p = -1;
        for (int q = 8; q < 56 && p < 0; ++q)
            if (B.Fields[q] == WPAWN) p = q;
        if (p < 0) return false;
        if (To == p) {
            S.Main -= B.WhiteBishops + B.WhiteKnights <= 1 ? 3 : 1;
            return true;
        }
        const int s = p + 8;
        auto d = [&](int a) {
            const int df = AbsInt(SquareFile(a) - SquareFile(s)), dr = AbsInt(SquareRank(a) - SquareRank(s));
            return 2 * std::max(df, dr) + std::min(df, dr);
        };
        S.Fine += d(To) - d(From);
        return true;
    }

    int EdgeTermOfNewSquare()
    {
        const int b = C.BlackKingEdgeDistance();
        const int corner = IsCorner(To) ? 1 : 0;
        if (B.NodeFlags & 0x0008) return (b != 0 ? 1 - b : 2 * corner + 1) - N.EdgeCode;
        if (N.LightWhiteWithPawnTargets) {
            if (N.Near8) return 0;
            const int limit = (KingDistance(C.WhiteKingSquare(), C.BlackKingSquare()) <= 3 && WhiteFigures(C) > 1) ? 2 : 1;
            if (CountLiftedBlackKingFreeFields(C) > limit) return 0;
        }
        if (!(B.NodeFlags & 0x0002)) return (b != 0 ? 1 - b : 4 * (corner + 1)) - N.EdgeCode;
        int c = (b != 0 ? 1 - b : 8 * corner + 12) - N.EdgeCode;
        if (c == 0) {
            // White's rooks and queens are those it had before the reply, a heavy figure the king takes included.
            if (b == 0 && B.WhiteRooks + B.WhiteQueens < 2) S.Main -= 2;
            return 0;
        }
        if (c >= 4) c += 8;
        else if (c <= -4) c -= 8;
        if (c > 0 && S.CapturedRank > 1) c = 0;
        return c;
    }

    void EdgeCode()
    {
        const int c = EdgeTermOfNewSquare();
        const bool inner = SquareFile(To) >= 1 && SquareFile(To) <= 6 && SquareRank(To) >= 1 && SquareRank(To) <= 6;
        if ((B.Heur & SH_ASSERTBLACKKINGSURROUNDED) && c >= 0 && inner) return;
        S.Fine += c;
        AppliedEdgeTerm = c;
    }

    bool FewWhiteFiguresOnChild() const
    {
        const int n = WhiteFigures(C);
        return n < 2 || (C.WhiteQueens + C.WhiteRooks == 0 && n < 3);
    }

    void TakeBackEdgeTerm()
    {
        if (AppliedEdgeTerm > 0) S.Fine -= AppliedEdgeTerm;
        AppliedEdgeTerm = 0;
    }

    // The pawn on q stands on a line of the board's black king that its push leaves (a rank or a diagonal;
    // on the board's edge only the edge line it shares with the king) and is pinned there.
    bool PawnPinnedForPush(const TChessboard& b, int q) const { return q >= 8 && IsPinnedForCapture(b, false, q, q - 8); }

    // A listed pawn beside the king's new field that White does not stop. Pinned for its push before the
    // king's move and no longer after it, the king has released it: the more of the pawn's path the king
    // now stands beside, the more; on the second rank with Black's threats leaving it free it weighs on the
    // main score, the more so against few white figures, which also gives back a positive edge term. A pawn
    // that was free before gets only the second-rank term, and only while the king's move does not pin it.
    void ListedPawnBeside(int q)
    {
        const int f = SquareFile(q), r = SquareRank(q);
        if (!EvaluateBlackPawnCaptureOnField(C, (u8)f, (i8)r)) {
            S.Fine += C.WhiteRooks + C.WhiteQueens != 0 ? 1 : 4;
            return;
        }
        const bool pinnedAfter = PawnPinnedForPush(C, q);
        if (!PawnPinnedForPush(B, q)) {
            if (!N.Near14 && r == 1 && !pinnedAfter && (i8)ClassifyBlackThreatAgainstField(C, f, 1) <= 0) S.Main -= 1;
            return;
        }
        if (pinnedAfter) return;
        int t = 0;
        if (KingDistance(q - 8, To) == 1) {
            t = 2;
            for (int s = q - 16; s >= 0; s -= 8)
                if (KingDistance(s, To) != 1) t = 1;
        }
        S.Fine -= 2 + t;
        if (!N.Near14 && r == 1 && (i8)ClassifyBlackThreatAgainstField(C, f, 1) <= 0) {
            if (FewWhiteFiguresOnChild()) {
                S.Main -= 2;
                TakeBackEdgeTerm();
            } else {
                S.Main -= 1;
            }
        }
    }

    void UnlistedPawnBeside(int q)
    {
        const int f = SquareFile(q), r = SquareRank(q);
        const bool light = HasWeakWhiteForce(C);
        if (!EvaluateBlackPawnCaptureOnField(C, (u8)f, (i8)r)) {
            if (q == To + 8 && !S.CapturedType) {
                if (light && !IsAnyPawnOrWhiteKingInFrontSpanOfBlackPawn(C, f, r)) S.Fine += 2;
                return;
            }
            if (KingDistance(q, From) == 1 || !light || IsAnyPawnOrWhiteKingInFrontSpanOfBlackPawn(C, f, r)) return;
            if (IsFieldAttackedByWhite(C, f, r) && !IsFieldAttackedByBlackExceptKingWithoutFigure(C, f, r, From)) {
                S.Main -= 1;
                return;
            }
            if (q < 8) return;
            const int s = q - 8;
            const u8 code = C.Fields[s];
            const bool pressed = IsFieldAttackedByWhite(C, SquareFile(s), SquareRank(s)) || (IsWhiteFigure(code) && code != WQUEEN && code != WKING);
            if (pressed && !IsFieldAttackedByBlackExceptKingWithoutFigure(C, SquareFile(s), SquareRank(s), From)) S.Fine -= 3;
            return;
        }
        if (C.WhiteRooks + C.WhiteQueens == 0) {
            S.Fine -= 4;
        } else if (light) {
            bool lower = false;
            for (int i = 0; i < N.PawnsL1.Count; ++i) lower = lower || SquareRank(N.PawnsL1.Fields[i]) < r;
            S.Fine -= lower ? 1 : 4;
        } else {
            S.Fine -= 1;
        }
        if (!N.Near14 && r == 1 && (i8)ClassifyBlackThreatAgainstField(C, f, 1) <= 0) {
            if (FewWhiteFiguresOnChild()) {
                S.Main -= 3;
                TakeBackEdgeTerm();
            } else {
                S.Main -= 2;
            }
        }
    }

    // Black's figure the king leaves behind, when White wins it: a bishop, rook, queen or knight only. A pawn
    // in any form (the blocked one, 0xA2, too) is none.
    void FigureLeftBehind(int qq)
    {
        const u8 code = B.Fields[qq];
        if ((code != BBISHOP && code != BROOK && code != BQUEEN && code != BKNIGHT) || KingDistance(qq, To) == 1) return;
        u8 white[32], black[32];
        const int nw = C.ListWhiteFiguresAttackingField(SquareFile(qq), SquareRank(qq), white);
        if (nw == 0) return;
        const int nb = ListBlackFiguresAttackingFieldWithXRayMarkPinned(C, SquareFile(qq), SquareRank(qq), black);
        if (CountFreeAttackers(white, nw) > CountFreeAttackers(black, nb)) S.Main += GetFigureRank(B, N, code, true);
    }

    // The gate of the neighbourhood scan and of the escort sums behind it.
    bool NeighbourhoodGateOpen() const
    {
        if ((B.Heur & SH_FINDFORCEDMATE) || N.Near8) return false;
        return N.BlackKingFreeFields > 1 || (B.WhiteQueens == 0 && (B.WhiteRooks == 0 || B.WhiteRooks + B.WhiteBishops + B.WhiteKnights < 2));
    }

    void Neighbourhood()
    {
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if (df == 0 && dr == 0) continue;
                const int f = SquareFile(To) + df, r = SquareRank(To) + dr;
                if (f >= 0 && f <= 7 && r >= 0 && r <= 7) {
                    const int q = MakeSquare(f, r);
                    const u8 code = B.Fields[q];
                    if (IsWhiteFigure(code)) {
                        if (KingDistance(q, From) != 1 && !IsFieldAttackedByWhite(C, f, r)) {
                            if (code == WPAWN && IsAnyPawnOrWhiteKingInFrontSpan(B, f, r) && (N.PawnsL1.Count || N.PawnsL2.Count)) S.Fine -= 1;
                            else S.Main -= 1;
                        }
                    } else if (code == BPAWN) {
                        if (N.PawnsL1.Contains((u8)q)) ListedPawnBeside(q);
                        else UnlistedPawnBeside(q);
                    }
                }
                if (S.CapturedRank >= 2) continue;
                const int bf = SquareFile(From) + df, br = SquareRank(From) + dr;
                if (bf >= 0 && bf <= 7 && br >= 0 && br <= 7) FigureLeftBehind(MakeSquare(bf, br));
            }
    }

    void SaveQueenRook()
    {
        if (N.Near14 || !(B.Heur & SH_SAVEQUEENROOK)) return;
        if (SearchWhiteMovesWithBlackPassing(C, 255)) return;
        if (C.BlackQueens == 0) S.Fine -= 3;
        else S.Main -= 2;
    }
};

} // namespace

// Counted up from nothing, so no shape of list can take the count below zero or above the list's length.
// A pinned entry does not count. After a pinned battery entry (a figure behind another on its line, marked
// 128) each following entry does not count either as long as the entry just before it carries the battery
// mark; the first following entry whose predecessor lacks the mark ends the run and is counted as usual.
int CountFreeAttackers(const u8* list, int n)
{
    int c = 0;
    bool inRun = false;
    for (int i = 0; i < n; ++i) {
        const u8 e = list[i];
        if (inRun && (list[i - 1] & 128)) continue;
        inRun = false;
        if (e & 64) {
            inRun = (e & 128) != 0;
            continue;
        }
        ++c;
    }
    return c;
}

void ScoreKingReplyByKingRules(TReplyFilterNode& node, TReplyScore& s)
{
    if (s.CentreDistanceChanged) return;
    TKingReply k(node, s);
    k.AdvancedWhitePawn();
    if (node.Board->Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE)) k.Edges();
    k.FreeSquares();
    if (!k.LonePawn()) {
        k.EdgeCode();
        // A closed gate skips the escort sums of the listed pawns as well as the scan. The frame's list of the
        // chain puts the sums after the king rules for every king reply; the king rules' own account, which
        // defines the scan and its gate, goes from the scan's last direction on to the sums and from a scan
        // that does not run straight to the SH_SAVEQUEEN/ROOK test, so the sums run only behind the open gate.
        if (k.NeighbourhoodGateOpen()) {
            k.Neighbourhood();
            ScoreKingReplyByPawnListProximity(node, s);
        }
    }
    k.SaveQueenRook();
    ScoreKingReplyByWhiteThreats(node, s);
}
