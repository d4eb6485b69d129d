// The rule groups of the defender reply filter's scoring chain after the king-zone rules, in the
// order the chain calls them. Each changes only the reply's two accumulators, unless it says so.
#pragma once
#include "search/replyfilters/ReplyFilterNode.h"

// Free squares of the black king with the king lifted off its square.
int CountLiftedBlackKingFreeFields(const TChessboard& board);

// What a reply takes and promotes to, and the figure SH_DONTLEAVEMAINDIAGONAL traces. Returns 0, or
// the short probe's mate answer (not 0) for a checking promotion of a heuristic pass: a mate found
// there, which the filter turns into a doubtful verdict. It runs only with mayProbe and never
// without heuristics (Heur 0).
int ScoreReplyByCaptureAndPromotionRules(TReplyFilterNode& node, TReplyScore& reply, bool mayProbe);

// Replies that attack the white queen, directly or by uncovering a slider.
void ScoreReplyByQueenAttackRules(TReplyFilterNode& node, TReplyScore& reply);

// White's best pawn, a lost promotion, the guard of the black king on the edge, a lone black figure
// and White's figures on lines the reply opened.
void ScoreReplyByLatePawnEdgeAndExchangeRules(TReplyFilterNode& node, TReplyScore& reply);

// Under SH_FINDFORCEDMATE, after a reply of the black king: how much White still threatens. The
// ply stack's hand-over fields serve as the move subset for the call and are cleared on return.
void ScoreKingReplyByWhiteThreats(TReplyFilterNode& node, TReplyScore& reply);

// The closing rules of every reply: forced-mate outlook, pinned white figures beside the white
// king, no White answer, material-gain replies.
void ScoreReplyByClosingRules(TReplyFilterNode& node, TReplyScore& reply);
