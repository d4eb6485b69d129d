// The rule groups of the defender reply filter's scoring chain after the king-zone rules, in the
// order the chain calls them. Each changes only the reply's two accumulators, unless it says so.
#pragma once
#include "core/AttacksGeometry.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/ReplyFilterNode.h"

// Free squares of the black king with the king lifted off its square.
int CountLiftedBlackKingFreeFields(const TChessboard& board);

// The rules of the special heuristics in force (none when Heur is 0). Sets the reply's
// SH_DONTLETFIGUREUNBLOCK adjustment and whether it changed the black king's centre distance.
void ScoreReplyBySpecialHeuristicRules(TReplyFilterNode& node, TReplyScore& reply);

// What a reply takes and promotes to, and the figure SH_DONTLEAVEMAINDIAGONAL traces. Returns 0, or
// a verdict for a checking promotion of pass 1 after which the short probe (depth 2, White's mate in one
// first) finds no mate for White: -1 when it found none with doubt, -2 without doubt, -3 when a stop, a
// skip or a repetition bound cut it short (the filter copies the repetition bound up); 0 otherwise. The
// filter ends with it (the analysis' filter reports the reply and goes on; the reply's scores are
// complete either way). The probe runs only with mayProbe and never without heuristics (Heur 0).
int ScoreReplyByCaptureAndPromotionRules(TReplyFilterNode& node, TReplyScore& reply, bool mayProbe);

// White's material is light on the board: one figure, two minors, or under SH_KEEPKINGONTHEEDGE
// Black with a figure and three advanced pawns.
bool HasWeakWhiteForce(const TChessboard& board);

// Replies of the black king: its edges, free squares, a lone white pawn and its neighbourhood, then
// the pawn-list proximity, the SH_SAVEQUEENROOK test and (under SH_FINDFORCEDMATE) the threat
// measurement. Nothing when the reply changed the king's centre distance under its heuristic.
void ScoreKingReplyByKingRules(TReplyFilterNode& node, TReplyScore& reply);
// The attackers of an attacker list (fields, +64 pinned, +128 through the entry before) that take part
// in an exchange: neither pinned nor an x-ray entry after a pinned x-ray entry. Between 0 and n.
int CountFreeAttackers(const u8* list, int n);

// The pawn race: the black king's distance to the listed black pawns (king replies).
void ScoreKingReplyByPawnListProximity(TReplyFilterNode& node, TReplyScore& reply);
// The pawn race of every reply: whether White can still win the listed pawns; then a pawn reply's
// own rules, or for another figure the stop-square block followed by the figure rules.
void ScoreReplyByPawnRaceRules(TReplyFilterNode& node, TReplyScore& reply);

// Replies of a black bishop, knight, rook or queen: can White win the figure, how its mobility and
// its reach around both kings change, and patterns of the special heuristics.
void ScoreFigureReplyByFigureRules(TReplyFilterNode& node, TReplyScore& reply);

// Replies that attack the white queen, directly or by uncovering a slider.
void ScoreReplyByQueenAttackRules(TReplyFilterNode& node, TReplyScore& reply);
// After a reply that attacks the white queen (White to move on the board, its tracked queen square
// valid): White has no rook, at most one bishop or knight, no safe line move of the queen and no
// promotion to fall back on (the safe white promotion test; in check a running seventh-rank pawn; else
// a sixth-rank pawn that runs escorted or whose step leaves Black no legal move and no check), so the
// attack is likely to win the queen.
bool IsWhiteQueenAttackDecisive(TChessboard& child);

// White's best pawn, a lost promotion, the guard of the black king on the edge, a lone black figure
// and White's figures on lines the reply opened.
void ScoreReplyByLatePawnEdgeAndExchangeRules(TReplyFilterNode& node, TReplyScore& reply);

// Under SH_FINDFORCEDMATE, after a reply of the black king: how much White still threatens. The
// ply stack's hand-over fields serve as the move subset for the call and are cleared on return.
void ScoreKingReplyByWhiteThreats(TReplyFilterNode& node, TReplyScore& reply);

// The closing rules of every reply: forced-mate outlook, pinned white figures beside the white
// king, no White answer, material-gain replies.
void ScoreReplyByClosingRules(TReplyFilterNode& node, TReplyScore& reply);

// The gates of the rule groups, asked by the scoring chain before it calls a group: false only where every
// rule of the group leaves the reply's scores and everything else as they are, so the call is spared.

// A black bishop, knight, rook or queen moves: the only replies the figure rules score.
inline bool IsScoredByFigureRules(const TReplyScore& reply)
{
    const u8 m = reply.MovingFigure;
    return m == BBISHOP || m == BKNIGHT || m == BROOK || m == BQUEEN;
}

