// What the defender reply filter knows of its node (Black to move) and of the reply it scores.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"

// Values computed once per filter call, and at the start of every scoring pass.
struct TReplyFilterNode {
    TChessboard* Board = nullptr;
    // The short searches' filter: every node is taken as one near the leaves.
    bool Reduced = false;
    // The filter's instance. Mode: 0 solving, 1 the first level of a black-defence analysis (a rule
    // that finds a refuting reply reports it with ReportDefenceReply and lets the filter go on), 2
    // reduced. Without VerifyHeuristics no probe of a rule runs, and a FindForcedMate board is filtered
    // under SH_FINDFORCEDMATE alone, its heuristics at entry kept in EntryHeur.
    u8 Mode = 0;
    bool VerifyHeuristics = true;
    bool LogMoves = false;
    u32 EntryHeur = 0;
    // once per call
    // Near the leaves: fewer than 8 (14) plies left, inside a deepening or a mate probe, or the reduced filter.
    bool Near8 = false;
    bool Near14 = false;
    u8 WhiteFigureCount = 0;
    u8 BlackFigureCount = 0;
    u8 RunningBlackPawnSquare = NoSquare;
    bool HasRunningBlackPawn = false;
    // The black king's distance to the centre (under SH_KEEPKINGWITHINEXTEDGE away from the leaves).
    u8 BlackKingCentreDistance = 0;
    // Black's lone figure: 0 safe, 1 attacked, 2 attacked and undefended; its square.
    u8 LoneBlackFigureThreat = 0;
    u8 LoneBlackFigureSquare = NoSquare;
    // Black figures White attacks with gain in view (deep nodes only), with their gain flags.
    u8 AttackedBlackCount = 0;
    u8 AttackedBlackFields[32];
    u8 AttackedBlackFlags[32];
    // The black pawns White may win (L1, with a class per entry when PawnClassesValid) and the
    // flagged ones (L2).
    TFieldList<23> PawnsL1, PawnsL2;
    u8 PawnClasses[23] = {};
    bool PawnClassesValid = false;
    bool LightWhite = false;
    bool LightWhiteWithPawnTargets = false;
    // Black's moves that win material from White's single figure.
    u8 MaterialGainMoveCount = 0;
    TMove MaterialGainMoves[MaxMovesPerPosition];
    // per pass
    u8 SecondPass = 0;
    bool BlackMaterialDominant = false;
    // The squares from which a black slider may pin a white figure to the white king (WhiteKingPinLineSquares).
    u64 WhiteKingPinSquares = 0;
    i8 EdgeCode = 0;
    u8 WhiteLineFigureCount = 0;
    int BlackKingFreeFields = 0;
    // Near the leaves (Near8), where BlackKingFreeFields stays 0: the same count of the node's board, made
    // at the first reply of the pass that asks for it (-1 until then).
    int NearLeafBlackKingFreeFields = -1;
    bool RepetitionSeen = false;
    u16 MinRepetitionPly = 599;
    u8 KingReplyCount = 0;
    bool ShortProbeFailed = false;
    u8 EnPriseFromSquare = NoSquare;
    u8 FromSquareEnPrise = 0;
    // White's advanceable pawn of light-material nodes, with Black's hold on its square and the next.
    u8 AdvancedWhitePawnSquare = NoSquare;
    bool AdvancedPawnSquareAttacked = false;
    bool AdvancedPawnNextSquareAttacked = false;
    // A white pawn can promote safely on the node's board.
    bool WhitePromotes = false;
    // The figure SH_DONTLEAVEMAINDIAGONAL traces, when it stands on a diagonal with the black king.
    u8 DiagonalFigureSquare = NoSquare;
    // The most advanced white pawn (second flag word bit 0x0800) and the black king's rating of it.
    // The white pawn on the highest square (file 7, rank -1 when White has none) and the black king's rating
    // against it, both read only under bit 0x800 of the position flags.
    i8 LastWhitePawnFile = 7;
    i8 LastWhitePawnRank = -1;
    int LastWhitePawnKingRating = 0;
    // King-zone squares a slider on a from-square reached on the node's board, the white king's zone and
    // the black king's; a value is known where its square's bit of the Known word is set.
    u8 WhiteKingZoneCache[64];
    u8 BlackKingZoneCache[64];
    u64 WhiteKingZoneKnown = 0;
    u64 BlackKingZoneKnown = 0;
    // The moves a black slider would have from a square of the node's board: [0] along the diagonals,
    // [1] along the files and ranks, known as above. The same for every reply from there.
    u8 BlackSliderReachCache[2][64];
    u64 BlackSliderReachKnown[2] = {};
    // The white knights' and bishops' squares of the node's board, made at the first reply of the pass that
    // asks for them (WhiteMinorSquaresKnown): a black reply takes at most one of them, on its destination.
    u64 WhiteMinorSquares = 0;
    bool WhiteMinorSquaresKnown = false;
    // Made at the start of a pass whose node has a black bishop, knight, rook or queen (GateTermsMade), whose
    // figure replies bring many replies to the scoring chain: the black king's neighbour squares on the node's
    // board (the king stays beside them after every reply but its own; with the king on a square), and the
    // reply-independent terms of two rule groups' gates (the white king on an edge away from the leaves for
    // the first rules; a secure white promotion, the lone black figure's threat or a node far from the leaves
    // for the late rules). Without them the gates ask the terms themselves.
    bool GateTermsMade = false;
    bool BlackKingRingValid = false;
    bool KingZoneRulesOpen = false;
    bool LateRulesOpen = false;
    u64 BlackKingRing = 0;
    // The occupied squares and the white men's squares of the node's board, made at the first figure reply of
    // the pass that asks for them (NodeSquaresKnown). A black bishop's, knight's, rook's or queen's reply leaves
    // its from-square empty and puts a black figure on its destination, which gives the reply's board's sets.
    u64 NodeOccupiedSquares = 0;
    u64 NodeWhiteSquares = 0;
    bool NodeSquaresKnown = false;
};

