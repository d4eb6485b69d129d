#include "globalregister/PrecalcVerification.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/Chessboard.h"
#include "core/PlyStack.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "temporaryregister/RegisterHooks.h"

std::atomic<TDecideMateWithoutRegister> DecideMateWithoutRegisterHook{nullptr};
std::atomic<TConfirmPrecalcValue> ConfirmPrecalcValueHook{nullptr};

namespace {

// Plies the verification needs below the position: two per move pair, with room for en-passant chains.
constexpr u16 VerificationPlies = 13;

bool WhiteHasMatingMaterial(const TChessboard& b)
{
    if (b.WhitePawns || b.WhiteQueens || b.WhiteRooks) return true;
    // A lone minor figure or nothing cannot mate a king that has no men to block it.
    const int minors = b.WhiteBishops + b.WhiteKnights;
    const int blackMen = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + b.BlackPawns;
    return minors >= 2 || (minors == 1 && blackMen > 0);
}

bool IsEnPassantCapture(const TChessboard& board, const TMove& move)
{
    return FigureType(board.Fields[move.From]) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To) && board.Fields[move.To] == 0;
}

bool ChangesMaterial(const TChessboard& before, const TMove& move)
{
    return before.Fields[move.To] != 0 || move.PromotionType() != 0 || IsEnPassantCapture(before, move);
}

u8 GenerateWhiteMovesForVerification(const TChessboard& b, TMove* out)
{
    if (b.WhiteKingChecker >= 0) return b.GenerateWhiteCheckEvasions(out);
    u8 n = 0;
    for (int field = 0; field < 64; ++field)
        if (IsWhiteFigure(b.Fields[field])) n = (u8)(n + b.GenerateWhiteFigureMoves(field, out + n));
    return n;
}

u8 GenerateBlackRepliesForVerification(const TChessboard& b, TMove* out)
{
    if (b.BlackKingChecker >= 0) return b.GenerateBlackCheckEvasions(out);
    u8 n = 0;
    for (int field = 0; field < 64; ++field)
        if (IsBlackFigure(b.Fields[field])) n = (u8)(n + GenerateBlackFigureMoves(b, field, out + n));
    return n;
}

bool IsBlackCastling(const TChessboard& b, const TMove& m)
{
    return FigureType(b.Fields[m.From]) == FT_KING && m.From == 60 && (m.To == 58 || m.To == 62);
}

// A black double step beside a white pawn: White may take en passant in the position reached.
bool OpensEnPassant(const TChessboard& before, const TChessboard& after, const TMove& m)
{
    if (FigureType(before.Fields[m.From]) != FT_PAWN || m.From != m.To + 16) return false;
    const int file = SquareFile(m.To);
    const u8 whitePawn = FC_WHITE | FT_PAWN;
    return (file > 0 && after.Fields[m.To - 1] == whitePawn) || (file < 7 && after.Fields[m.To + 1] == whitePawn);
}

bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

int KingDistanceOf(int fileA, int rankA, int fileB, int rankB) { return std::max(std::abs(fileA - fileB), std::abs(rankA - rankB)); }

// Black's men (pawns included) on the fields next to the black king.
int BlackMenNextToBlackKing(const TChessboard& b)
{
    int count = 0;
    for (int file = b.BlackKingFile - 1; file <= b.BlackKingFile + 1; ++file)
        for (int rank = b.BlackKingRank - 1; rank <= b.BlackKingRank + 1; ++rank)
            if (file >= 0 && file < 8 && rank >= 0 && rank < 8 && (file != b.BlackKingFile || rank != b.BlackKingRank) &&
                IsBlackFigure(b.Fields[MakeSquare(file, rank)]))
                ++count;
    return count;
}

// The checker test of the knights-only cut: false when the checking figure stands next to the black king
// unguarded, or a black figure other than the king can take it. A double check has no one figure to take.
bool CheckerTestPasses(const TChessboard& b)
{
    const int checker = b.BlackKingChecker;
    if (checker < 0 || checker >= 64) return true;
    const int file = SquareFile(checker), rank = SquareRank(checker);
    if (KingDistanceOf(file, rank, b.BlackKingFile, b.BlackKingRank) == 1 && !IsFieldAttackedByWhite(b, file, rank)) return false;
    u8 attacker = 0;
    return !b.FindBlackAttackerOfFieldExceptKing(file, rank, &attacker);
}

