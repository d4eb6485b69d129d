// The further choice of the special heuristics: fixed material and pattern rules that add SH_ bits (and
// take a few back), with the parameters that go with them. Only the passes before the last use what it
// decides; its trial searches go through the trial cache and store nothing but what they prove.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/heuristicchoice/HeuristicChoice.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/PositionTestPredicates.h"
#include "search/probes/OneColourRegion.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/BlackKingSurroundings.h"
#include "search/figuretraps/BlockedBlackFigures.h"
#include "search/boardmeasures/EngineSupport.h"
#include "search/boardtests/EndgameDrawPredicates.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardtests/LoneKingEndgames.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/trialsearches/TrialSearches.h"
#include "search/boardtests/UnblockList.h"
#include "search/trialsearches/WhiteMaterialDominance.h"
#include "search/probes/WhiteMoveListThreats.h"
#include "search/boardtests/WhitePromotionTests.h"

namespace {

// The position's terms, computed once at the start.
struct TTerms {
    int Q = 0, WOFF = 0, MEN = 0, BOFF = 0;  // lowered for an endangered white queen
    int WMAT = 0, BMAT = 0;                  // from the board's counters
    bool LW = false;
    int ED = 0;            // the black king's distance from the edge line
    bool OnEdge = false, Corner = false;
    int KDist = 0;         // distance between the kings
    u16 Plies = 0;         // plies still to search
};

int Material(int q, int r, int b, int n, int p) { return 9 * q + 5 * r + 3 * (b + n) + p; }


bool InBox(int f, int r) { return IsOnBoard(f, r); }

// The first black pawn in square order (the one nearest to promotion); -1 none.
int FirstBlackPawn(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] == BPAWN) return s;
    return -1;
}

int FirstSquareHolding(const TChessboard& b, u8 code)
{
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] == code) return s;
    return -1;
}

bool IsOfficer(u8 code) { return FigureType(code) != FT_KING && FigureType(code) != FT_PAWN && code != EMPTY; }

// A trial search under `flags` with the edge rule's strictness set to (strict, exceptions) for its time.
bool MatesUnderEdgeForm(TChessboard& b, TSearchStateData& d, u32 flags, u8 strict, u8 exceptions, TrialSearchCache& cache)
{
    const u8 oldStrict = d.KeepKingOnTheEdgeStrict, oldExceptions = d.bKeepKingAllowExceptions;
    d.KeepKingOnTheEdgeStrict = strict;
    d.bKeepKingAllowExceptions = exceptions;
    b.HeurParams = ComputeHeurParams(b);
    bool mate = false;
    try {
        mate = PassesTrialSearchWithHeuristics(b, flags, &cache, 0);
    } catch (...) {
        d.KeepKingOnTheEdgeStrict = oldStrict;
        d.bKeepKingAllowExceptions = oldExceptions;
        b.HeurParams = ComputeHeurParams(b);
        throw;
    }
    d.KeepKingOnTheEdgeStrict = oldStrict;
    d.bKeepKingAllowExceptions = oldExceptions;
    b.HeurParams = ComputeHeurParams(b);
    return mate;
}

// The black officer on a field that White can win: no defender, or one that is pinned or the king, and
// more white attackers than defenders.
bool HasWinnableBlackOfficer(const TChessboard& b)
{
    for (int s = 0; s < 64; ++s) {
        const u8 code = b.Fields[s];
        if (!IsBlackFigure(code) || !IsOfficer(code)) continue;
        const int f = SquareFile(s), r = SquareRank(s);
        u8 defenders[32];
        const u8 nd = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, f, r, defenders);
        if (nd > 1) continue;
        if (nd == 1 && defenders[0] < 64 && b.Fields[defenders[0] & 63] != BKING) continue;
        u8 attackers[32];
        if (b.ListWhiteFiguresAttackingField(f, r, attackers) > nd) return true;
    }
    return false;
}