// One reply being scored: the two accumulators and what the rules read of the move.
struct TReplyScore {
    const TMove* Reply = nullptr;
    TChessboard* Child = nullptr;
    u8 MovingFigure = 0;
    u8 CapturedType = 0;
    i16 Main = 0;
    i16 Fine = 0;
    bool DiscoveredCheck = false;
    u8 SquareBehindKing = NoSquare;
    // Rank of the captured figure (minor as three), 0 for none.
    u8 CapturedRank = 0;
    // The SH_DONTLETFIGUREUNBLOCK adjustment of the reply.
    i8 DlfuAdjust = 0;
    // The reply changed the black king's distance to the centre: the king rules stay out.
    bool CentreDistanceChanged = false;
};

constexpr u8 SortKeyOf(int main, int fine)
{
    const int sum = 4 * main + fine;
    return (u8)(i8)(sum >= 127 ? 126 : (sum < -128 ? -128 : sum));
}

// Figure ranks of the rules (king 5, queen 4, rook 3, bishop and knight 2, pawn 1).
int FigureRank(u8 code);
// The rank with a minor figure counted as 3 where neither side has a rook or queen (and, with
// withoutRunner, no black pawn runs).
int GetFigureRank(const TChessboard& board, const TReplyFilterNode& node, u8 code, bool withoutRunner);

// The values of the first group (once per call).
void AnalyseReplyFilterNode(TReplyFilterNode& node, TChessboard& board);
// The values of the second group (at the start of every scoring pass).
void StartReplyFilterPass(TReplyFilterNode& node);
// The running black pawn of the node, or NoSquare: a second-rank pawn that promotes where White
// cannot take, else (Black in check) the board's second-rank runner, else (not in check) a
// third-rank pawn whose step leaves White without a defence.
u8 FindRunningBlackPawn(TChessboard& board);
// The black promotion threat of the node: NoSquare near the leaves (lowDepth8), else the running pawn.
u8 FindBlackPromotionThreat(TChessboard& board, bool lowDepth8);
// Its stages: one second-rank pawn, the first such pawn, the first third-rank runner.
bool IsBlackPawnPromotionSecure(TChessboard& board, int pawnField);
u8 FindSecureBlackPawnPromotion(TChessboard& board);
u8 FindBlackThirdRankRunner(TChessboard& board);

// The first rules of the scoring chain: the white king's zone, the running pawn, escapes of
// attacked figures, checks, pins of dominant Black, unblocking a second-rank pawn.
void ScoreReplyByKingZoneAndCheckRules(TReplyFilterNode& node, TReplyScore& reply);