// After a White capture: with knights alone, White mates only in a few patterns, and the capture is kept only
// when the position after it is one of them.
bool IsRefusedByKnightsOnlyCut(const TChessboard& b)
{
    if (b.PliesLeft <= 1 || b.WhitePawns + b.BlackPawns != 0 || b.WhiteBishops + b.WhiteRooks + b.WhiteQueens != 0 ||
        b.WhiteKnights > 2)
        return false;
    // Black's men are its figures here: no pawn is on the board.
    if (b.BlackBishops + b.BlackKnights > 0) return false;
    const bool check = b.BlackKingChecker >= 0;
    const bool flight = BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank);
    const bool corner = IsCorner(b.BlackKingFile, b.BlackKingRank);
    if (b.BlackQueens + b.BlackRooks == 0) {
        if (b.WhiteKnights <= 1) return true;
        return !(b.BlackKingEdgeDistance() == 0 && check && !flight);
    }
    if (b.BlackRooks == 0) {
        if (corner) return !check;
        return !(check && !flight && CheckerTestPasses(b));
    }
    if (corner && !flight) return false;
    return !(check && !flight && CheckerTestPasses(b));
}

// Marks the board as an ending White must mate in with thin material: the verdict then runs after every
// later black move of the line.
i8 WatchEnding(TChessboard& b)
{
    b.PositionFlags |= PF_LIGHT_MATERIAL_ENDING;
    return 1;
}

i8 MateInOneTest(TChessboard& b) { return b.HasWhiteMateInOne() ? WatchEnding(b) : (i8)-1; }

i8 MateInTwoTest(TChessboard& b)
{
    if (b.PliesLeft <= 1) return MateInOneTest(b);
    if (b.PliesLeft <= 3) return CoreHook::HasWhiteMateInTwo(b) ? WatchEnding(b) : (i8)-1;
    // Three plies are enough for a mate in two: the test runs on a copy, in the slot of the board's next ply.
    TChessboard local;
    TChessboard& copy = b.PlyStack ? *b.PlyStack->ChildSlot(b.PliesLeft) : local;
    copy = b;
    copy.Parent = b.Parent;
    copy.PliesLeft = 3;
    return CoreHook::HasWhiteMateInTwo(copy) ? WatchEnding(b) : (i8)-1;
}

// Two white knights and nothing else of White's but the king.
i8 TwoKnightsVerdict(TChessboard& b, bool blackCaptured)
{
    if (b.WhitePawns) return 1;
    if (b.BlackPawns) return WatchEnding(b);
    const bool onEdge = b.BlackKingEdgeDistance() == 0;
    const int men = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    if (men == 0) {
        if (!onEdge) return -1;
        const TChessboard* child = b.Parent;
        const bool whiteCaptured =
            child && (child->LastMove.SortKey == 1 || (child->Parent && child->Parent->Fields[child->LastMove.To] != 0));
        return blackCaptured || whiteCaptured ? WatchEnding(b) : (i8)-1;
    }
    if (b.BlackBishops + b.BlackKnights > 0) return WatchEnding(b);
    if (!onEdge) return -1;
    return b.BlackRooks == 0 ? MateInOneTest(b) : MateInTwoTest(b);
}

// One white bishop or one knight, no pawn of White's.
i8 LoneMinorVerdict(TChessboard& b)
{
    WatchEnding(b);
    const int file = b.BlackKingFile, rank = b.BlackKingRank;
    if (b.WhiteBishops == 1) {
        const int near = BlackMenNextToBlackKing(b);
        if (near == 0) return -1;
        if (IsCorner(file, rank) || near >= 2) return 1;
        const int king = b.BlackKingSquare();
        return king == 57 || king == 62 ? 1 : -1;  // b8, g8
    }
    const int men = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights + b.BlackPawns;
    const bool edgeFilePawn = (file == 0 || file == 7) && b.HasBlackPawnOnFile(file);
    if (men <= 1 && !edgeFilePawn) return -1;
    if (b.BlackPawns) return 1;
    int score = BlackMenNextToBlackKing(b);
    if (IsCorner(file, rank)) score += 2;
    if (b.BlackKingEdgeDistance() == 0) score += 3;
    const int needed = KingDistanceOf(b.WhiteKingFile, b.WhiteKingRank, file, rank) > 2 ? 5 : 4;
    return score >= needed ? 1 : -1;
}

// After Black's move: -1 when White can no longer mate in the line, judged from the material, the black
// king's surroundings and short mate tests; else 1.
i8 EndingVerdictAfterBlackMove(TChessboard& b, bool blackCaptured)
{
    const bool watched = (b.PositionFlags & (PF_LIGHT_MATERIAL_ENDING | PF_WRONG_BISHOP_ENDING)) != 0;
    if (!watched && !blackCaptured) {
        const u8 promoted = b.Parent ? b.Parent->LastMove.PromotionType() : 0;
        if (promoted != FT_BISHOP && promoted != FT_KNIGHT) return 1;
    }
    if (b.WhiteQueens + b.WhiteRooks > 0) return 1;
    const int minors = b.WhiteBishops + b.WhiteKnights;
    if (minors > 2) return 1;
    if (b.WhiteKnights == 2) return TwoKnightsVerdict(b, blackCaptured);
    if (minors == 0) return b.WhitePawns ? 1 : -1;
    if (minors == 2) return 1;
    if (b.WhitePawns) return 1;
    return LoneMinorVerdict(b);
}

