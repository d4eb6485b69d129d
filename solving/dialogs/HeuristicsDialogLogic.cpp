#include "solving/dialogs/HeuristicsDialogLogic.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/BoardQueries.h"
#include "core/ChessCoreHooks.h"
#include "core/ChessException.h"
#include "core/DialogMoveText.h"
#include "core/MoveLegality.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardtests/SolveDriverServices.h"
#include "search/boardfacts/SpecialHeuristicsDescription.h"
#include "search/searchstate/FoundKeyMoves.h"
#include "search/probes/IterativeDeepening.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/kingwalks/WhiteKingWalk.h"

using namespace HeurDlg;

bool THeuristicsDialogInput::IsChecked(int id) const
{
    const auto found = Checked.find(id);
    return found != Checked.end() && found->second;
}

std::string THeuristicsDialogInput::Text(int id) const
{
    const auto found = Texts.find(id);
    return found == Texts.end() ? std::string() : found->second;
}

namespace {

// Check boxes that stand for one Heur bit each, read and filled alike.
struct TBitControl {
    int id;
    u32 bit;
};
constexpr TBitControl BitControls[] = {
    {KingsNear, SH_AREKINGSNEAR},
    {DontRecede, SH_DONTRECEDEBLACKKING},
    {SaveQueenRook, SH_SAVEQUEENROOK},
    {MainDiagonal, SH_DONTLEAVEMAINDIAGONAL},
    {QueenCheckTwice, SH_DONTLETBLACKQUEENCHECKTWICE},
    {SingleQueenMate, SH_SINGLEQUEENMATE},
    {ReduceToGlobalRegister, SH_REDUCTIONTOGLOBREGPOS},
    {ThreeMovesToMate, SH_3MOVESTOMATE},
    {OneColourPlay, SH_ONECOLORPLAYPOSSIBLE},
    {SweepingRook, SH_SWEEPINGWHITEROOK},
    {SkipWorstMoves, SH_SKIPWORSTWHITEMOVES},
    {CaptureKnight, SH_CAPTUREKNIGHT},
    {Zugzwang, SH_ZUGZWANG},
    {NearCorner, SH_KEEPKINGNEARCORNER},
    {FindForcedMate, SH_FINDFORCEDMATE},
};

// The threat-level buttons in the order the reading tries them, with their levels.
struct TLevelButton {
    int id;
    u8 level;
};
constexpr TLevelButton LevelButtons[] = {
    {LevelThreat1, 3}, {LevelThreat2, 5}, {LevelThreat1Plus, 4}, {LevelThreat2Plus, 6},
    {LevelThreat3, 7}, {LevelThreat4, 8}, {LevelThreat5, 9},     {LevelCheck, 2},
};

std::string FieldText(u8 field)
{
    if (field >= 64) return {};
    return std::string{(char)('A' + SquareFile(field)), (char)('1' + SquareRank(field))};
}

std::string LowerFieldText(u8 field)
{
    return std::string{(char)('a' + SquareFile(field)), (char)('1' + SquareRank(field))};
}

// The leading decimal number (blanks, an optional sign, digits); 0 without digits. Saturates far beyond
// every range the dialog accepts, so that an overlong text is refused instead of wrapping.
long long LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = std::min(value * 10 + (text[i] - '0'), 1LL << 40);
    return negative ? -value : value;
}

