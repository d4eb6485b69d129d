// The static scoring of White's moves: the data of the node that every move's key reads.
#include "search/movepreparation/WhiteMoveStaticScoringInternal.h"

namespace StaticScoringDetail {

// Runs within ComputeNodeData, before the late data. Each early return leaves KnightData false, so
// a reader must test that flag before trusting the guard, rook square or probe result. KnightField
// is not reset here: the scan relies on it holding NoSquare on entry.
void TStaticScoring::ComputeKnightData()
{
    D.KnightData = false;
    // The knight data and the probe serve the ordinary variant of SH_CAPTUREKNIGHT (variant byte 0) only.
    if (!(B.Heur & SH_CAPTUREKNIGHT) || B.BlackKnights == 0 || B.PlyStack->SearchState.Data.CaptureKnightVariant != 0) return;
    // The scan ends at the first hit, so with several black knights only the one on the lowest
    // field number is examined.
    for (int sq = 0; sq < 64 && D.KnightField == NoSquare; ++sq)
        if (B.Fields[sq] == BKNIGHT) D.KnightField = (u8)sq;
    if (D.KnightField == NoSquare) return;
    D.KnightData = true;
    D.KnightGuarded = B.IsFieldAttackedByBlack(SquareFile(D.KnightField), SquareRank(D.KnightField));
    ComputeKnightRookSquare();
    // The probe asks for White's one piece, whatever it is: a queen or a minor piece gets it as a rook does.
    // A mate in one is proved without a move: only a probe that names its move lowers a key.
    if (RunStaticScoringForcedMateProbe(B, D.ProbeMove)) D.ProbeFound = D.ProbeMove.From != D.ProbeMove.To;
}

// Where White's rook stands best against the knight: on its line two squares beyond it, away from the king.
void TStaticScoring::ComputeKnightRookSquare()
{
    // Without a white rook RookSquare keeps the value it had. The same holds when no candidate
    // field further down lies on the board.
    if (B.WhiteRooks == 0) return;
    int rook = -1;
    // The cached rook field counts only while FigureFieldsValid is set and the entry is not
    // negative. Otherwise the board scan finds the rook.
    if (B.FigureFieldsValid && B.WhiteRookFields[0] >= 0) rook = B.WhiteRookFields[0];
    for (int sq = 0; sq < 64 && rook < 0; ++sq)
        if (B.Fields[sq] == WROOK) rook = sq;
    if (rook < 0) return;
    const int nf = SquareFile(D.KnightField), nr = SquareRank(D.KnightField);
    const int rf = SquareFile(rook), rr = SquareRank(rook);
    // Each axis goes two fields on from the knight, in the direction leading away from the black
    // king. King on file 4, rank 7 and knight on file 3, rank 5 give cf = 1 and cr = 3. On a
    // shared file or rank Sign is 0 and that coordinate stays the knight's. Values can run from -2
    // to 9, hence the board test before use.
    const int cf = nf + 2 * Sign(nf - B.BlackKingFile), cr = nr + 2 * Sign(nr - B.BlackKingRank);
    auto on = [](int v) { return v >= 0 && v < 8; };
    // Every branch keeps either the rook's file or its rank, so the chosen field is on a line with
    // the rook; figures in between are not looked at. The order matters: a rook already on a
    // wanted line keeps it, then one standing two files from the knight keeps its file, and only
    // then is any line on the board accepted.
    if (rf == cf && on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    else if (rr == cr && on(cf)) D.RookSquare = (u8)MakeSquare(cf, rr);
    else if (std::abs(rf - nf) == 2 && on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
    else if (on(cf)) D.RookSquare = (u8)MakeSquare(cf, rr);
    else if (on(cr)) D.RookSquare = (u8)MakeSquare(rf, cr);
}

// Fills D from the board B once the analysis flags in A are known. Many fields are written only
// when their condition holds, so D must come in with its starting values. The steps build on each
// other: promotion data needs the advanceable pawns, and the late data needs nearly everything set
// here.
void TStaticScoring::ComputeNodeData()
{
    TSearchStateData& sd = B.PlyStack->SearchState.Data;
    (void)sd;
    D.Locked = IsLockedPositionWithShuttlingBlackKing(B);
    D.Corner = IsCorner(B.BlackKingSquare());
    D.EdgeMode = (B.PositionFlags & PF_BLACK_KING_EDGE_MASK) >> 3;
    D.AdvanceableWhitePawn = B.WhitePawns ? FindAdvanceableWhitePawnOnRank(B) : NoSquare;
    // Both branches fill the same two pawn lists, which the late data later joins. Only the
    // routine that sorts the pawns depends on White having fewer than three officers.
    if (WhiteOfficers(B) < 3) {
        u8 classes[23] = {};
        ListBlackPawnsByExchangeTestWithClass(B, D.FirstBlackPawns, classes, D.SecondBlackPawns);
    } else {
        ListBlackPawnsByExchangeTest(B, D.FirstBlackPawns, nullptr, D.SecondBlackPawns);
    }
    D.AdvanceableBlackPawn = B.BlackPawns ? FindAdvanceableBlackPawn(B) : NoSquare;
    // Set only when there is an advanceable black pawn, so that NoSquare never reaches the stop
    // test as a field.
    if (D.AdvanceableBlackPawn != NoSquare) D.BlackPawnUnstoppable = !CanWhiteOfficerStopBlackPawn(B, D.AdvanceableBlackPawn);
    if (B.WhitePawns != 0) {
        D.WinningPromotion = HasWhiteWinningPromotion(B);
        // A winning promotion implies a pawn in reach, and the short circuit then saves the second
        // test. PromotionChance starts equal to PawnInReach, but the lone-queen part of the late
        // data may still raise it alone.
        D.PawnInReach = D.WinningPromotion || HasWhitePawnInReachOfPromotion(B);
        D.PromotionChance = D.PawnInReach;
    }
    D.PawnEnding = WhiteOfficers(B) == 0 && BlackOfficers(B) == 0;
    D.SafePromotion = D.WinningPromotion && D.PawnEnding && HasSafePromotionOfSeventhRankPawn(B);
    // White has at most two minor pieces and nothing heavier, Black has at least one officer, and
    // no more than one black figure stands around the black king.
    D.FewDefenders = B.WhiteQueens + B.WhiteRooks == 0 && B.WhiteBishops + B.WhiteKnights < 3 && BlackOfficers(B) > 0 &&
                     CountBlackFiguresAroundField(B, (u8)B.BlackKingFile, (u8)B.BlackKingRank) <= 1;
    ComputeKnightData();
    if (B.WhiteKingChecker >= 0) {
        // A double check names one of its checkers too: the figure Black just moved, where that is known.
        u8 file = 0, rank = 0;
        GetBlackCheckerOfWhiteKing(B, file, rank);
        if (file < 8 && rank < 8) D.Checker = (i8)MakeSquare(file, rank);
    }
    D.HangingField = FindHangingWhiteFigure(B);
    // HangingField may be NoSquare, which must not be used as an index into Fields; the value is
    // then 0.
    D.HangingValue = D.HangingField < 64 ? Value(B.Fields[D.HangingField]) : 0;
    D.KingDistance = KingDist(B.WhiteKingSquare(), B.BlackKingSquare());
    D.KingDistanceSum = DistSum(B.WhiteKingSquare(), B.BlackKingSquare());
    if ((B.Heur & SH_AREKINGSNEAR) && (B.Heur & SH_ONECOLORPLAYPOSSIBLE)) {
        u8 path[2];
        GetWhiteKingPathToBlackKing(B, path);
        D.PathLength = (i8)path[1];
    }
    // The deep searches run only with enough plies left. Each buffer is resized to full capacity
    // first, because the search writes through the raw pointer. With fewer plies the count keeps
    // its starting value.
    if (B.PliesLeft >= 15) {
        D.PromotionRaceMoves.resize(MoveRecordCapacity);
        D.PromotionRaceCount = SearchPawnPromotionWin(B, 9, D.PromotionRaceMoves.data(), 0);
    }
    // Black needs two minor pieces or one heavy piece here. A bishop and a knight pass; a single
    // knight passes neither this test nor the next one, which wants Black without officers.
    if (B.PliesLeft >= 13 && (B.BlackBishops + B.BlackKnights >= 2 || B.BlackQueens + B.BlackRooks != 0)) {
        D.MaterialWinMovesA.resize(MoveRecordCapacity);
        D.MaterialWinCountA = SearchWhiteMaterialWin(B, 5, 10, 0, D.MaterialWinMovesA.data());
    }
    if (B.PliesLeft >= 13 && BlackOfficers(B) == 0) {
        D.MaterialWinMovesB.resize(MoveRecordCapacity);
        D.MaterialWinCountB = SearchWhiteMaterialWin(B, 5, 1, 0, D.MaterialWinMovesB.data());
    }
    // Parent is tested first because a node without one has no last move to read. The material
    // search on the next line also runs only after a queen promotion; in all other cases
    // RegainDepth is 3.
    const bool queenPromoted = B.Parent && B.Parent->LastMove.PromotionType() == FT_QUEEN;
    D.RegainDepth = queenPromoted && CanWhiteWinMaterialWithin(B, 3, 2, 0) ? 1 : 3;
    ListUndefendedBlackPawnsFacingWhitePawns(B, D.FacingPawns);
    // One officer of any kind qualifies, or two if both are minor pieces. Queen and bishop make
    // two officers but only one minor piece, so they do not.
    const bool fewWhitePieces = WhiteOfficers(B) == 1 || (WhiteOfficers(B) == 2 && B.WhiteBishops + B.WhiteKnights == 2);
    if (B.WhitePawns == 0 && fewWhitePieces && BlackOfficers(B) > 0 && !(D.Corner && HasBlackFigureNextToBlackKing(B))) {
        const u8 first = GetFirstBlackFigureField(B);
        const int target = first < 64 ? first : -1;
        // The target must be at least two king steps from the black king and not attacked by
        // Black. If it fails, no other black figure is tried and LoneFigureMode is left as it was.
        if (target >= 0 && KingDist(target, B.BlackKingSquare()) >= 2 && !B.IsFieldAttackedByBlack(SquareFile(target), SquareRank(target))) {
            D.LoneFigureMode = true;
            D.LoneFigureTarget = (u8)target;
            D.LoneFigureTargetAttacked = IsFieldAttackedByWhite(B, SquareFile(target), SquareRank(target));
        }
    }
    D.DominatedCount = CountWhiteFiguresDominatedByBlackPawns(B, nullptr);
    if (A.LoneQueenMode != 0) {
        // Knights are searched before bishops: the second loop does nothing once a knight has been
        // found. The late data checks the figure on this field again before treating it as a
        // bishop.
        for (int sq = 0; sq < 64 && D.LoneMinorField == NoSquare; ++sq)
            if (B.Fields[sq] == BKNIGHT) D.LoneMinorField = (u8)sq;
        for (int sq = 0; sq < 64 && D.LoneMinorField == NoSquare; ++sq)
            if (B.Fields[sq] == BBISHOP) D.LoneMinorField = (u8)sq;
    }
    D.SafeCapture = CanWhiteWinBlackFigureSafely(B);
    std::fill(std::begin(D.BishopMovesAtOrigin), std::end(D.BishopMovesAtOrigin), (u8)255);
    // Has to stay last, since it reads the pawn lists, AdvanceableBlackPawn, PawnInReach,
    // LoneMinorField, EdgeMode and the race count computed above.
    ComputeLateNodeData();
}

// Whether the black pawn on `pawn` counts as pinned for its step or capture onto `target`: the pin is
// looked at only when the pawn shares another line than the move's with its king, and not for a pawn on
// an edge line (unless that edge line is also the king's while the king is off every edge band).
bool TStaticScoring::IsBlackPawnPinnedFor(const TChessboard& b, int pawn, int target) const
{
    const int pf = SquareFile(pawn), pr = SquareRank(pawn), kf = b.BlackKingFile, kr = b.BlackKingRank;
    const bool capture = SquareFile(target) != pf;
    const bool sameFile = pf == kf, sameRank = pr == kr;
    const bool diagonal = std::abs(pf - kf) == std::abs(pr - kr) && pf != kf;
    // A pawn that shares no line with its king cannot be shielding it, so the costlier pin test is
    // skipped.
    if (!sameFile && !sameRank && !diagonal) return false;
    // A step straight ahead on the king's own file keeps the pawn on that line and uncovers
    // nothing.
    if (!capture && sameFile) return false;
    if (capture && diagonal) {
        // The king on the capture's own diagonal: a pin along it allows the capture.
        const int df = SquareFile(target) - pf, dr = SquareRank(target) - pr;
        // The cross products are equal when king, pawn and target lie on one diagonal. King on
        // file 4, rank 6 and pawn on file 3, rank 5: capturing onto file 2, rank 4 gives -1 on
        // both sides and is allowed, while file 4, rank 4 gives -1 against 1 and goes on to the
        // pin test.
        if ((kf - pf) * dr == (kr - pr) * df) return false;
    }
    const bool edgeFile = pf == 0 || pf == 7, edgeRank = pr == 0 || pr == 7;
    if (edgeFile || edgeRank) {
        const bool noEdgeMode = (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) == 0;
        const bool allowed = noEdgeMode && ((edgeFile && pf == kf) || (edgeRank && pr == kr));
        if (!allowed) return false;
    }
    // The false argument asks for the black side; CanPromoteNow passes true for its white pawn.
    return IsPinnedForCapture(b, false, pawn, target);
}

// Stoppable from below: White takes on the field below the advanceable black pawn (the pawn lifted), or
// only the white king does while Black guards that field. With `immobile`, a pawn whose block leaves
// Black without a move counts as not stoppable; `immobileHeld` reports that case.
bool TStaticScoring::IsStoppableBelow(const TChessboard& b, int pawn, bool immobile, bool* immobileHeld) const
{
    // A pawn on fields 0 to 7 has no field below it, and `pawn - 8` would index off the board.
    if (pawn < 8 || b.Fields[pawn] == EMPTY) return false;
    const int below = pawn - 8;
    // A blocked or pinned pawn is already held, whatever its rank, so this comes before the rank
    // test.
    if (b.Fields[below] != EMPTY || IsBlackPawnPinnedFor(b, pawn, below)) return true;
    // From here on only a pawn one step from promotion counts. Its rank index is then exactly 1
    // and `below` is its promotion field, for instance pawn 12 and field 4.
    if (SquareRank(pawn) > 1) return false;
    // The pawn is lifted from a copy because it would block white lines running down its file to
    // the field below. The board passed in stays unchanged.
    TChessboard lifted = b;
    RemoveFigure(lifted, (u8)pawn);
    u8 takers[16];
    const u8 n = ListWhiteFiguresAttackingFieldLegal(lifted, SquareFile(below), SquareRank(below), takers);
    if (n == 0) return false;
    // The low six bits of an entry are the field number, so they are masked out before the
    // comparison. The king cannot take on a field Black guards, and that guard too is judged as if
    // the pawn had gone.
    if (n == 1 && (takers[0] & 63) == b.WhiteKingSquare() &&
        b.IsFieldAttackedByBlackWithoutFigure(SquareFile(below), SquareRank(below), pawn))
        return false;
    if (immobile && IsBlackImmobileAfterPawnBlock(b, (i8)SquareFile(pawn), (i8)SquareRank(pawn), takers, n)) {
        // Written only with true and never cleared, so a caller that passes the pointer has to set
        // its flag to false beforehand.
        if (immobileHeld) *immobileHeld = true;
        return false;
    }
    return true;
}

// Whether a white seventh-rank pawn can promote at once onto a field White holds.
bool TStaticScoring::CanPromoteNow() const
{
    if (B.WhitePawns == 0) return false;
    const int bk = B.BlackKingSquare();
    // Fields 48 to 55 are the rank with index 6, one step from promotion.
    for (int pawn = 48; pawn < 56; ++pawn) {
        if (B.Fields[pawn] != WPAWN) continue;
        TChessboard lifted = B;
        RemoveFigure(lifted, (u8)pawn);
        // Next to the black king the field must be attacked by White, or the king could simply
        // take there. After that, no black figure other than the king may attack it. The
        // `attacker` output is needed only for the call.
        auto held = [&](const TChessboard& b, int field) {
            const int f = SquareFile(field), r = SquareRank(field);
            u8 attacker = 0;
            if (KingDist(field, bk) <= 1 && !IsFieldAttackedByWhite(b, f, r)) return false;
            return !b.FindBlackAttackerOfFieldExceptKing(f, r, &attacker);
        };
        auto pinned = [&](int target) { return IsPinnedForCapture(B, true, pawn, target); };
        const int pf = SquareFile(pawn);
        // In check, only taking the checker is tried: it must stand on the last rank, one file to
        // the side of the pawn. The checker is compared with 64 before it is used as a field.
        if (B.WhiteKingChecker >= 0) {
            const int checker = B.WhiteKingChecker;
            if (checker < 64 && SquareRank(checker) == 7 && std::abs(SquareFile(checker) - pf) == 1 && held(lifted, checker) && !pinned(checker))
                return true;
            continue;
        }
        const int ahead = pawn + 8;
        if (B.Fields[ahead] == EMPTY && held(lifted, ahead) && !pinned(ahead)) return true;
        for (int df : {-1, 1}) {
            const int f = pf + df;
            if (f < 0 || f > 7) continue;
            const int target = MakeSquare(f, 7);
            if (!IsBlackFigure(B.Fields[target])) continue;
            // If the field is held but the pawn is pinned, this target is given up without trying
            // the support of a second pawn.
            if (held(lifted, target)) {
                if (!pinned(target)) return true;
                continue;
            }
            // Another free white pawn takes there too, and fewer than two black figures guard the field.
            if (!IsFieldAttackedByFreeWhitePawn(lifted, f, 7)) continue;
            // The neighbouring pawns are removed as well, so black lines running through them onto
            // the target count. For file 3 those are fields 50 and 52. With a single black guard,
            // the second pawn can take back.
            TChessboard both = lifted;
            for (int of : {f - 1, f + 1})
                if (of >= 0 && of < 8 && both.Fields[MakeSquare(of, 6)] == WPAWN) RemoveFigure(both, (u8)MakeSquare(of, 6));
            u8 list[16];
            if (both.ListBlackFiguresAttackingField(f, 7, list) < 2) return true;
        }
    }
    return false;
}

// Completes D with values that depend on the first pass. Order matters inside too: the knight
// ratings may withdraw BlackPawnOutruns, and the closing squeeze test reads BishopWalk and
// KingGap, which are set just before it.
void TStaticScoring::ComputeLateNodeData()
{
    D.PromotionNow = CanPromoteNow();
    const int plies = B.PliesLeft;
    // Lone-queen data.
    if (A.LoneQueenMode != 0) {
        const u8 blockade = FindBlackPawnToBlockade(B);
        D.BlockadeField = blockade;
        if (blockade < 64) {
            const int bf = SquareFile(blockade), br = SquareRank(blockade);
            D.BlockadeFree = !B.IsFieldAttackedByBlackExceptKing(bf, br);
            int queen = B.FigureFieldsValid && B.WhiteQueenField >= 0 && B.WhiteQueenField < 64 ? B.WhiteQueenField : -1;
            for (int sq = 0; sq < 64 && queen < 0; ++sq)
                if (B.Fields[sq] == WQUEEN) queen = sq;
            bool attackedByPawn = false;
            // Black pawns capture downwards, so an attacker stands one rank above the queen on a
            // neighbouring file. A queen on field 27 is attacked from 34 or 36. From rank index 6
            // up no pawn can stand above her, and a pinned pawn does not count.
            if (queen >= 0 && SquareRank(queen) < 6 && B.BlackPawns != 0)
                for (int df : {-1, 1}) {
                    const int pf = SquareFile(queen) + df, pr = SquareRank(queen) + 1;
                    if (IsOnBoard(pf, pr) && B.Fields[MakeSquare(pf, pr)] == BPAWN && !IsBlackPawnPinnedFor(B, MakeSquare(pf, pr), queen)) {
                        attackedByPawn = true;
                        break;
                    }
                }
            if (!attackedByPawn && IsFieldAttackedByWhite(B, bf, br) && D.BlockadeFree) {
                u8 list[16];
                // One white attacker of the pawn is enough while the black king is at least two
                // steps away. If the king is beside the pawn and protects it, two are required.
                D.QueenSupport = KingDist(blockade, B.BlackKingSquare()) >= 2 || B.ListWhiteFiguresAttackingField(bf, br, list) >= 2;
            }
            // Up to here the tests concerned the pawn's own field. What is stored is the field
            // below it, where the blocker goes: pawn 28 gives 20. A result of 64 or more from the
            // search is kept unchanged.
            D.BlockadeField = blockade >= 8 ? (u8)(blockade - 8) : NoSquare;
        }
        if (D.LoneMinorField < 64) D.MinorUndefended = !B.IsFieldAttackedByBlack(SquareFile(D.LoneMinorField), SquareRank(D.LoneMinorField));
        // Asks whether a promotion would open up if the black minor piece were gone. Only
        // PromotionChance is raised; PawnInReach stays false, and the squeeze test at the end
        // depends on that.
        if (!D.PawnInReach && D.LoneMinorField < 64 && B.WhitePawns != 0 &&
            (HasWhiteWinningPromotionWithoutFigure(B, D.LoneMinorField) || HasPawnInReachOfPromotionWithoutFigure(B, D.LoneMinorField)))
            D.PromotionChance = true;
    }
    if (D.PawnEnding) {
        D.UnprotectedDistance = ListUnprotectedBlackPawns(B, D.UnprotectedBlackPawns, &D.BlackKingToNearestPawn);
        D.UnsupportedDistance = ListWhitePawnsWithoutPawnSupport(B, D.UnsupportedWhitePawns);
    }
    D.TwoKnights = B.WhiteKnights == 2 && B.WhitePawns == 0 && WhiteOfficers(B) == 2 && BlackOfficers(B) == 0;
    // The advanceable black pawn.
    if (D.AdvanceableBlackPawn < 64) {
        const int p = D.AdvanceableBlackPawn;
        // The king's distance must exceed the pawn's rank index plus one. For a pawn on rank index
        // 3 that means five steps or more; a nearer king skips the race calculation.
        if (B.WhiteQueens + B.WhiteRooks + B.WhiteBishops == 0 && KingDist(B.WhiteKingSquare(), p) > SquareRank(p) + 1)
            D.BlackPawnOutruns = DoesBlackPawnOutrunWhiteRunners(B, (i8)p);
        D.StoppableBelow = IsStoppableBelow(B, p, false, nullptr);
        D.BlackPawnAttacked = IsFieldAttackedByWhite(B, SquareFile(p), SquareRank(p));
    }
    // The advanceable white pawn.
    if (D.AdvanceableWhitePawn < 64) {
        const int p = D.AdvanceableWhitePawn, pf = SquareFile(p), pr = SquareRank(p);
        if (pr == 6) {
            // With the pawn lifted, lines along its file reach the promotion field. The cover by
            // White is examined only if Black has a figure that can take there.
            TChessboard lifted = B;
            RemoveFigure(lifted, (u8)p);
            D.PromotionTakerCount = ListBlackFiguresAttackingFieldLegal(lifted, pf, 7, D.PromotionTakers);
            if (D.PromotionTakerCount != 0) D.PromotionFieldCovered = IsFieldAttackedByWhite(lifted, pf, 7);
        }
        D.WhiteAttacksAdvanceablePawn = IsFieldAttackedByWhite(B, pf, pr);
        D.BlackAttacksAdvanceablePawn = B.IsFieldAttackedByBlack(pf, pr);
        D.WhiteFigureAhead = pr < 7 && IsWhiteFigure(B.Fields[p + 8]);
    }
    // One rook against pawns.
    if (B.WhiteRooks == 1 && WhiteOfficers(B) == 1 && B.BlackPawns != 0 && BlackOfficers(B) == 0)
        D.RookAgainstPawns = FindDoubledAndFreeBlackPawnFiles(B, D.PawnFiles);
    // The pawns to chase and their reach.
    D.JoinedBlackPawns = D.FirstBlackPawns;
    D.JoinedBlackPawns.Merge(D.SecondBlackPawns);
    ListBlackPawnsToChase(B, D.JoinedBlackPawns, D.ChaseList);
    // The table is filled only when White has a single officer. The advanceable pawn is left out,
    // so its entry keeps the starting value and says nothing about whether it can be won.
    if (WhiteOfficers(B) == 1) {
        const u8 figure = (u8)FindFirstWhiteFigureSquare(B);
        for (int i = 0; i < D.ChaseList.Count; ++i) {
            const u8 pawn = D.ChaseList.Fields[i];
            if (pawn != D.AdvanceableBlackPawn) D.WinTable[pawn] = CanWhiteFigureWinBlackPawn(B, pawn, figure, 3) ? 1 : 0;
        }
    }
    if (!D.Locked && (D.AdvanceableBlackPawn < 64 || D.JoinedBlackPawns.Count != 0))
        D.OutOfReach = AreBlackPawnsOutOfWhiteKingReach(B, D.JoinedBlackPawns, nullptr) != 0;
    if (A.PawnRace) D.SplitFile = FindFileBetweenSplitBlackPawns(B, D.JoinedBlackPawns);
    if (A.PawnRace) {
        D.BothPawns = WhiteOfficers(B) == 1 && B.BlackPawns >= 2 && CanWhiteWinBothBlackPawns(B, D.ChaseList);
        D.Targets = AssessTargets(B);
    }
    // Locked position: the white king's ways to the undefended black pawns.
    std::fill(std::begin(D.FirstPathStep), std::end(D.FirstPathStep), (u8)NoSquare);
    std::fill(std::begin(D.SecondPathStep), std::end(D.SecondPathStep), (u8)NoSquare);
    if (D.Locked) {
        ClassifyUndefendedBlackPawnPaths(B, D.BlockedPawns, D.FreePawns);
        for (const TFieldList<23>* list : {&D.BlockedPawns, &D.FreePawns})
            for (int i = 0; i < list->Count; ++i) {
                const u8 pawn = list->Fields[i];
                // A supported pawn counts as such whether or not the white king finds a way to it.
                if (IsBlackPawnColumnSupported(B, pawn)) D.SupportedPawns.AddUnique(pawn);
                u8 path[64];
                if (!FindWhiteKingPathAvoidingFields(B, B.WhiteKingSquare(), pawn, path, nullptr)) continue;
                // The step is saved because the second search overwrites `path`.
                const u8 step = path[1];
                D.FirstPathStep[pawn] = step;
                // If the way begins by taking another black figure, a second search with that
                // field forbidden looks for a way round it. Without one, SecondPathStep stays
                // NoSquare.
                if (step < 64 && step != pawn && IsBlackFigure(B.Fields[step])) {
                    TFieldList<64> forbidden;
                    forbidden.AddUnique(step);
                    if (FindWhiteKingPathAvoidingFields(B, B.WhiteKingSquare(), pawn, path, &forbidden)) D.SecondPathStep[pawn] = path[1];
                }
            }
    }
    if (B.WhiteKnights != 0 && B.WhiteQueens + B.WhiteRooks == 0 && (D.AdvanceableBlackPawn < 64 || D.JoinedBlackPawns.Count != 0))
        for (int sq = 0; sq < 64; ++sq) {
            if (B.Fields[sq] != WKNIGHT) continue;
            D.KnightRating[sq] = RateWhiteKnightAgainstBlackPawns(B, (u8)sq, (i8)(D.AdvanceableBlackPawn < 64 ? D.AdvanceableBlackPawn : -1),
                                                                   D.FirstBlackPawns, D.SecondBlackPawns);
            // A knight with a nonzero rating overrides the earlier finding that the pawn outruns
            // White, so this has to follow that calculation.
            if (D.KnightRating[sq] != 0) D.BlackPawnOutruns = false;
        }
    D.PromotionField = D.PromotionRaceCount == 0 ? FindFreePromotionField(B) : NoSquare;
    // The lone queen against the black king's walk and region.
    if (plies >= 17 && A.LoneQueenMode != 0 && D.LoneMinorField < 64 && B.Fields[D.LoneMinorField] == BBISHOP &&
        B.WhiteQueenField >= 0 && B.WhiteQueenField < 64)
        D.BishopWalk = GetBishopDistanceFromKingZone(B, (i8)D.LoneMinorField, (u8)B.WhiteQueenField);
    if (plies >= 17) D.KingGap = GetBlackKingWalkGapToWhiteKing(B);
    // Only the lone-queen case with at least 17 plies left pays for measuring the region;
    // otherwise the edge bits plus one serve as the width.
    D.RegionWidth = A.LoneQueenMode != 0 && plies >= 17 ? GetBlackKingRegionWidth(B) : D.EdgeMode + 1;
    if (A.LoneQueenMode != 0 && !D.PawnInReach && !D.WinningPromotion && D.BishopWalk == 255) {
        // The two flags complement each other: a gap of 5 sets Squeeze, a gap of 4 sets NearKing.
        // The facing pawns are tried only for a squeeze, and the loop ends at the first one White
        // can capture.
        D.Squeeze = D.KingGap >= 5;
        D.NearKing = D.KingGap <= 4;
        if (D.Squeeze)
            for (int i = 0; i < D.FacingPawns.Count && !D.FacingPawnAttack; ++i)
                D.FacingPawnAttack = CanWhiteCaptureOnField(B, SquareFile(D.FacingPawns.Fields[i]), SquareRank(D.FacingPawns.Fields[i]));
    }
}

}  // namespace StaticScoringDetail