[[noreturn]] void RaiseRegisterError(const TChessboard& board)
{
    char placement[TChessboard::FenBufferSize];
    board.WriteFENChars(placement, true, 1);
    // The placement goes to the clipboard first, so that the position can be set up while the box is open.
    CopyRegisterTextToClipboard(placement);
    const std::string text = std::string("Register not found or loaded for position ") + placement + " !";
    ShowRegisterMessage(std::wstring(text.begin(), text.end()), L"Info", TRegisterMessageIcon::Information, true);
    // A string exception: the check catches it, ends and reports the text as its reason.
    throw text;
}

// The sub-register for a board whose material changed; null when the type has no data.
TGlobalSubregister* SubregisterAfterChange(const TChessboard& board) { return GetOrLoadSubregisterByMaterialForBoard(board); }

// Holds the references taken for successors of another type, given back when the evaluation ends.
class TReferences {
public:
    ~TReferences()
    {
        for (TGlobalSubregister* s : m_Taken) ReleaseGlobalSubregister(s);
    }
    TGlobalSubregister* Keep(TGlobalSubregister* s)
    {
        if (s) m_Taken.push_back(s);
        return s;
    }

private:
    std::vector<TGlobalSubregister*> m_Taken;
};

u16 EvaluateWhiteMoves(TChessboard& board, TGlobalSubregister* subregister, bool enPassantOnly)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteMovesForVerification(board, moves);
    TReferences references;
    i16 best = 0;
    for (int i = 0; i < count; ++i) {
        if (enPassantOnly && !IsEnPassantCapture(board, moves[i])) continue;
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        const bool changed = ChangesMaterial(board, moves[i]);
        if (!MakeWhiteMoveForVerification(child, moves[i])) continue;
        TGlobalSubregister* childSub = changed ? references.Keep(SubregisterAfterChange(child)) : subregister;
        TMove replies[MaxMovesPerPosition];
        const u8 replyCount = GenerateBlackRepliesForVerification(child, replies);
        i16 worst = -1;
        bool fails = false;
        for (int j = 0; j < replyCount && !fails; ++j) {
            if (IsBlackCastling(child, replies[j])) continue;
            TChessboard& grandchild = *board.PlyStack->ChildSlot(child.PliesLeft);
            grandchild = child;
            grandchild.Parent = &child;
            const bool replyChanged = ChangesMaterial(child, replies[j]);
            const i8 made = MakeBlackMoveForVerification(grandchild, replies[j]);
            if (made == 0) continue;
            if (made < 0) {
                fails = true;
                break;
            }
            TGlobalSubregister* replySub = replyChanged ? references.Keep(SubregisterAfterChange(grandchild)) : childSub;
            if (replySub) {
                i16 v = (i16)TGlobalRegister::IsMateByIndex(replySub, grandchild);
                if (OpensEnPassant(child, grandchild, replies[j])) {
                    const i16 e = (i16)EvaluateWhiteEnPassantCaptures(grandchild, replySub);
                    if (e != 0 && (v == 0 || e < v)) v = e;
                }
                if (v == 0) fails = true;
                else worst = std::max<i16>(worst, (i16)(v + 2));
            } else {
                const i8 r = DecideMateWithoutRegister(grandchild);
                if (r == 0) fails = true;
                else if (r < 0) RaiseRegisterError(grandchild);
                else worst = std::max<i16>(worst, grandchild.HasWhiteMateInOne() ? 3 : 5);
            }
        }
        if (fails) continue;
        if (worst == -1) {
            if (child.BlackKingChecker < 0) continue;  // stalemate
            worst = 1;
        }
        if (worst > 0 && (best == 0 || worst < best)) best = worst;
    }
    return (u16)best;
}

} // namespace

bool MakeWhiteMoveForVerification(TChessboard& board, TMove& move)
{
    // A castling is refused. An index names the fields of the men and nothing more, so its entry stands for the
    // position without castling rights: the search reads it for boards reached by any line, and the retrograde
    // analysis that makes the tables plays no castling. The verification's own board is the reference of the
    // castling rule, so with the white king on e1 and a rook on its corner (a custom type may fix them there; a
    // material type's index keeps the white king on the files a to d) the rule would grant the right, and the
    // entry would be judged by another position, the one with castling rights: a mate that only the castling
    // gives would read as a fault of a right entry, and a fix that a search granting the same right confirms
    // would write into the table a mate the position it stands for does not have.
    const u8 mover = board.Fields[move.From];
    if (FigureType(mover) == FT_KING && (move.From == 4 && (move.To == 2 || move.To == 6))) return false;
    const bool capture = board.Fields[move.To] != 0 || IsEnPassantCapture(board, move);
    if (!board.MakeWhiteMoveWithoutHooks(&move)) return false;
    return !capture || !IsRefusedByKnightsOnlyCut(board);
}

