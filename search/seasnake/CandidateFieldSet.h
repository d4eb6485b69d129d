// The classification of White's figures other than the king in a sea-snake pattern: which of them stand
// still for good (blocked pawns), which hold black figures and must keep holding them (their duties go to
// the figure map), and the one figure, at most, that must first get out of the white king's way past a
// pinned black rook (its relocation).
#pragma once
#include <array>
#include <vector>

#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/SeaSnakeRecord.h"
#include "problems/IslandRecord.h"
#include "search/figuretraps/FigureTrapAnalysis.h"

// One step of the white king's walk once a white figure has been relocated: the king's square, then the
// relocated figure's square (a list of up to 23 fields with their count).
using TSeaSnakeRelocationEntry = std::array<u8, 25>;

// What the classification takes from the trap analysis and gives back.
struct TCandidateFieldSet {
    // White units the trap analysis found holding black units (its attacker and pawn lists): they are
    // part of the trap itself and are not classified.
    const TFieldList<23>* Guards = nullptr;
    const TFieldList<23>* PawnGuards = nullptr;
    // The squares the held black figures would go to were they let out (see CollectHeldFigureTargets).
    TFieldList<23> Targets{};
    // Out: the white pawns that can never move again, the duties of the white figures, the relocation.
    TFieldList<23> StuckPawns{};
    TSeaSnakeFigureMap FigureMap;
    std::vector<TSeaSnakeRelocationEntry> Relocations;
};

// The black figures that the pattern holds: every black figure but the king and the pendulum figure.
// `targets` receives the empty or white squares they attack (a full list takes no more).
// This is the target list of the candidate analysis. The rules of the analysis take two skip lists and a
// target list but leave open where the targets come from, and the trap analysis keeps no list of the held
// figures' squares, so every caller collects them here. The heuristic choice, the safe-mode decision and
// the per-position preparation all hand the same three lists, so the candidate map stored for a solve is
// the one the heuristic choice judged.
void CollectHeldFigureTargets(const TChessboard& board, const TSeaSnakeRecord& record, TFieldList<23>& targets);

// True when every white figure fits the pattern; then the record's PinnedRookField and
// RelocationFigureField name the relocation, if one is needed. The board is left as it was (its
// ply-stack child slots are overwritten).
bool AnalyseCandidateFieldSet(TChessboard& board, TSeaSnakeRecord& record, TCandidateFieldSet& set);

// The duties of the white figure on `field` among `targets`: per black figure, the target squares it
// reaches that White covers only through this figure. False when the figure has duties and no legal move
// keeps them all; true otherwise (`duties` empty when it has none).
bool MapFigureRoutesToFields(TChessboard& board, int field, const TFieldList<23>& targets, std::vector<TSeaSnakeFigureDuty>& duties);

// Whether the white pawn on `field` can still move some day: a black unit to take, or an open way up its
// file. `beside` := 1 when the pawn is held because its capture square next to the black king is covered
// by no other white figure.
bool CanWhitePawnStillMove(const TChessboard& board, int field, u8& beside);

// The black rook, pinned and unable to move, that closes the white king's way to the pendulum figure and
// that White can win: its square, or 0 when there is none.
u8 FindPinnedRookBlockingKingPath(TChessboard& board, const TSeaSnakeRecord& record);

// With the pendulum figure on `figure` (its other field `other`, 0 for none): true when the white king
// cannot walk to the figure now but could with the rook on `rook` gone.
bool CanKingReachFigureWithoutPinnedRook(const TChessboard& board, int rook, int figure, int other);

// A move of the white figure on `field` after which the king stays safe and the white king's walk to the
// pendulum figure opens once the pinned rook on `rook` falls: true, with the walk appended to `relocations`
// (one entry per square of the walk).
bool SearchFigureRelocation(TChessboard& board, int field, int rook, const TSeaSnakeRecord& record,
                            std::vector<TSeaSnakeRelocationEntry>& relocations);