bool IsOnLongDiagonal(u8 field)
{
    return SquareFile(field) == SquareRank(field) || SquareFile(field) + SquareRank(field) == 7;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The order of a set of moves: from-field, then to-field, then promotion type.
bool MoveSetOrder(const TMove& a, const TMove& b)
{
    if (a.From != b.From) return a.From < b.From;
    if (a.To != b.To) return a.To < b.To;
    return a.PromotionType() < b.PromotionType();
}

// The sea snake's "only after" moves as the set they are: each once, in the set's order. The detection adds
// them in the order it tried the moves; the dialog and its "Show" text list them as the set holds them.
std::vector<TMove> AsMoveSet(const std::vector<TMove>& moves)
{
    std::vector<TMove> set;
    for (const TMove& move : moves) {
        const auto at = std::lower_bound(set.begin(), set.end(), move, MoveSetOrder);
        if (at == set.end() || !IsSameMove(*at, move)) set.insert(at, move);
    }
    return set;
}

// The blank-separated words of a text.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// A move as the dialog writes it: the figure on its from-field, the capture form when its to-field is taken.
std::string DialogMoveText(const TChessboard& board, const TMove& move)
{
    char text[16] = {};
    if (move.From >= 64 || move.To >= 64) return {};
    Move2String(move, text, board.Fields[move.From], board.Fields[move.To] != EMPTY);
    return text;
}

std::string MovesText(const TChessboard& board, const std::vector<TMove>& moves)
{
    std::string text;
    for (const TMove& m : moves) {
        if (!text.empty()) text += " ";
        text += DialogMoveText(board, m);
    }
    return text;
}

std::vector<TMove> ZugzwangMovesOf(const std::map<u32, TFirstMovePositionRecord>& positions)
{
    std::vector<TMove> moves;
    for (const auto& entry : positions) moves.push_back(TMove{(u8)(entry.first >> 16), (u8)(entry.first >> 8), (u8)(entry.first & 31), 0});
    return moves;
}

// The legal White move of a word on the board; false for a word that is none.
bool ParseWhiteMoveWord(const TChessboard& board, const std::string& word, TMove& move)
{
    try {
        move = TMove{};
        ParseDialogMoveText(board, move, word);
        move.SortKey = 0;
        return true;
    } catch (const ChessException&) {
        return false;
    } catch (const std::string&) {
        return false;
    }
}

// The reading proper; every refusal is one message and false. The messages are in the current language, but
// for the two the dialog shows in English whatever the language (the defer check's and the additional
// options'). The names they quote (the dialog's boxes and the parameter names) are the dialog's own, which
// is English in every language.
class THeuristicsReader {
public:
    THeuristicsReader(const TChessboard& board, const THeuristicsDialogInput& input, THeuristicsReadResult& result)
        : B(board), In(input), R(result), C(result.Choice)
    {
        C = CaptureHeuristicsChoice(board);
    }

    bool Read()
    {
        return ReadEdge() && ReadDynamicRelaxation() && ReadFigureRules() && ReadUnblock() && ReadKeyFigure() &&
               ReadKeyLines() && ReadSeaSnake() && ReadZugzwang() && ReadPasses();
    }

private:
    const TChessboard& B;
    const THeuristicsDialogInput& In;
    THeuristicsReadResult& R;
    THeuristicsChoice& C;

    bool On(int id) const { return In.IsChecked(id); }
    void SetBit(u32 bit, bool on) { C.Heur = on ? (C.Heur | bit) : (C.Heur & ~bit); }
    bool Refuse(const std::wstring& text)
    {
        R.Messages.push_back(text);
        return false;
    }
    // A field edit: false after its message.
    bool ReadFieldFromDialog(int id, const char* name, bool bEmptyAllowed, u8& out)
    {
        out = ReadDialogFieldText(In.Text(id), bEmptyAllowed);
        if (out != 254) return true;
        return Refuse(SelectLanguageText(L"Niepoprawna bierka (", L"Invalid piece (", L"Неправильна фігура (") + AnsiToWide(name) + L")");
    }

    bool ReadEdge()
    {
        if (On(ExtEdge) && On(ExtEdgeMoveUnlessOnEdge))
            R.Messages.push_back(SelectLanguageText(
                L"Konflikt heurystyk: wybierz tylko jedną z 'Don't let black king out of (sub)band' i "
                L"'(Don't let black king) move unless on band'",
                L"Conflict of heuristics: select only one of 'Don't let black king out of (sub)band' and "
                L"'(Don't let black king) move unless on band'",
                L"Конфлікт евристик: виберіть лише одну з 'Don't let black king out of (sub)band' та "
                L"'(Don't let black king) move unless on band'"));
        if (On(KingNoMove) && On(KingOnEdge))
            return Refuse(SelectLanguageText(
                L"Konflikt heurystyk (\"Don't let black king move\" i \"Don't let black king out of band and/or subband\") ",
                L"Conflict of heuristics (\"Don't let black king move\" and \"Don't let black king out of band and/or subband\") ",
                L"Конфлікт евристик (\"Don't let black king move\" та \"Don't let black king out of band and/or subband\") "));
        if (!On(KingNoMove) && On(KingNoMoveExceptions))
            return Refuse(SelectLanguageText(L"Heurystyka 'Don't let black king move' jest wyłączona, a 'allow exc' włączona.\nWymaga to poprawienia.",
                                             L"Heuristics 'Don't let black king move' is off, while 'allow exc' is on.\nIt requires correction.",
                                             L"Евристику 'Don't let black king move' вимкнено, а 'allow exc' увімкнено.\nЦе потребує виправлення."));
        C.bInclCorner = On(EdgeInclCorners);
        SetBit(SH_KEEPKINGNEARCORNER, On(NearCorner));
        if (On(NearCorner)) {
            const std::string text = TrimBlanks(In.Text(CornerDistance));
            const long long n = LeadingNumber(text);
            const bool bSquares = On(CornerSquares);
            if (n < 1 || n > (bSquares ? 5 : 2))
                return Refuse(SelectLanguageText(L"Niepoprawna maksymalna odległość od narożnika w parametrze heurystyki 'Keep king near corner'",
                                                 L"Invalid maximum distance from corner in the parameter of heuristics 'Keep king near corner'",
                                                 L"Неправильна максимальна відстань від кута в параметрі евристики 'Keep king near corner'"));
            C.CornerDistance = (i8)(bSquares ? n : -n);
        }
        const bool bEdge = On(KingNoMove) || On(KingOnEdge);
        SetBit(SH_KEEPKINGONTHEEDGE, bEdge);
        C.KeepKingOnTheEdgeStrict = bEdge && On(KingNoMove);
        C.bKeepKingAllowExceptions = bEdge && On(KingNoMove) && On(KingNoMoveExceptions);
        SetBit(SH_KEEPKINGWITHINEXTEDGE, On(ExtEdge) || On(ExtEdgeMoveUnlessOnEdge));
        C.bExtEdgeStrict = On(ExtEdgeMoveUnlessOnEdge);
        SetBit(SH_ASSERTBLACKKINGSURROUNDED, On(Surrounded) || On(SurroundedStrict));
        C.SurroundedKingStrict = On(SurroundedStrict);
        return true;
    }

    bool ReadDynamicRelaxation()
    {
        C.bDynRelaxExtEdgeOnly = On(RelaxExtEdgeOnly);
        C.bDynRelaxOnAdvancedPawn = On(RelaxOnAdvancedPawn);
        C.bDeferCheckNeedsPawn = On(SkipDeferCheckIfBalanceFixed);
        C.bAutoDynamicRelaxation = On(AutoDynamicRelaxation);
        // A number typed into the dialog is input: one the field cannot hold as typed ("257" in one byte,
        // "-1") gets the message instead of being read silently as another number (1, 255).
        const std::string captures = TrimBlanks(In.Text(RelaxOnCaptures));
        const long long figures = LeadingNumber(captures);
        if ((figures == 0 && captures != "0") || figures < 0 || figures > 255)
            return Refuse(SelectLanguageText(L"Niepoprawna liczba figur do zbicia dla złagodzenia heurystyk pasa",
                                             L"Invalid number of figures to capture for relaxation of band heuristics",
                                             L"Неправильна кількість фігур для взяття для послаблення евристик смуги"));
        C.DynRelaxCaptures = (u8)figures;
        const std::string defer = TrimBlanks(In.Text(DeferCheckMoves));
        const long long moves = LeadingNumber(defer);
        if ((moves == 0 && defer != "0") || moves < 0 || moves > 65535)
            return Refuse(SelectLanguageText(L"Niepoprawna liczba ruchów odroczenia", L"Invalid number of moves to defer",
                                             L"Неправильна кількість ходів відкладення"));
        C.DeferCheckMoves = (u16)moves;
        if (C.DeferCheckMoves != 0 && C.DynRelaxCaptures == 0 && !C.bDynRelaxOnAdvancedPawn)
            return Refuse(L"Defer check is meaningful only when 'on advanced pawn' or 'on figure captured' selected.");  // English only
        return true;
    }

    bool ReadFigureRules()
    {
        for (const TBitControl& control : BitControls)
            if (control.id != NearCorner && control.id != FindForcedMate) SetBit(control.bit, On(control.id));
        if (On(DontLoseInclPawns) && On(DontLoseInclPromotable))
            return Refuse(L"Only one of additional options of Don't lose any figures (incl. pawns + incl.promotable "
                          L"pawns) can be selected.");  // English only
        SetBit(SH_DONTLOSEANYFIGURES, On(DontLoseFigures) || On(DontLoseInclPawns) || On(DontLoseInclPromotable));
        C.DontLoseFiguresPawnMode = On(DontLoseInclPawns) ? 1 : On(DontLoseInclPromotable) ? 2 : 0;
        u8 field = 255;
        if (!ReadFieldFromDialog(MainDiagonalField, "Black figure not let leave main diagonal", true, field)) return false;
        if (field != 255 && !(IsBlackFigure(B.Fields[field]) && IsOnLongDiagonal(field)))
            return Refuse(std::wstring(SelectLanguageText(L"Niewłaściwe pole", L"Improper field", L"Неналежне поле")) +
                          L" (Black figure not let leave main diagonal)");
        C.MainDiagonalBlackField = field;
        C.PromotedFiguresStrict = On(PromotedStrict);
        SetBit(SH_DONTLETPROMOTEDFIGUREMOVE, On(PromotedFigure) && On(PromotedAnyMove));
        SetBit(SH_DONTLETPROMOTEDQUEENMOVE, On(PromotedFigure) && On(PromotedQueen));
        C.bDLFUDynamic = On(UnblockDynamic);
        return true;
    }

    bool ReadUnblock()
    {
        SetBit(SH_DONTLETFIGUREUNBLOCK, On(Unblock));
        if (!On(Unblock)) return true;
        u8 count = 0;
        u8 fields[8] = {255, 255, 255, 255, 255, 255, 255, 255};
        bool bPawn = false;
        for (int i = 1; i <= 8; ++i) {
            const std::string name = "Figure not let unblock #" + std::to_string(i);
            u8 field = 255;
            if (!ReadFieldFromDialog(UnblockField1 + i - 1, name.c_str(), i > 1, field)) return false;
            if (field == 255) continue;
            if (!IsBlackFigure(B.Fields[field]))
                return Refuse(std::wstring(SelectLanguageText(L"Niewłaściwe pole:", L"Improper field:", L"Неналежне поле:")) + L" " +
                              AnsiToWide(name));
            fields[count++] = field;
        }
        // A listed black pawn counts on the root board: the board itself at the search root, otherwise the root
        // of its ply stack.
        const TChessboard* root = &B;
        if (B.PliesLeft != B.RootPliesLeft && B.PlyStack && B.PlyStack->SearchState.Data.RootBoard) root = B.PlyStack->SearchState.Data.RootBoard;
        for (u8 i = 0; i < count; ++i) bPawn = bPawn || root->Fields[fields[i]] == BPAWN;
        C.UnblockCount = count;
        std::copy(fields, fields + 8, C.UnblockFields);
        C.bUnblockListHasPawns = bPawn;
        // The king walk is tried with the rule and its new list in force, on a copy (its moves are played in
        // the ply slots below the board). Tried on the board as it came, with the earlier bits and list, the
        // first test fails at once whenever the rule was off before, and turning it on never finds the walk.
        // The bits the reading sets after this point (the check boxes read with the figure rules above, whose
        // own places in the reading come later) still hold the board's old values there.
        constexpr u32 kLaterBits = SH_SINGLEQUEENMATE | SH_REDUCTIONTOGLOBREGPOS | SH_3MOVESTOMATE | SH_ONECOLORPLAYPOSSIBLE |
                                   SH_SWEEPINGWHITEROOK | SH_SKIPWORSTWHITEMOVES | SH_CAPTUREKNIGHT | SH_ZUGZWANG;
        THeuristicsChoice sofar = C;
        sofar.Heur = (C.Heur & ~kLaterBits) | (B.Heur & kLaterBits);
        THeuristicsChoiceTrial trial(B, sofar);
        TChessboard& walk = trial.Board();
        C.bKingWalk = CanWhiteKingWalkToBlackKing(walk, 1) || CanReachWhiteKingWalkPosition(walk, 4) ? 1 : 0;
        return true;
    }

    bool ReadKeyFigure()
    {
        SetBit(SH_KEYWHITEFIGURE, false);
        if (!On(KeyWhiteFigure)) return true;
        u8 field = 255;
        if (!ReadFieldFromDialog(KeyWhiteFigureField, "Key white figure", false, field)) return false;
        const u8 code = B.Fields[field];
        if (code != WBISHOP && code != WROOK && code != WQUEEN)
            return Refuse(SelectLanguageText(L"Niepoprawna kluczowa figura białych", L"Invalid key white figure",
                                             L"Неправильна ключова біла фігура"));
        const int df = B.BlackKingFile - SquareFile(field), dr = B.BlackKingRank - SquareRank(field);
        const std::wstring notFound = SelectLanguageText(L"Niepoprawna kluczowa figura białych (nie znaleziono związanej bierki)",
                                                         L"Invalid key white figure (pinned piece not found)",
                                                         L"Неправильна ключова біла фігура (зв'язану фігуру не знайдено)");
        if (!(df == 0 || dr == 0 || std::abs(df) == std::abs(dr)) || (df == 0 && dr == 0)) return Refuse(notFound);
        const bool bDiagonal = df != 0 && dr != 0;
        int file = SquareFile(field) + Sign(df), rank = SquareRank(field) + Sign(dr);
        u8 pinned = 255;
        for (; file >= 0 && file < 8 && rank >= 0 && rank < 8; file += Sign(df), rank += Sign(dr)) {
            const u8 square = (u8)MakeSquare(file, rank), piece = B.Fields[square];
            if (piece == BKNIGHT || (piece == BBISHOP && !bDiagonal) || (piece == BROOK && bDiagonal)) {
                pinned = square;
                break;
            }
        }
        if (pinned == 255) return Refuse(notFound);
        SetBit(SH_KEYWHITEFIGURE, true);
        C.KeyWhiteFigureField = field;
        C.KeyBlockedFigureField = pinned;
        C.KeyWhiteFigureIsRook = code == WROOK;
        return true;
    }

    bool ReadKeyLines()
    {
        SetBit(SH_KEYLINE, On(KeyLine));
        if (On(KeyLine)) {
            const std::string text = TrimBlanks(In.Text(KeyLineFile));
            const char letter = text.size() == 1 ? (char)std::toupper((unsigned char)text[0]) : 0;
            if (letter < 'A' || letter > 'H')
                return Refuse(SelectLanguageText(L"Niepoprawne pole Key line", L"Invalid field Key line", L"Неправильне поле Key line"));
            C.KeyLineFile = (i8)(letter - 'A');
        }
        SetBit(SH_KEYDIAGONAL, On(KeyDiagonal));
        if (On(KeyDiagonal)) {
            u8 first = 255, second = 255;
            if (!ReadFieldFromDialog(KeyDiagonalField1, "Key diagonal - field 1", false, first)) return false;
            if (!ReadFieldFromDialog(KeyDiagonalField2, "Key diagonal - field 2", false, second)) return false;
            if (std::abs(SquareFile(first) - SquareFile(second)) != std::abs(SquareRank(first) - SquareRank(second)))
                return Refuse(SelectLanguageText(L"Niepoprawne pole Key diagonal", L"Invalid field Key diagonal",
                                                 L"Неправильне поле Key diagonal"));
            C.KeyDiagonal = (i16)(second * 256 + first);
        }
        return true;
    }

    // The sea snake's "only after" moves: their count, 65535 for an empty text (no moves), -2 after the
    // message of a move that is no legal White move of the board. The moves are a set: each once, ordered by
    // from-field, to-field and promotion, whatever order they were typed in.
    i16 ReadSeaSnakeOnlyAfterMoves(std::vector<TMove>& after)
    {
        const std::string text = TrimBlanks(In.Text(SeaSnakeOnlyAfter));
        if (text.empty()) return (i16)65535;
        for (const std::string& word : Words(text)) {
            TMove move{};
            // The word must name a move of the board's notation and one that may be made there: a pinned
            // figure's move, which the figure attacks but cannot play, is no move to wait for.
            if (!ParseWhiteMoveWord(B, word, move) || !IsMoveLegal(B, move)) {
                // The Polish prefix opens a quotation instead of the line break.
                R.Messages.push_back(std::wstring(SelectLanguageText(L"Niepoprawny ruch: \"", L"Invalid move: \n", L"Неправильний хід: \n")) +
                                     L"Sea snake: Only after\"");
                return -2;
            }
            const auto at = std::lower_bound(after.begin(), after.end(), move, MoveSetOrder);
            if (at == after.end() || !IsSameMove(*at, move)) after.insert(at, move);
        }
        return (i16)after.size();
    }

    bool ReadSeaSnake()
    {
        // With "only after" moves the engine sets the bit itself once one of them is played.
        if (C.SeaSnakeOnlyAfterMoves.empty()) SetBit(SH_SEASNAKE, On(SeaSnake));
        C.bSeaSnakeChosen = On(SeaSnake) ? 1 : 0;
        if (!On(SeaSnake)) return true;
        u8 approach = 255, turnBack = 255, pendulum1 = 255, pendulum2 = 255;
        // Every field is read, and shows its message, before any refuses.
        bool ok = ReadFieldFromDialog(SeaSnakeApproach, "Sea snake - approach field", false, approach);
        ok = ReadFieldFromDialog(SeaSnakeTurnBack, "Sea snake - turn back field", true, turnBack) && ok;
        ok = ReadFieldFromDialog(SeaSnakePendulum1, "Sea snake - pendulum field 1 (approachable)", false, pendulum1) && ok;
        ok = ReadFieldFromDialog(SeaSnakePendulum2, "Sea snake - pendulum field 2", false, pendulum2) && ok;
        std::vector<TMove> after;
        if (ReadSeaSnakeOnlyAfterMoves(after) == -2) ok = false;
        if (!ok) return false;
        C.SeaSnakeOnlyAfterMoves = after;
        if (On(FindForcedMate))
            return Refuse(SelectLanguageText(L"FindForcedMate nie może być użyte razem z SeaSnake.",
                                             L"FindForcedMate cannot be used together with SeaSnake.",
                                             L"FindForcedMate не можна використовувати разом із SeaSnake."));
        C.SeaSnakeApproachField = approach;
        C.SeaSnakeTurnBackField = turnBack;
        C.SeaSnakePendulumField1 = pendulum1;
        C.SeaSnakePendulumField2 = pendulum2;
        return true;
    }

    bool ReadZugzwang()
    {
        if (!On(Zugzwang)) return true;
        // An unchanged list keeps its positions as they are; they are not worked out again.
        const std::string typed = In.Text(ZugzwangMoves);
        if (!typed.empty() && typed == MovesText(B, ZugzwangMovesOf(C.ZugzwangPositions))) return true;
        std::map<u32, TFirstMovePositionRecord> positions;
        // The positions come from the board with the settings read so far, as the search will meet them.
        THeuristicsChoiceTrial trial(B, C);
        for (const std::string& word : Words(typed)) {
            TMove move{};
            TFirstMovePositionRecord record;
            // A move that cannot be made here gives no position to return to: it is refused as a move that does
            // not parse. Kept, it would be made anyway: with Black to move it would give a board with two White
            // moves in a row (its side to move and plies at odds), with no plies left its count would wrap to
            // 65535, and a move the board refuses (an illegal one) would leave a king in check or taken on the
            // position stored; the engine would then key a first move to a board that is no position. The refusal writes nothing, the
            // positions of the earlier list included: the map also holds the first-move positions of the root
            // preparation, whose keys stay in the problem's first-move map, and emptying it here would lose
            // them for a choice that is never accepted.
            if (!ParseWhiteMoveWord(B, word, move) || !BuildZugzwangPosition(trial.Board(), move, record))
                return Refuse(SelectLanguageText(L"Niepoprawny ruch dla SH_ZUGZWANG", L"Invalid move for SH_ZUGZWANG",
                                                 L"Неправильний хід для SH_ZUGZWANG"));
            // Keyed as every first-move record of the problem is (the engine's look-ups of the positions its
            // first moves lead to use this key): under another key the engine would never find the positions.
            positions[FirstMoveKey(move)] = record;
        }
        C.ZugzwangPositions = std::move(positions);
        return true;
    }

    bool ReadPasses()
    {
        C.bRelaxationEnabled = On(LetRelax);
        C.EnableHeurFallback = On(HeuristicsFallback);
        C.FinalPassFlag = On(RunPass2);
        SetBit(SH_FINDFORCEDMATE, On(FindForcedMate));
        if (On(FindForcedMate)) {
            u8 level = 2;
            for (const TLevelButton& button : LevelButtons)
                if (On(button.id)) {
                    level = button.level;
                    break;
                }
            C.FFMThreatLevel = level;
            const std::string text = In.Text(FFMRelaxationCount);
            if (text.empty() || text.size() > 7 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Refuse(SelectLanguageText(L"Niepoprawna wartość w polu z liczbą złagodzeń heurystyk dla FFM (FindForcedMate)",
                                                 L"Invalid value in field with number of heuristics relaxations for FFM (FindForcedMate)",
                                                 L"Неправильне значення в полі з кількістю послаблень евристик для FFM (FindForcedMate)"));
            const int n = std::atoi(text.c_str());
            if (n + level >= 10)
                return Refuse(SelectLanguageText(L"Liczba złagodzeń heurystyk dla FFM jest za duża (max = ",
                                                 L"Number of heuristics relaxations for FFM is too large (max = ",
                                                 L"Кількість послаблень евристик для FFM завелика (max = ") +
                              std::to_wstring(9 - level) + L" => #5)");
            C.FFMInitialLevel = level;
            C.FFMRelaxationCount = (u8)n;
            if (n != 0 && !C.bRelaxationEnabled)
                R.Messages.push_back(SelectLanguageText(L"Uwaga: łagodzenie heurystyk jest wyłączone, więc ustawienie dla FFM (",
                                                        L"Note: relaxation of heuristics is off, so setting for FFM (",
                                                        L"Примітка: послаблення евристик вимкнено, тому налаштування для FFM (") +
                                     std::to_wstring(n) +
                                     SelectLanguageText(L" raz(y)) zostanie zignorowane", L" time(s)) will be ignored",
                                                        L" раз(и)) буде проігноровано"));
        }
        C.FFMAddCaptures = On(AddCaptures);
        C.PreliminaryPass = 0;
        if (On(VerifyYes)) {
            C.VerifyHeuristics = 1;
            C.CustomThreatLevel = 0;
        } else if (On(VerifyNo)) {
            C.VerifyHeuristics = 0;
        } else {
            C.VerifyHeuristics = 255;
            C.PreliminaryPass = On(VerifyPartiallyWithEdge);
        }
        return true;
    }
};

}  // namespace

void ListEscapingBlackPawns(TChessboard& child, TFirstMovePositionRecord& record)
{
    record.Count = 0;
    // The king's free fields with the king lifted: a hemmed-in king keeps the position's "surrounded" rule.
    TChessboard lifted = child;
    const u8 kingSquare = (u8)MakeSquare(child.BlackKingFile, child.BlackKingRank);
    lifted.Fields[kingSquare] = EMPTY;
    const int free = CountBlackKingFreeFields(lifted);
    const int officers = child.WhiteQueens + child.WhiteRooks + child.WhiteBishops + child.WhiteKnights;
    child.Heur = free < 2 && officers > 1 ? (u32)SH_ASSERTBLACKKINGSURROUNDED : 0u;
    child.HeurParams = ComputeHeurParams(child);
    for (u8 square = 0; square < 64 && record.Count < sizeof record.Fields; ++square) {
        if (child.Fields[square] != BPAWN) continue;
        TMove moves[MaxMovesPerPosition];
        const u8 count = GenerateBlackFigureMoves(child, square, moves);
        for (u8 i = 0; i < count; ++i) {
            TChessboard grand = child;
            TChessboard& next = child.PlyStack ? *child.PlyStack->ChildSlot(child.PliesLeft) : grand;
            if (&next != &grand) next = child;
            next.Parent = &child;
            TMove reply = moves[i];
            const i8 made = next.MakeBlackMove(&reply, false);
            if (made == 0) continue;
            if (made < 0 || !DeepeningSearch<11>(next)) {
                record.Fields[record.Count++] = square;
                break;
            }
        }
    }
}

bool BuildZugzwangPosition(const TChessboard& board, const TMove& move, TFirstMovePositionRecord& record)
{
    record = TFirstMovePositionRecord{};
    if (!board.IsWhiteToMove() || board.PliesLeft == 0) return false;
    TChessboard& child = board.PlyStack ? *board.PlyStack->ChildSlot(board.PliesLeft) : record.Reference;
    child = board;
    child.Parent = const_cast<TChessboard*>(&board);
    TMove played = move;
    if (!child.MakeWhiteMoveForGUI(&played)) return false;
    // With the move the last ply no Black reply is left to search: the pawns' replies would be made below
    // the last ply, their ply count wrapping to 65535, and the search after them would write past the ply
    // stack (a crash). The position is kept without escaping pawns; no search of one ply comes back to it.
    if (child.PliesLeft != 0) ListEscapingBlackPawns(child, record);
    if (&child != &record.Reference) record.Reference = child;
    record.Reference.Parent = nullptr;
    return true;
}

u8 ReadDialogFieldText(const std::string& typed, bool bEmptyAllowed)
{
    std::string text = TrimBlanks(typed);
    if (text.empty()) return bEmptyAllowed ? 255 : 254;
    if (text.size() == 3) text.erase(0, 1);
    if (text.size() != 2) return 254;
    const char file = (char)std::toupper((unsigned char)text[0]), rank = text[1];
    if (file < 'A' || file > 'H' || rank < '1' || rank > '8') return 254;
    return (u8)MakeSquare(file - 'A', rank - '1');
}

THeuristicsDialogInput FillHeuristicsDialogInput(const TChessboard& board)
{
    const THeuristicsChoice c = CaptureHeuristicsChoice(board);
    THeuristicsDialogInput in;
    const auto has = [&](u32 bit) { return (c.Heur & bit) != 0; };
    const auto check = [&](int id, bool on) { in.Checked[id] = on; };
    for (const TBitControl& control : BitControls) check(control.id, has(control.bit));
    check(KingNoMove, has(SH_KEEPKINGONTHEEDGE) && c.KeepKingOnTheEdgeStrict);
    check(KingNoMoveExceptions, in.IsChecked(KingNoMove) && c.bKeepKingAllowExceptions);
    check(KingOnEdge, has(SH_KEEPKINGONTHEEDGE) && !c.KeepKingOnTheEdgeStrict);
    check(EdgeInclCorners, c.bInclCorner);
    check(ExtEdge, has(SH_KEEPKINGWITHINEXTEDGE) && !c.bExtEdgeStrict);
    check(ExtEdgeMoveUnlessOnEdge, has(SH_KEEPKINGWITHINEXTEDGE) && c.bExtEdgeStrict);
    in.Texts[CornerDistance] = std::to_string(std::abs((int)c.CornerDistance));
    // Only "squares" is set from the board; "moves away" keeps the template's state.
    check(CornerSquares, c.CornerDistance >= 0);
    check(Surrounded, has(SH_ASSERTBLACKKINGSURROUNDED));
    check(SurroundedStrict, has(SH_ASSERTBLACKKINGSURROUNDED) && c.SurroundedKingStrict);
    check(RelaxOnAdvancedPawn, c.bDynRelaxOnAdvancedPawn);
    in.Texts[RelaxOnCaptures] = std::to_string(c.DynRelaxCaptures);
    in.Texts[DeferCheckMoves] = std::to_string(c.DeferCheckMoves);
    check(RelaxExtEdgeOnly, c.bDynRelaxExtEdgeOnly);
    check(SkipDeferCheckIfBalanceFixed, c.bDeferCheckNeedsPawn);
    // The box shows the ply stack's switch, which the reading of the dialog sets from it (on after a reset).
    // The engine itself reads the switch nowhere: it always may relax dynamically.
    check(AutoDynamicRelaxation, c.bAutoDynamicRelaxation);
    check(DontLoseFigures, has(SH_DONTLOSEANYFIGURES));
    check(DontLoseInclPawns, has(SH_DONTLOSEANYFIGURES) && c.DontLoseFiguresPawnMode == 1);
    check(DontLoseInclPromotable, has(SH_DONTLOSEANYFIGURES) && c.DontLoseFiguresPawnMode >= 2);
    in.Texts[MainDiagonalField] = FieldText(c.MainDiagonalBlackField);
    check(PromotedFigure, has(SH_DONTLETPROMOTEDQUEENMOVE) || has(SH_DONTLETPROMOTEDFIGUREMOVE));
    check(PromotedQueen, has(SH_DONTLETPROMOTEDQUEENMOVE));
    check(PromotedAnyMove, has(SH_DONTLETPROMOTEDFIGUREMOVE));
    check(PromotedStrict, c.PromotedFiguresStrict);
    check(Unblock, has(SH_DONTLETFIGUREUNBLOCK));
    if (has(SH_DONTLETFIGUREUNBLOCK))
        for (int i = 0; i < c.UnblockCount; ++i) in.Texts[UnblockField1 + i] = FieldText(c.UnblockFields[i]);
    check(UnblockDynamic, c.bDLFUDynamic);
    if (has(SH_SINGLEQUEENMATE) && board.PlyStack) {
        const u32 targets = board.PlyStack->SearchState.Data.LevelTargetFields;
        std::string text;
        for (int i = 0; i < 4; ++i) {
            const u8 field = (u8)(targets >> (8 * i));
            if (field >= 64) break;
            text += (text.empty() ? "" : ", ") + LowerFieldText(field);
        }
        in.Texts[SingleQueenMateFields] = text;
    }
    check(KeyWhiteFigure, has(SH_KEYWHITEFIGURE));
    if (has(SH_KEYWHITEFIGURE)) in.Texts[KeyWhiteFigureField] = FieldText(c.KeyWhiteFigureField);
    if (has(SH_KEYLINE) && c.KeyLineFile >= 0 && c.KeyLineFile < 8) in.Texts[KeyLineFile] = std::string(1, (char)('A' + c.KeyLineFile));
    check(KeyLine, has(SH_KEYLINE));
    check(KeyDiagonal, has(SH_KEYDIAGONAL));
    if (has(SH_KEYDIAGONAL)) {
        in.Texts[KeyDiagonalField1] = FieldText((u8)(c.KeyDiagonal & 0xFF));
        in.Texts[KeyDiagonalField2] = FieldText((u8)((u16)c.KeyDiagonal >> 8));
    }
    // A sea snake that applies only after some White moves: the moves, the fields, and FindForcedMate off
    // (the two exclude each other).
    const bool bSeaSnakeLater = !has(SH_SEASNAKE) && !c.SeaSnakeOnlyAfterMoves.empty();
    check(SeaSnake, has(SH_SEASNAKE) || bSeaSnakeLater);
    if (bSeaSnakeLater) {
        in.Texts[SeaSnakeOnlyAfter] = MovesText(board, AsMoveSet(c.SeaSnakeOnlyAfterMoves));
        in.Disabled = {SeaSnakeApproach, SeaSnakeTurnBack};
        check(FindForcedMate, false);
    }
    check(Zugzwang, has(SH_ZUGZWANG));
    if (has(SH_ZUGZWANG)) in.Texts[ZugzwangMoves] = MovesText(board, ZugzwangMovesOf(c.ZugzwangPositions));
    if (has(SH_SEASNAKE) || bSeaSnakeLater) {
        in.Texts[SeaSnakeApproach] = FieldText(c.SeaSnakeApproachField);
        in.Texts[SeaSnakeTurnBack] = FieldText(c.SeaSnakeTurnBackField);
        in.Texts[SeaSnakePendulum1] = FieldText(c.SeaSnakePendulumField1);
        in.Texts[SeaSnakePendulum2] = FieldText(c.SeaSnakePendulumField2);
    }
    check(LetRelax, c.bRelaxationEnabled);
    check(HeuristicsFallback, c.EnableHeurFallback);
    check(RunPass2, c.FinalPassFlag);
    check(VerifyYes, c.VerifyHeuristics == 1);
    check(VerifyNo, c.VerifyHeuristics == 0);
    check(VerifyPartially, c.VerifyHeuristics == 255 && !c.PreliminaryPass);
    check(VerifyPartiallyWithEdge, c.VerifyHeuristics == 255 && c.PreliminaryPass);
    for (const TLevelButton& button : LevelButtons) check(button.id, c.FFMThreatLevel == button.level);
    check(AddCaptures, c.FFMAddCaptures);
    in.Texts[FFMRelaxationCount] = std::to_string(c.FFMRelaxationCount);
    return in;
}

THeuristicsReadResult ReadHeuristicsDialogInput(const TChessboard& board, const THeuristicsDialogInput& input)
{
    THeuristicsReadResult result;
    THeuristicsReader reader(board, input, result);
    result.bAccepted = reader.Read();
    return result;
}

void DetectHeuristicsDialogSeaSnake(TChessboard& board, u8 count, const TMove* moves)
{
    if (board.Heur & SH_SEASNAKE) return;
    std::vector<TMove> list(moves, moves + (moves ? count : 0));
    FindSeaSnakeAfterWhiteMove(board, (u8)list.size(), list.data());
    // A sea snake that applies after some White moves excludes FindForcedMate.
    if (board.Problem && !board.Problem->SeaSnakeOnlyAfterMoves.empty() && (board.Heur & SH_FINDFORCEDMATE)) {
        board.Heur &= ~(u32)SH_FINDFORCEDMATE;
        board.HeurParams = ComputeHeurParams(board);
    }
}

std::wstring BuildHeuristicsPassesText(TChessboard& board, const THeuristicsChoice& choice, u8 count, const TMove* moves)
{
    ApplyHeuristicsChoice(board, choice);
    if (board.Heur == 0) return L"No heuristics selected.";
    ApplyInitialPassEdgeHeuristics(board);
    std::string text = "Pass 1: ";
    char letter = 'b';
    if (!(board.Heur & SH_SEASNAKE)) {
        std::vector<TMove> list(moves, moves + (moves ? count : 0));
        FindSeaSnakeAfterWhiteMove(board, (u8)list.size(), list.data());
    }
    const std::vector<TMove> afterSet = board.Problem ? AsMoveSet(board.Problem->SeaSnakeOnlyAfterMoves) : std::vector<TMove>{};
    const std::vector<TMove>* after = board.Problem ? &afterSet : nullptr;
    if (!(board.Heur & SH_SEASNAKE) && after && !after->empty()) {
        std::string listed;
        if (after->size() < 64) {
            for (size_t i = 0; i < after->size(); ++i) {
                char number[32];
                std::snprintf(number, sizeof number, "%zd. ", (std::ptrdiff_t)(i + 1));
                std::string move;
                FormatMoveWithBoard((*after)[i], &move, &board);
                listed += number + move;
            }
        } else {
            listed = "some moves";
        }
        text += GetSpecialHeuristicsDescription(board) + ", SH_SEASNAKE(after " + listed + " only)\n\nPass 1b: " +
                GetSpecialHeuristicsDescription(board);
        letter = 'c';
    } else {
        text += GetSpecialHeuristicsDescription(board);
    }
    // The time-dependent step sees a pass that has only begun.
    if (TProblemContext* problem = board.Problem) problem->SolveStartTick = problem->RelaxClockResetTicks = ReadSolveClock(*problem);
    u8* relaxationStep = board.PlyStack ? &board.PlyStack->SearchState.Data.RelaxationStep : nullptr;
    const u8 savedStep = relaxationStep ? *relaxationStep : 0;
    bool bTimeDependent = false;
    // The ladder ends: its last step number drops every heuristic left.
    for (;;) {
        const i8 step = TryRelaxSpecialHeuristics(board);
        if (step == 0) break;
        bTimeDependent = bTimeDependent || step < 0;
        text += std::string("\n\nPass 1") + letter++ + (step < 0 ? "*" : "") + ": " + GetSpecialHeuristicsDescription(board);
    }
    if (relaxationStep) *relaxationStep = savedStep;
    if (bTimeDependent)
        text += "\n\n* time-dependent relaxation (non-deterministic) - possible, but actually occurs only if all previous "
                "passes are completed in a short time";
    return AnsiToWide(text);
}