// The first list of black pawns is empty and the reply is not a pawn's: the pawn race rules have nothing to
// score, and only the figure rules are left.
inline bool LeavesPawnRaceToFigureRules(const TReplyFilterNode& node, const TReplyScore& reply)
{
    return node.PawnsL1.Count == 0 && reply.MovingFigure != BPAWN;
}

// The reply neither moves the traced diagonal figure, nor captures, nor promotes: of the capture and
// promotion rules only the step next to the black king counts (ScoreReplyNearingBlackKing).
inline bool IsQuietForCaptureRules(const TReplyFilterNode& node, const TReplyScore& reply)
{
    return node.DiagonalFigureSquare != reply.Reply->From && reply.CapturedType == 0 && reply.Reply->PromotionType() == 0;
}

// A reply of a figure other than the king that steps next to the black king from a square not next to it.
inline void ScoreReplyNearingBlackKing(const TReplyFilterNode& node, TReplyScore& reply)
{
    if (reply.MovingFigure == BKING) return;
    const TMove& m = *reply.Reply;
    // The king's neighbours as a set: one step away is one of them.
    if (node.GateTermsMade && node.BlackKingRingValid) {
        if ((node.BlackKingRing >> m.To & 1) && !(node.BlackKingRing >> m.From & 1)) reply.Fine += 1;
        return;
    }
    const int bk = node.Board->BlackKingSquare();
    if (bk < 64) {
        const u64 ring = StepTargets.King[bk];
        if ((ring >> m.To & 1) && !(ring >> m.From & 1)) reply.Fine += 1;
    } else if (KingDistance(m.To, bk) == 1 && KingDistance(m.From, bk) != 1) {
        reply.Fine += 1;
    }
}

// The queen rules have a reason to look at the reply: its destination stands to the white queen as the moving
// figure attacks (a rook on the queen's file or rank, a bishop on a diagonal, a knight a jump away, a pawn
// beside it), or its from-square is on a line with the queen with nothing between them on the reply's board
// and a black slider of that line's kind behind it (uncovered by the reply). Every other reply leaves the
// rules without a term to score and without a test to run: both attacks start from these geometries.
inline bool MayQueenAttackRulesScore(const TReplyScore& reply)
{
    const TChessboard& c = *reply.Child;
    const int q = c.WhiteQueenField;
    if (q < 0 || q >= 64) return false;
    const int to = reply.Reply->To;
    if (to >= 64) return true;
    u64 direct = 0;
    switch (FigureType(reply.MovingFigure)) {
    case FT_ROOK: direct = LineTables.Straights[q]; break;
    case FT_BISHOP: direct = LineTables.Diagonals[q]; break;
    case FT_KNIGHT: direct = StepTargets.Knight[q]; break;
    case FT_PAWN: direct = StepTargets.King[q]; break;
    default: break;
    }
    if ((direct | 1ull << q) >> to & 1) return true;
    const int from = c.LastMove.From, moved = c.LastMove.To;
    if (from >= 64 || moved >= 64 || from == q || RayTables.Direction[from][q] == 255) return false;
    const u64 occupied = OccupiedSquares(c.Fields);
    if (SquaresBetween(from, q) & occupied) return false;
    // Uncovered by a black reply: the first figure beyond the from-square, seen from the queen, is a black
    // slider of the line's kind.
    if (!IsBlackFigure(c.Fields[moved])) return true;
    const int d = RayTables.Direction[q][from];
    const u64 beyond = RayTables.Ray[from][d] & occupied;
    if (beyond == 0) return false;
    const u8 code = c.Fields[NearestOnRay(beyond, d)];
    return IsDiagonalDirection(d) ? IsBlackDiagonalSlider(code) : IsBlackLineSlider(code);
}

// The plies from which the late rules look at the lines a reply opens.
inline constexpr u16 OpenedLineRulePlies = 33;

// One of the late rules has a reason to look at the reply: White's advanceable pawn under its node flag, a
// secure white promotion to lose, an edge heuristic with the reply's figure leaving a square beside the black
// king (the edge guard's own test), the lone black figure's threat, or a node far from the leaves for the
// opened lines.
// The late rules' terms that hold for every reply of the pass: a secure white promotion, the lone black
// figure's threat, a node far from the leaves.
inline bool AreLateRulesOpenAtNode(const TReplyFilterNode& node)
{
    return node.WhitePromotes || node.LoneBlackFigureThreat == 2 || (node.Board->PliesLeft > OpenedLineRulePlies && !node.Near8);
}

