// Board tests that the sweeping-rook plan runs on the positions it plays out: whether Black can bring
// a figure near a field without allowing a mate in one, whether White threatens a mate in one, whether
// Black has a reply that ends a mating plan, whether Black can guard a field safely, and whether a
// black pawn near its promotion rank has a guarded promotion field. Look-aheads are made in the ply
// stack's slots; the board itself is never changed.
#pragma once
#include "core/Chessboard.h"

// Appends to `out` the moves of Black's figures (fields a1 to h8, the excluded field and the target
// left out) that bring a figure where it reaches (file, rank) with its next move; pinned figures
// that cannot move are left out. Returns the number appended.
u8 CollectBlackApproachMovesToField(const TChessboard& board, u8 file, u8 rank, TMove* out, i8 excludedField);
// Black has an approach move to the field after which White has no mate in one (or can no longer
// mate at all). With White to move the question is asked after a white pass; false when White is in
// check and cannot pass.
bool CanBlackApproachFieldWithoutMateInOne(TChessboard& board, u8 field);
// White mates in one after a black pass (without the pass when Black is in check); the mating move
// goes to the ply stack's LastMatingMove. False when no ply is left for the pass.
bool HasWhiteMateInOneAfterBlackPass(TChessboard& board);
// Black, to move, has a reply that ends White's plan to mate on `mateField`: a reply after which White
// can no longer mate, or one after which a black figure other than the king covers the mate field or
// the moved figure can come to it. A reply onto `moveField` met before any such reply ends the search
// with false.
bool CanBlackEscapeMatingPlan(TChessboard& board, u8 mateField, i8 moveField);
// Black, to move, can bring a figure to guard the field in a way that leaves the figure safe and
// White without a mate in one.
bool CanBlackGuardFieldSafely(TChessboard& board, i8 field);
// Black has a low advanced pawn (rank index 1 or 2, the pawn on the field's file passed over) and a
// black pawn on the third rank beside a first-rank square that a black figure other than the king
// can take on.
bool IsPromotionFieldGuardedNearAdvancedPawn(const TChessboard& board, u8 field);