i8 MakeBlackMoveForVerification(TChessboard& board, TMove& move)
{
    if (move.From == move.To) {
        board.PliesLeft = (u16)(board.PliesLeft - 1);
        board.LastMove = move;
        board.WhiteKingChecker = -1;
        return 1;
    }
    const bool enPassant = FigureType(board.Fields[move.From]) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To) &&
                           board.Fields[move.To] == 0;
    const bool captured = board.Fields[move.To] != 0 || enPassant;
    const i8 made = board.MakeBlackMoveWithoutHooks(&move);
    if (made <= 0) return made;
    return EndingVerdictAfterBlackMove(board, captured);
}

i8 DecideMateByMaterialAndMateInOne(TChessboard& board)
{
    if (!WhiteHasMatingMaterial(board)) return 0;
    return board.HasWhiteMateInOne() ? 1 : -1;
}

i8 DecideMateWithoutRegister(TChessboard& board)
{
    if (TDecideMateWithoutRegister hook = DecideMateWithoutRegisterHook.load()) return hook(board);
    return DecideMateByMaterialAndMateInOne(board);
}

u16 VerifyPrecalculatedPosition(TChessboard& board, TGlobalSubregister* subregister)
{
    return EvaluateWhiteMoves(board, subregister, false);
}

u16 EvaluateWhiteEnPassantCaptures(TChessboard& board, TGlobalSubregister* subregister)
{
    return EvaluateWhiteMoves(board, subregister, true);
}

TPrecalcVerificationReport VerifyPrecalculatedData(TGlobalSubregister& s, const TPrecalcVerificationOptions& options)
{
    TPrecalcVerificationReport report;
    const u64 end = std::min(options.End, s.GetIndexCount());
    const u64 step = std::max<u64>(options.Step, 1);
    TChessboard root;
    root.InitEmpty(true);
    const u64 total = end > options.First ? (end - options.First + step - 1) / step : 0;
    u64 done = 0;
    try {
        for (u64 index = std::max<u64>(options.First, 1); index < end; index += step, ++done) {
            if (options.Stop && options.Stop->load()) {
                report.Stopped = true;
                break;
            }
            if (options.Progress && done % 4096 == 0) options.Progress(done, total);
            const bool decoded = s.m_bHasPawns ? IndexToBoardMapped(s, index, root) : IndexToBoard(s, index, root);
            if (!decoded || !root.RecomputeFromSquares(false) || root.BlackKingChecker >= 0) {
                ++report.Skipped;
                continue;
            }
            root.Parent = nullptr;
            root.PliesLeft = root.RootPliesLeft = VerificationPlies;
            const i16 stored = (i16)ReadMateByIndex(s, index);
            const i16 computed = (i16)VerifyPrecalculatedPosition(root, &s);
            ++report.Checked;
            if (stored == computed) continue;
            TPrecalcFault fault;
            fault.Index = index;
            fault.Stored = stored <= 0 ? stored : (i16)(stored / 2 + 1);
            fault.Computed = computed <= 0 ? computed : (i16)(computed / 2 + 1);
            char fen[TChessboard::FenBufferSize];
            root.WriteFENChars(fen, false, 1);
            fault.Fen = fen;
            if (options.bFix) {
                const TConfirmPrecalcValue confirm = ConfirmPrecalcValueHook.load();
                const bool writable = !s.m_pDiskFile && !s.m_pPackedBuffer && s.m_nPackingKind == 0 && !s.m_b2BitEntries;
                if (writable && confirm && confirm(root, fault.Computed, fault.Stored)) {
                    TGlobalRegister::SetMateByIndex(&s, index, fault.Computed);
                    fault.Fixed = (i16)ReadMateByIndex(s, index) == computed;
                }
                if (!fault.Fixed) ++report.FixesRefused;
            }
            report.Faults.push_back(fault);
        }
    } catch (const std::exception& e) {
        report.Error = e.what();
    } catch (const std::string& text) {
        // The register error of a successor without data (RaiseRegisterError): the run ends with its text.
        report.Error = text;
    } catch (const char* text) {
        // The register's look-ups and writes report their faults (an unknown storage kind, a failed update)
        // with a plain text.
        report.Error = text ? text : "Unknown error";
    }
    root.ReleasePlyStack();
    if (options.Progress) options.Progress(done, total);
    return report;
}
