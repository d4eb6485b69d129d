// Reply filter rules: the traced diagonal figure, captures and promotions.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardmeasures/BlackReplyScoring.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/LiftedBoards.h"
#include "search/probes/MaterialGainSearch.h"
#include "search/replyfilters/ReplyFilterRules.h"
#include "search/boardfacts/SafeWhitePromotion.h"

namespace {

constexpr u16 PromotionProbePlies = 13;
constexpr u16 DeepPromotionPlies = 19;

bool IsOfficer(u8 code)
{
    const u8 t = FigureType(code);
    return t == FT_BISHOP || t == FT_ROOK || t == FT_QUEEN || t == FT_KNIGHT;
}

void ScoreTracedFigure(const TReplyFilterNode& node, TReplyScore& s)
{
    const TChessboard& b = *node.Board;
    const TMove& m = *s.Reply;
    if (node.DiagonalFigureSquare != m.From) return;
    if (s.CapturedType) s.Main -= GetFigureRank(b, node, s.CapturedType, false);
    // The diagonal through the black king of the node's board: when the traced figure is the king itself,
    // its step leaves that diagonal or stays on it.
    if (AbsInt(SquareFile(m.To) - b.BlackKingFile) != AbsInt(SquareRank(m.To) - b.BlackKingRank)) s.Main -= 20;
}

void ScoreCaptureWeight(const TReplyFilterNode& node, TReplyScore& s)
{
    TChessboard& b = *node.Board;
    const TMove& m = *s.Reply;
    const TSearchStateData& st = b.PlyStack->SearchState.Data;
    const bool ffm = (b.Heur & SH_FINDFORCEDMATE) != 0;
    s.CapturedRank = (u8)GetFigureRank(b, node, s.CapturedType, false);
    s.Main -= s.CapturedRank;
    if (node.Near8) return;
    if (ffm && (st.PreliminaryPass || st.CustomThreatLevel || !(st.FFMAddCaptures || st.FFMThreatLevel >= 5))) return;
    const u8 w = FindBestBlackFigureWonByWhiteFigure(b, m.To);
    if (w >= 64 || w == m.From || !IsBlackFigure(b.Fields[w]) || !IsOfficer(b.Fields[w])) return;
    if (!ffm || st.FFMThreatLevel >= 5 || (st.FFMAddCaptures && KingDistance(w, b.BlackKingSquare()) <= 3))
        s.Main -= GetFigureRank(b, node, b.Fields[w], true);
}

// Captures of a rook or queen. False when the promotion verdict took the place of the general terms.
void ScoreHeavyCapture(const TReplyFilterNode& node, TReplyScore& s)
{
    TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const bool ffm = (b.Heur & SH_FINDFORCEDMATE) != 0;
    const int whiteHeavy = b.WhiteRooks + b.WhiteQueens;
    if (ffm && s.CapturedType == FT_QUEEN) {
        if (!HasSecureCheckingWhitePawnPromotion(c)) {
            s.Main -= 11;
            return;
        }
    } else if (ffm && s.CapturedType == FT_ROOK && whiteHeavy == 1) {
        if (!HasSecureWhitePawnPromotion(c)) {
            s.Main -= (c.WhitePawns != 0 || c.WhiteBishops + c.WhiteKnights > 1) ? 7 : 11;
            return;
        }
    }
    if (whiteHeavy == 1) {
        s.Fine -= ffm ? 6 : 2;
        if (c.WhitePawns == 0 && c.WhiteBishops + c.WhiteKnights <= 1) s.Main -= 11;
    } else if (b.BlackRooks + b.BlackQueens != 0) {
        s.Fine -= 2;
    }
}

void ScorePawnCapture(const TReplyFilterNode& node, TReplyScore& s)
{
    TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    const int toRank = SquareRank(m.To);
    if (toRank == 6) {
        if (IsWhitePawnPromotionSecure(b, m.To)) {
            if (c.WhiteRooks + c.WhiteQueens == 0) s.Fine -= 10;
            else if (c.WhiteQueens == 0) s.Fine -= 6;
        }
    } else if (!(b.NodeFlags & 0x0002)) {
        s.Fine += 3;
    }
    if (node.WhiteFigureCount != 0) return;
    // A retake spares the reply only while White keeps a pawn: taking White's last pawn always counts.
    if (!node.Near8 && b.WhitePawns != 1 && CanWhiteCaptureOnField(c, SquareFile(m.To), toRank)) return;
    if (node.AdvancedWhitePawnSquare < 64 && toRank == SquareRank(node.AdvancedWhitePawnSquare)) s.Main -= 1;
    else s.Fine -= 1;
}

void ScorePromotionState(const TReplyFilterNode& node, TReplyScore& s)
{
    TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    enum { NotTested, None, Found } state = NotTested;
    const bool assert = (b.Heur & SH_ASSERTBLACKKINGSURROUNDED) != 0;
    if ((b.NodeFlags & 0x0100) || ((assert || (b.Heur & SH_FINDFORCEDMATE)) && node.BlackFigureCount > 3 &&
                                   b.GetBlackMaterialPoints() > b.GetWhiteMaterialPoints())) {
        state = HasSecureWhitePawnPromotion(c) ? Found : None;
        if (state == None) s.Main -= s.CapturedRank;
    }
    if (assert && node.WhiteFigureCount < 4 && KingDistance(s.Reply->To, c.BlackKingSquare()) <= 2)
        if (state == None || (state == NotTested && !HasSecureWhitePawnPromotion(c))) s.Main -= 5;
}

void ScoreCaptureBesideEdgeKing(const TReplyFilterNode& node, TReplyScore& s)
{
    TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    if (node.Near14 || !(b.NodeFlags & 0x0002) || b.BlackKingEdgeDistance() != 0 || c.BlackKingEdgeDistance() != 0) return;
    if (c.WhiteRooks + c.WhiteQueens != 0 && s.CapturedRank < 3) return;
    const int to = s.Reply->To;
    if (CountLiftedBlackKingFreeFields(c) >= 3 && !CanWhiteSafelyMoveToField(c, SquareFile(to), SquareRank(to))) s.Main -= 3;
}

int ScorePromotion(const TReplyFilterNode& node, TReplyScore& s, bool mayProbe)
{
    TChessboard& b = *node.Board;
    TChessboard& c = *s.Child;
    const TMove& m = *s.Reply;
    const u8 promoted = m.PromotionType();
    s.Fine -= 2;
    bool attacked = false;
    if (!node.Near14) {
        attacked = IsFieldAttackedByWhite(c, SquareFile(m.To), SquareRank(m.To));
        if (attacked && !c.IsFieldAttackedByBlack(SquareFile(m.To), SquareRank(m.To))) {
            if (promoted == FT_QUEEN) s.Fine -= 1;
            return 0;
        }
    }
    if (promoted == FT_QUEEN) {
        int t = s.Main - (((b.NodeFlags & 0x0002) || node.WhiteFigureCount < 2) ? 6 : 4);
        if (b.PliesLeft >= DeepPromotionPlies) s.Fine -= 2;
        if ((b.Heur & (SH_DONTLETPROMOTEDQUEENMOVE | SH_DONTLETPROMOTEDFIGUREMOVE)) && !attacked) t -= node.WhiteFigureCount < 3 ? 3 : 1;
        if (b.Heur & SH_SAVEQUEENROOK) t -= 7;
        s.Main = (i16)t;
    } else {
        s.Main -= GetFigureRank(b, node, (u8)(FC_BLACK | promoted), true);
        if ((b.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) && !attacked) s.Fine -= 2;
    }
    if (c.WhiteKingChecker < 0 || b.PliesLeft < PromotionProbePlies || CountWhiteKingFreeNeighbourFields(c) > 2) return 0;
    s.Fine -= 2;
    if (!mayProbe || b.Pass >= 2) return 0;
    // Not without heuristics either: a pass without them is exact (a solve with no heuristic runs its
    // first pass so, and its drivers take a node's "no mate" as the refutation of a first move). There a
    // probe of three plies that finds no mate would refute the node, though White may mate with the plies
    // it has left: a first move that mates would be lost for good.
    if (b.Heur == 0) return 0;
    // The probe's own deepening answers nothing inside a deepening search (MateProbeNothing), so the
    // rule then only costs the fine score.
    switch (FindMateByIterativeDeepening(c, 2, 2, true)) {
    case MateProbeDoubtful: return -1;
    case MateProbeRefuted: return -2;
    // A stop, a skip or a repetition bound cut the probe short: neither mate nor no mate, the node
    // passes the cut on as the repetition code.
    case MateProbeStopped: return -3;
    default: return 0;
    }
}

} // namespace

int CountLiftedBlackKingFreeFields(const TChessboard& board)
{
    // The count without a copy of the board wherever the king stands on it.
    if (board.BlackKingFile >= 0) return FreeFieldsOfLiftedBlackKing(board);
    TChessboard lifted = board;
    LiftFigureOff(lifted, lifted.BlackKingSquare());
    return CountBlackKingFreeFields(lifted);
}

int ScoreReplyByCaptureAndPromotionRules(TReplyFilterNode& node, TReplyScore& s, bool mayProbe)
{
    const TMove& m = *s.Reply;
    ScoreTracedFigure(node, s);
    if (s.CapturedType) {
        ScoreCaptureWeight(node, s);
        if (s.CapturedRank > 2) ScoreHeavyCapture(node, s);
        if (s.CapturedRank == 1) ScorePawnCapture(node, s);
        else ScorePromotionState(node, s);
        ScoreCaptureBesideEdgeKing(node, s);
    }
    ScoreReplyNearingBlackKing(node, s);
    if (m.PromotionType() != 0) return ScorePromotion(node, s, mayProbe);
    return 0;
}