// Rules that read the tracked white figure fields.
void ApplyTrackedFigureRules(TChessboard& b, TSearchStateData& d, const TTerms& t, bool small, u16& R, bool& krFlag)
{
    const int wMinor = b.WhiteBishops + b.WhiteKnights;
    // The rules of one black officer against a rook ask about that officer's kind, so they count the black
    // figures on the board: the counters themselves, not BOFF, which the endangered white queen lowers for
    // the figure it may take. With BOFF "exactly one black officer" could name a board with two, and the
    // knight or rook the rule then asks about would be the wrong one. The rules that ask for no officer or
    // at most one, and of no kind, read BOFF.
    const int bOff = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    // Lone black king outside the centre against a queen or rook and no bishop.
    if (t.BOFF == 0) {
        const bool centre = b.BlackKingFile >= 2 && b.BlackKingFile <= 5 && b.BlackKingRank >= 2 && b.BlackKingRank <= 5;
        if (!centre && (t.Q > 0 || b.WhiteRooks > 0) && b.WhiteBishops == 0) R |= 0x4;
    }
    // One black officer against a rook.
    if (bOff == 1 && b.WhiteRooks == 1 && b.WhitePawns == 0) {
        if (t.WOFF == 1) {
            krFlag = true;
            if (b.BlackKnights == 1) {
                if (BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank)) {
                    b.Heur |= SH_KEYWHITEFIGURE;
                    d.KeyWhiteFigureIsRook = 0;
                    d.DynRelaxCaptures = 1;
                    d.DeferCheckMoves = 3;
                }
            } else {
                d.DynRelaxCaptures = 1;
                d.DeferCheckMoves = 1;
            }
        } else if (b.BlackKnights == 1 && t.WOFF == 2 && wMinor == 1) {
            b.Heur |= SH_KEYWHITEFIGURE;
            d.KeyWhiteFigureIsRook = 0;
            if (t.OnEdge && (b.Heur & SH_KEEPKINGONTHEEDGE))
                b.Heur = (b.Heur & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
            d.DynRelaxCaptures = 1;
            d.DeferCheckMoves = 2;
        }
    }
    if (bOff == 1 && b.BlackRooks == 1 && t.WOFF == 1 && t.Q == 1) {
        d.DynRelaxCaptures = 1;
        d.DeferCheckMoves = 0;
    }
    // The black king on the edge with room, at most one black officer.
    if (t.OnEdge && t.BOFF <= 1 && FreeFieldsOfLiftedBlackKing(b) >= 2) R |= 0x4;
    // Two white minor figures that cannot simply win material.
    if (t.WOFF == 2 && wMinor == 2 &&
        b.WhitePawns - t.BOFF + (IsAnyBlackFigureCapturable(b, false) ? 1 : 0) <= 0 && HasBlackKingFewOwnNeighbours(b) &&
        !t.LW) {
        R |= 0x4;
        if (b.WhiteKnights == 2) {
            if (t.BOFF - (HasWinnableBlackOfficer(b) ? 1 : 0) >= 1) b.Heur |= SH_DONTLOSEANYFIGURES;
        } else {
            b.Heur |= SH_DONTLOSEANYFIGURES;
        }
        u8 onlyByChecker = 0;
        if (b.WhiteQueens > 0 && IsWhiteQueenEndangered(b, onlyByChecker)) d.bQueenEndangeredAtChoice = 1;
    } else if (t.WOFF == 3 && b.WhiteRooks == 1 && b.WhiteBishops == 2 && b.WhitePawns == 0 && t.WMAT + 2 < t.BMAT &&
               !t.LW && t.KDist >= 5 && CountBlackUnitsNearBlackKing(b) == 0) {
        b.Heur |= SH_DONTLOSEANYFIGURES;
    }
    // A lone black bishop: play on one colour.
    if (b.BlackRooks == 0 && b.BlackQueens == 0 && b.BlackBishops == 1) {
        const int bishop = FirstSquareHolding(b, BBISHOP);
        if (b.BlackKnights == 0 && bishop >= 0) {
            int empty = 0;
            bool closed = true;
            for (int df : {-1, 1})
                for (int dr : {-1, 1}) {
                    int f = SquareFile(bishop) + df, r = SquareRank(bishop) + dr;
                    for (; InBox(f, r); f += df, r += dr) {
                        const u8 code = b.Fields[MakeSquare(f, r)];
                        if (code == EMPTY) {
                            ++empty;
                            continue;
                        }
                        if (code != BPAWN) closed = false;
                        break;
                    }
                }
            if (closed && empty >= 3 && empty <= 11) {
                // The walk's lists keep their count in the byte after their last square.
                u8 path[64] = {};
                u8 pawns[24] = {};
                u8 region[65] = {};
                if (IsClosedOneColourRegion(b, SquareFile(bishop), SquareRank(bishop), path, 0, pawns, region)) {
                    b.Heur |= SH_ONECOLORPLAYPOSSIBLE;
                    b.ModeFlags = (u8)((b.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | 3);
                    d.SeparatedBishopWall.Count = pawns[23];
                    std::copy(pawns, pawns + pawns[23], d.SeparatedBishopWall.Fields);
                    d.SeparatedBishopArea.Count = region[64];
                    std::copy(region, region + region[64], d.SeparatedBishopArea.Fields);
                }
            }
        }
        if (!(b.Heur & SH_ONECOLORPLAYPOSSIBLE) && b.WhiteBishops == 1 && bishop >= 0 && b.WhiteBishopFields[0] >= 0 &&
            SquareColour(bishop) != SquareColour(b.WhiteBishopFields[0])) {
            R |= 0x10;
            if (t.Q == 0 && b.WhiteRooks == 0 && b.BlackKnights == 0) b.Heur |= SH_ONECOLORPLAYPOSSIBLE;
        }
    }
    // A black queen that is not trapped, against a queen and another officer, with pawns on the board.
    if (b.BlackQueens != CountTrappedBlackQueens(b) && t.Q >= 1 && t.WOFF >= 2 && b.WhitePawns + b.BlackPawns > 0)
        b.Heur |= SH_DONTLETBLACKQUEENCHECKTWICE;
    // Small material with a lone queen and no far-advanced pawn: keep the queen.
    if (small && t.Q == 1 && b.WhiteRooks == 0) {
        const u8 lastPawn = FindLastWhitePawnSquare(b);
        if (b.WhitePawns == 0 || (lastPawn < 64 && SquareRank(lastPawn) < 5)) {
            const int m = (t.Plies + 1) / 2;
            bool pawnInReach = false;
            for (int s = 0; s < 64; ++s)
                if (b.Fields[s] == WPAWN && (m >= 7 || SquareRank(s) >= 7 - m)) pawnInReach = true;
            bool blackPawnOnKingFile = false;
            for (int r = 1; r <= 6; ++r)
                if (b.Fields[MakeSquare(b.BlackKingFile, r)] == BPAWN) blackPawnOnKingFile = true;
            const bool except =
                t.OnEdge && t.WOFF != 1 &&
                (t.WOFF > 2 || pawnInReach ||
                 (b.WhiteKnights > 0 && b.BlackKingRank <= 3 && b.BlackPawns > 0 && blackPawnOnKingFile));
            if (!except) b.Heur |= SH_SAVEQUEENROOK;
        }
    }
}

// Rules for longer searches (more than 10 plies).
void ApplyLongSearchRules(TChessboard& b, TSearchStateData& d, const TTerms& t, bool small, TrialSearchCache& cache)
{
    // Promotion of the most advanced black pawn within reach.
    const int pawn = FirstBlackPawn(b);
    if (pawn >= 0) {
        int r = SquareRank(pawn);
        if (r == 6) r = 5;
        if (r + 1 <= t.Plies / 2) {
            const bool weakWhite = (t.WOFF < 2 && t.Q == 0) ||
                                   (b.WhiteQueens == 0 && b.WhiteRooks == 0 && b.WhiteBishops + b.WhiteKnights <= 2 && b.WhitePawns == 0);
            if (weakWhite && (t.WOFF != 0 || b.BlackRooks > 0 || b.BlackQueens > 0)) b.Heur |= SH_DONTLETPROMOTEDFIGUREMOVE;
            else b.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
        }
    }
    if (b.WhiteRooks + t.Q <= 1 && (d.UnblockCount != 0 || d.UnblockCandidateCount != 0)) InitDontLetFigureUnblock(b);

    // The kings near each other.
    const int whiteUnits = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights + b.WhitePawns;
    if (small && ((b.WhiteRooks == 0 && t.Q == 0) || whiteUnits == 1)) {
        bool decided = true;
        if (t.WOFF != 0) {
            u8 outOfReach = 0;
            if (HasUnstoppableWhitePawn(b, &outOfReach))
                decided = outOfReach && (t.WOFF < 2 || t.BOFF != 0 || (t.WOFF == 2 && t.ED >= 2));
        }
        if (decided) {
            bool set = true;
            if (t.OnEdge && t.WOFF >= 3 && t.BOFF == 0) {
                TChessboard lifted = b;
                lifted.Fields[b.BlackKingSquare()] = EMPTY;
                int near = 0;
                for (int f = b.BlackKingFile - 2; f <= b.BlackKingFile + 2; ++f)
                    for (int r = b.BlackKingRank - 2; r <= b.BlackKingRank + 2; ++r)
                        if (InBox(f, r) && IsBlackFigure(lifted.Fields[MakeSquare(f, r)])) ++near;
                if (near != 0 && MatesUnderEdgeForm(b, d, SH_KEEPKINGONTHEEDGE, 0, 0, cache)) set = false;
            }
            if (set) b.Heur |= SH_AREKINGSNEAR;
        }
    }

    // The black king on the edge.
    if (t.OnEdge) {
        b.Heur |= SH_KEEPKINGONTHEEDGE;
        if (t.Corner) {
            d.KeepKingOnTheEdgeStrict = 1;
            if (b.WhiteBishops == 2 && whiteUnits == 2 && b.FigureFieldsValid) {
                auto onMainAndKingDiagonal = [&](i8 s) {
                    if (s < 0 || s >= 64) return false;
                    const int f = SquareFile(s), r = SquareRank(s);
                    const bool longDiagonal = f == r || f + r == 7;
                    return longDiagonal && std::abs(f - b.BlackKingFile) == std::abs(r - b.BlackKingRank);
                };
                if (onMainAndKingDiagonal(b.WhiteBishopFields[0]) || onMainAndKingDiagonal(b.WhiteBishopFields[1])) {
                    b.Heur |= SH_DONTLEAVEMAINDIAGONAL;
                    d.MainDiagonalBlackField = 255;
                }
            }
        } else if (t.Q == 0 && b.WhiteRooks == 0) {
            d.KeepKingOnTheEdgeStrict = 0;
        }
        return;
    }
    if (t.ED < 2) return;
    // The black king in the open against light white material.
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] == WPAWN && IsWhitePawnUnstoppable(b, s)) return;
    const int wMinor = b.WhiteBishops + b.WhiteKnights;
    if (!((t.Q == 0 && b.WhiteRooks == 0 && wMinor <= 3) || (t.Q == 0 && b.WhiteRooks == 1 && wMinor <= 2))) return;
    int blackPawnsNear = 0, whitePawnsNear = 0;
    for (int f = b.BlackKingFile - 1; f <= b.BlackKingFile + 1; ++f)
        for (int r = b.BlackKingRank - 1; r <= b.BlackKingRank + 1; ++r)
            if (InBox(f, r) && b.Fields[MakeSquare(f, r)] == BPAWN) ++blackPawnsNear;
    int lo = std::max(b.BlackKingRank - 2, 0);
    if (lo == 2) lo = 1;
    for (int f = b.BlackKingFile - 2; f <= b.BlackKingFile + 2; ++f)
        for (int r = lo; r <= b.BlackKingRank + 2; ++r)
            if (InBox(f, r) && b.Fields[MakeSquare(f, r)] == WPAWN) ++whitePawnsNear;
    if (blackPawnsNear > 1 || whitePawnsNear > 2) return;
    if (b.WhiteRooks > 0 && t.ED <= t.Plies / 3 && t.BOFF == 0 && !CanAnyBlackPawnMove(b)) b.Heur |= SH_SAVEQUEENROOK;
    else if (!t.LW) b.Heur |= SH_DONTLOSEANYFIGURES;
    if (t.KDist == 2 && !t.LW) {
        TChessboard lifted = b;
        lifted.Fields[b.WhiteKingSquare()] = EMPTY;
        bool allCovered = true;
        for (int f = b.WhiteKingFile - 1; f <= b.WhiteKingFile + 1; ++f)
            for (int r = b.WhiteKingRank - 1; r <= b.WhiteKingRank + 1; ++r)
                if (InBox(f, r) && b.Fields[MakeSquare(f, r)] == BPAWN && !lifted.IsFieldAttackedByBlack(f, r))
                    allCovered = false;
        if (allCovered) b.Heur |= SH_DONTRECEDEBLACKKING;
    }
    if (b.BlackPawns > 0) b.Heur |= SH_DONTLETPROMOTEDQUEENMOVE;
}

