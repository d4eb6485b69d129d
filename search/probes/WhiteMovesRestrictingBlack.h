// Collectors of White candidate moves that tie Black down: checks, moves that leave Black a single
// legal move, moves that threaten mate, and quiet moves that leave a materially weaker Black without
// a free king field and without a safe move.
//
// Each appends to the caller's list, after its first `count` entries, the moves that pass and returns
// the new count. A move equal to one of those first entries (from, to, promotion type) is not tried
// again; the moves a call appends are not compared with each other. The list holds at most 255 moves: once it is full nothing more is appended (the count never
// wraps). Moves are tried in the board's child slot; the board itself is not changed.
#pragma once
#include "core/Chessboard.h"

// Checks, single-reply moves and captures that stand on a white slider's line to the black king are
// taken at once; the other moves by the mate threat after a black pass, then by the squeeze test.
u8 CollectWhiteMovesRestrictingBlack(TChessboard& board, u8 count, TMove* list);
// No move is taken at once: checks go straight to the squeeze test, the other moves through the
// threat test and then the squeeze test.
u8 CollectWhiteMovesRestrictingBlack2(TChessboard& board, u8 count, TMove* list);
u8 CollectWhiteMovesRestrictingBlackForQuickerMate(TChessboard& board, u8 count, TMove* list);
// White's legal captures or steps onto the square (a pawn reaching the last rank as a queen) that
// cannot be taken back (king and pawn moves excepted) and threaten mate in one or two after a black
// pass. With White in check only when the checking figure stands on the square.
u8 CollectWhiteMovesOntoFieldThreateningMate(TChessboard& board, u8 square, u8 count, TMove* list);

// The squeeze test of a White move `move` (which took `taken`, EMPTY for none) on its child: more than
// 2 plies left, White ahead in material, the lifted black king with no more free fields than the capture
// allows (none for a quiet move, one for a taken figure or a pawn a white figure can still stop), no
// white figure hanging, and Black with a safe move exactly when the king has a free field.
bool PassesSqueezeTest(TChessboard& child, const TMove& move, u8 taken);

// The rules the collectors above are made of. takeAtOnce: checks and captures standing on a white slider's
// line to the black king are taken without further test, and checks skip the squeeze test; singleReply
// (with takeAtOnce): so are moves that leave Black a single legal move; firstOnly: the collection ends at
// the first move taken (the existence form); comparesOwnEntries: a move taken is also compared with the
// moves this call has appended already (the collectors above compare only with the caller's entries).
struct TRestrictingMoveRules {
    bool takeAtOnce;
    bool singleReply;
    bool firstOnly;
    bool comparesOwnEntries = true;
};
u8 CollectRestrictingWhiteMoves(TChessboard& board, u8 count, TMove* list, TRestrictingMoveRules rules);
