// The second scoring method of the White move preparation: signed keys from position rules.
#pragma once
#include "core/Chessboard.h"

struct TNodeAnalysis;
struct TTablebaseShortcutResult;

// Rekeys the moves by the static rules (lower first) and sorts them stably; returns the number of
// legal moves, which stand in front. The node analysis and the tablebase result are those of the
// preparation when it has them.
u8 ScoreWhiteMovesStatically(TChessboard& board, u8 count, TMove* moves, const TNodeAnalysis* analysis = nullptr,
                             const TTablebaseShortcutResult* tablebase = nullptr);
// The signed key of a scored move: sub-score s and score t (4 key units each), the indication mode's
// unit and the tablebase's saved key (255 none), clamped to -127..125.
i8 ComposeStaticKey(int t, int s, int indication, u8 savedKey);
// At the root of a lone white piece against a black knight: the short exact mate search at growing
// odd depths; true with its first move in `found`. A found mate is appended to the probe log "P<id>.log"
// in the program folder while that file is below its size bound; after each depth without a mate the
// problem's temporary register drops its results under heuristics and takes the start board's bucket count.
bool RunStaticScoringForcedMateProbe(TChessboard& board, TMove& found);