// Two adjacent files of black pawns that no white unit has passed; -1 none.
int FindPawnBlockedFiles(const TChessboard& b, const TTerms& t)
{
    const int pawn = FirstBlackPawn(b);
    if (pawn < 0) return -1;
    int r = SquareRank(pawn);
    if (r == 6) r = 5;
    if (t.Plies / 2 < r + 1) return -1;
    auto hasWhitePawn = [&](int f) {
        if (f < 0 || f > 7) return false;
        for (int rank = 0; rank < 8; ++rank)
            if (b.Fields[MakeSquare(f, rank)] == WPAWN) return true;
        return false;
    };
    auto lowestBlackPawn = [&](int f) {
        for (int rank = 1; rank <= 6; ++rank)
            if (b.Fields[MakeSquare(f, rank)] == BPAWN) return rank;
        return -1;
    };
    auto unpassed = [&](int f, int lowest) {
        for (int rank = 0; rank <= lowest; ++rank)
            if (IsWhiteFigure(b.Fields[MakeSquare(f, rank)])) return false;
        return true;
    };
    for (int f = 0; f <= 6; ++f) {
        const int l0 = lowestBlackPawn(f), l1 = lowestBlackPawn(f + 1);
        if (l0 < 0 || l1 < 0) continue;
        if (hasWhitePawn(f - 1) || hasWhitePawn(f) || hasWhitePawn(f + 1) || hasWhitePawn(f + 2)) continue;
        if (unpassed(f, l0) && unpassed(f + 1, l1)) return f;
    }
    return -1;
}