inline bool MayLateRulesScore(const TReplyFilterNode& node, const TReplyScore& reply)
{
    const TChessboard& b = *node.Board;
    if (((b.NodeFlags & 0x0008) && node.AdvancedWhitePawnSquare < 64) || (node.GateTermsMade ? node.LateRulesOpen : AreLateRulesOpenAtNode(node)))
        return true;
    if (!(b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE))) return false;
    // Beside the reply's black king: the node's king, unless the king itself moved.
    const int from = reply.Reply->From;
    if (reply.MovingFigure != BKING && node.GateTermsMade && node.BlackKingRingValid) return (node.BlackKingRing >> from & 1) != 0;
    const int king = reply.Child->BlackKingSquare();
    return king < 64 ? (StepTargets.King[king] >> from & 1) != 0 : KingDistance(from, king) == 1;
}

// The squares on a line with the white king and not beside it (all squares without the king on a square):
// the white king stays on its square through every black reply, so the node's set serves them all.
inline u64 WhiteKingPinLineSquares(const TChessboard& board)
{
    const int wk = board.WhiteKingSquare();
    return wk < 64 ? (LineTables.Straights[wk] | LineTables.Diagonals[wk]) & ~StepTargets.King[wk] : ~0ull;
}

// The pin rule's geometry on the reply's board: a bishop, rook or queen on the destination (a promoted one as
// well as one that moved there) on a line with the white king and not beside it. Only such a reply can pin a
// white figure to the king; the rule asks the pin itself of these alone.
inline bool MayReplyPinWhiteFigure(const TReplyFilterNode& node, const TChessboard& child, int to)
{
    const u8 t = FigureType(child.Fields[to]);
    if (t != FT_BISHOP && t != FT_ROOK && t != FT_QUEEN) return false;
    return to >= 64 || (node.WhiteKingPinSquares >> to & 1) != 0;
}

// One of the first rules has a reason to look at the reply: the white king on the edge away from the
// leaves, a running black pawn the reply leaves, a figure reply away from the leaves, a check, dominant
// black material with a reply that may pin (the pin rule's geometry), or a first-rank unit in front of a
// black pawn.
// The first rules' term that holds for every reply of the pass: the white king on the edge away from the
// leaves.
inline bool AreKingZoneRulesOpenAtNode(const TReplyFilterNode& node)
{
    const TChessboard& b = *node.Board;
    return !node.Near14 && (b.WhiteKingFile == 0 || b.WhiteKingFile == 7 || b.WhiteKingRank == 0 || b.WhiteKingRank == 7);
}

inline bool MayKingZoneAndCheckRulesScore(const TReplyFilterNode& node, const TReplyScore& reply)
{
    const TChessboard& b = *node.Board;
    const int from = reply.Reply->From;
    const u8 type = FigureType(reply.MovingFigure);
    const bool figure = type == FT_BISHOP || type == FT_ROOK || type == FT_QUEEN || type == FT_KNIGHT;
    return (node.GateTermsMade ? node.KingZoneRulesOpen : AreKingZoneRulesOpenAtNode(node)) ||
           (node.RunningBlackPawnSquare <= 63 && from != node.RunningBlackPawnSquare) || (!node.Near8 && figure) ||
           reply.Child->WhiteKingChecker >= 0 || (SquareRank(from) == 0 && b.Fields[from + 8] == BPAWN) ||
           (node.BlackMaterialDominant && MayReplyPinWhiteFigure(node, *reply.Child, reply.Reply->To));
}

// One of the special heuristics' rules has a reason to look at the reply (the dispatch of
// ScoreReplyBySpecialHeuristicRules, with the centre-distance rule's own exits of the node and the child).
inline bool MaySpecialHeuristicRulesScore(const TReplyFilterNode& node, const TReplyScore& reply)
{
    const TChessboard& b = *node.Board;
    const u32 heur = b.Heur;
    // Every rule below asks for one of these heuristics: without them, one test answers for all.
    constexpr u32 Asked = SH_DONTLETFIGUREUNBLOCK | SH_FINDFORCEDMATE | SH_DONTLOSEANYFIGURES | SH_SEASNAKE | SH_SWEEPINGWHITEROOK |
                          SH_KEEPKINGWITHINEXTEDGE;
    if (!(heur & Asked)) return false;
    const bool followList = !node.VerifyHeuristics && (heur & SH_FINDFORCEDMATE) && (node.EntryHeur & SH_DONTLETFIGUREUNBLOCK);
    if (((heur & SH_DONTLETFIGUREUNBLOCK) || followList) && !node.Reduced && b.PliesLeft > 2) return true;
    if ((heur & SH_DONTLOSEANYFIGURES) && (heur & SH_ASSERTBLACKKINGSURROUNDED)) return true;
    if (heur & (SH_SEASNAKE | SH_SWEEPINGWHITEROOK)) return true;
    const TChessboard& c = *reply.Child;
    return (heur & SH_KEEPKINGWITHINEXTEDGE) && !node.Near14 && c.WhiteRooks + c.WhiteQueens == 0 && !(b.PositionFlags & 0x0800);
}