// The edge rule tried by trial searches before the long passes: kept only when White still mates with it,
// else loosened, or replaced by the extended edge when that mates.
void ProbeKeepKingOnTheEdge(TChessboard& b, TSearchStateData& d, TrialSearchCache& cache)
{
    const u32 F = SH_KEEPKINGONTHEEDGE | (b.Heur & SH_DONTLETPROMOTEDQUEENMOVE);
    if (MatesUnderEdgeForm(b, d, F, d.KeepKingOnTheEdgeStrict, d.bKeepKingAllowExceptions, cache)) return;
    if (!d.bKeepKingAllowExceptions && MatesUnderEdgeForm(b, d, F, d.KeepKingOnTheEdgeStrict, 1, cache)) {
        d.bKeepKingAllowExceptions = 1;
        b.HeurParams = ComputeHeurParams(b);
        return;
    }
    d.bKeepKingProbeFailed = 1;
    if (d.KeepKingOnTheEdgeStrict) {
        d.KeepKingOnTheEdgeStrict = 0;
        b.HeurParams = ComputeHeurParams(b);
        if (MatesUnderEdgeForm(b, d, SH_KEEPKINGONTHEEDGE, 0, d.bKeepKingAllowExceptions, cache)) return;
    }
    b.Heur &= ~(u32)SH_KEEPKINGONTHEEDGE;
    const u32 heur = b.Heur;
    const u8 modeFlags = b.ModeFlags;
    b.Heur = SH_KEEPKINGWITHINEXTEDGE;
    b.ModeFlags = (u8)(b.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK);
    b.HeurParams = ComputeHeurParams(b);
    bool mate = false;
    try {
        mate = PassesQuickTrialSearch(b, &cache, 0);
    } catch (...) {
        b.Heur = heur;
        b.ModeFlags = modeFlags;
        b.HeurParams = ComputeHeurParams(b);
        throw;
    }
    b.Heur = heur;
    b.ModeFlags = modeFlags;
    if (mate) b.Heur |= SH_KEEPKINGWITHINEXTEDGE;
    b.HeurParams = ComputeHeurParams(b);
}

} // namespace

u16 ChooseFurtherSpecialHeuristics(TChessboard& b, u8 small, bool globalRegisterCovered, TrialSearchCache& cache)
{
    if (small) b.NodeFlags |= 0x2;
    // A board without a ply stack (a hand-made one) gets a search state of its own for the call: one state
    // shared by every call would be written by several threads at once.
    std::unique_ptr<TSearchStateData> detachedState;
    if (!b.PlyStack) detachedState = std::make_unique<TSearchStateData>();
    TSearchStateData& d = b.PlyStack ? b.PlyStack->SearchState.Data : *detachedState;

    TTerms t;
    t.Q = b.WhiteQueens;
    t.WOFF = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    t.BOFF = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    for (int s = 0; s < 64; ++s)
        if (b.Fields[s] != EMPTY) ++t.MEN;
    if (b.WhiteQueens > 0) {
        u8 onlyByChecker = 0;
        if (IsWhiteQueenEndangered(b, onlyByChecker)) {
            --t.Q;
            --t.WOFF;
            --t.MEN;
            if (onlyByChecker) {
                --t.MEN;
                --t.BOFF;
            }
        }
    }
    t.WMAT = Material(b.WhiteQueens, b.WhiteRooks, b.WhiteBishops, b.WhiteKnights, b.WhitePawns);
    t.BMAT = Material(b.BlackQueens, b.BlackRooks, b.BlackBishops, b.BlackKnights, b.BlackPawns);
    t.LW = IsLightWhiteMaterialUnableToMate(b);
    t.ED = std::min(EdgeDistance[b.BlackKingFile & 7], EdgeDistance[b.BlackKingRank & 7]);
    t.OnEdge = t.ED == 0;
    t.Corner = (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
    t.KDist = KingDistance(b.WhiteKingFile, b.WhiteKingRank, b.BlackKingFile, b.BlackKingRank);
    t.Plies = b.PliesLeft;

    u16 R = 0x2;
    if (HasWhiteOnlyLightMaterial(b)) R |= 0x100;
    if (b.BlackPawns == 0 && b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights == 0) R |= 0x400;
    if (t.LW) R |= 0x8;
    if (!d.bBlockedFigureListFixed && b.PlyStack) d.UnblockCount = FindBlockedBlackFigures(b, d.UnblockCurrentFields, 0);

    bool krFlag = false;
    if (b.FigureFieldsValid) ApplyTrackedFigureRules(b, d, t, small != 0, R, krFlag);
    if (t.Plies > 10) ApplyLongSearchRules(b, d, t, small != 0, cache);

    if (t.Q == 0 && b.WhiteRooks == 0) {
        const int f = FindPawnBlockedFiles(b, t);
        if (f >= 0) {
            R |= 0x40;
            d.PawnBlockFileLeft = (u8)f;
        }
    }

    // The surrounded black king.
    if (t.ED >= 1) {
        const int n = FreeFieldsOfLiftedBlackKing(b);
        if (n <= 2 || (n == 3 && CountWhiteFiguresControllingBlackKingZone(b) >= 4 && t.BOFF == 0)) {
            if (t.WOFF >= 3) {
                b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
            } else if (t.WOFF == 2 && t.KDist <= 2 && t.MEN >= 5) {
                if (b.WhiteKnights != 2 || CountWhitePawnsNearBlackKing(b) != 0 || CanWhitePromotePawnSafely(b) ||
                    (n == 0 && b.WhitePawns > 0))
                    b.Heur |= SH_ASSERTBLACKKINGSURROUNDED;
            }
        }
    }

    // The hint for the solve drivers.
    if (t.OnEdge && b.Problem) {
        // The start position's counts as the start-position check stored them: all men and White's men,
        // the kings included.
        const u8* start = b.Problem->StartMaterial;
        const int startMen = start[6], startWhiteMen = start[7];
        const bool heavy = b.BlackRooks + b.BlackQueens + b.WhiteRooks + t.Q > 1 || (t.WOFF == 0 && t.BOFF > 0);
        if ((startMen < 11 && !heavy) || (startWhiteMen == 2 && (b.WhitePawns > 0 || b.WhiteBishops > 0)))
            d.bEdgeKingSolveHint = 1;
    }

    // Corrections.
    if (b.Heur & SH_ASSERTBLACKKINGSURROUNDED) b.Heur &= ~(u32)SH_DONTRECEDEBLACKKING;
    if ((krFlag || (b.Heur & SH_KEYWHITEFIGURE)) && b.BlackPawns == 0 && (b.Heur & SH_KEEPKINGONTHEEDGE))
        b.Heur = (b.Heur & ~(u32)SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    if (b.WhitePawns + b.BlackPawns == 0 && t.WOFF <= 2 && t.Q == 0)
        b.Heur = (b.Heur & ~(u32)SH_ASSERTBLACKKINGSURROUNDED) | SH_AREKINGSNEAR;
    if ((b.Heur & SH_DONTLOSEANYFIGURES) && b.WhiteRooks > 0 && b.BlackPawns + t.BOFF <= 1)
        b.Heur = (b.Heur & ~(u32)SH_DONTLOSEANYFIGURES) | SH_SAVEQUEENROOK;
    if (small) {
        const u32 edgeRules = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
        if (t.ED == 1 && !(b.Heur & edgeRules) && (b.WhiteRooks > 0 || b.WhiteQueens > 0 || b.WhiteKnights >= 2))
            b.Heur |= SH_KEEPKINGWITHINEXTEDGE;
        if ((b.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && IsWhiteMaterialDominant(b)) d.bMayDropPromotedQueenMove = 1;
    }

    // Two knights alone: no edge rule, but Black's figures stay where they are.
    if (b.WhiteRooks + b.WhiteQueens + b.WhitePawns + b.WhiteBishops == 0 && b.WhiteKnights == 2) {
        b.Heur &= ~(u32)(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
        if (b.PlyStack)
            for (int s = 0; s < 64 && d.UnblockCount < 8; ++s) {
                if (!IsBlackFigure(b.Fields[s]) || !IsOfficer(b.Fields[s])) continue;
                const bool wasSet = (b.Heur & SH_DONTLETFIGUREUNBLOCK) != 0;
                // The list is the board's first UnblockCount entries: an entry behind them is an earlier list's.
                if (!wasSet) d.UnblockCount = 0;
                else if (std::find(b.DontLetFigureUnblock, b.DontLetFigureUnblock + d.UnblockCount, (u8)s) != b.DontLetFigureUnblock + d.UnblockCount)
                    continue;
                b.DontLetFigureUnblock[d.UnblockCount] = (u8)s;
                d.UnblockCurrentFields[d.UnblockCount] = (u8)s;
                d.UnblockRootFields[d.UnblockCount] = (u8)s;
                ++d.UnblockCount;
                d.bDLFUReducible = 1;
                if (!wasSet) {
                    b.Heur |= SH_DONTLETFIGUREUNBLOCK;
                    d.bUnblockListHasPawns = 0;
                    d.bUnblockListSetAtRoot = b.PliesLeft == b.RootPliesLeft ? 1 : 0;
                    d.UnblockInitPlies = b.PliesLeft;
                }
            }
    }

    if (b.RootPliesLeft > 23 && (b.Heur & SH_KEEPKINGONTHEEDGE) && b.PlyStack) ProbeKeepKingOnTheEdge(b, d, cache);

    // Final corrections.
    if ((b.Heur & SH_DONTLETPROMOTEDQUEENMOVE) && (b.Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)) &&
        b.WhiteQueens > 0 && t.WMAT >= (3 * t.BMAT) / 2)
        b.Heur &= ~(u32)SH_DONTLETPROMOTEDQUEENMOVE;
    if (b.Heur & SH_DONTLETPROMOTEDFIGUREMOVE) b.Heur &= ~(u32)SH_DONTLETPROMOTEDQUEENMOVE;
    b.HeurParams = ComputeHeurParams(b);
    // The problem's own heuristic settings have the last word here (and recompute HeurParams).
    if (b.Problem) ApplyProblemHeuristicOptions(*b.Problem, b);
    if (globalRegisterCovered) R |= NF_GLOBAL_REGISTER_COVERED;
    return R;
}
