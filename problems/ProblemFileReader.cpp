#include "problems/ProblemFileReader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "core/GameStartPosition.h"
#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "core/BoardQueries.h"
#include "core/ChessException.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "platform/Files.h"
#include "problems/FenReader.h"
#include "problems/ProblemBody.h"
#include "problems/ProblemFileWriter.h"
#include "problems/ProblemLexer.h"
#include "problems/ProblemRegisters.h"
#include "problems/ProblemTextEncoding.h"
#include "problems/Tags.h"

namespace {

std::string ReadIdentifier(const char*& text)
{
    return UpperCaseLexem(GetAlphanumericLexem(text));
}

void ExpectColon(const char*& text, const char* message)
{
    if (GetNextLexem(text, true, false) != ":") throw std::string(message);
}

// Reads the variant lines after "//!VARIANTS"; returns the lexem that follows the block.
std::string ReadVariantBlock(TProblemContext& problem, const char*& text, bool utf8)
{
    for (;;) {
        std::string lexem = GetNextLexem(text, true, true);
        if (lexem == "//!ENDVARIANTS") return GetNextLexem(text, true, true);
        if (lexem.compare(0, 3, "//!") != 0) return lexem;
        TVariant variant;
        ParseVariantLine(variant, DecodeProblemFileText(lexem.substr(3), utf8), false);
        problem.Variants[variant.Name] = std::move(variant);
    }
}

// The rest of the line after "Description:", up to its line feed, decoded and stripped of leading and
// trailing blanks. A lone carriage return inside it is read as the blank the writer makes of it, not kept as
// a character of the text: kept, a save would lose it. The writer puts the description on one line (a
// carriage return, too, becomes a blank), and a carriage return at the line's end would read back as part of
// the line end; so a description of a lone one would be written as a blank and read back as none, and one
// that ends in one would come back without it: a saved collection would not read back as it was.
std::wstring ReadDescriptionLine(const char*& text, bool utf8)
{
    const char* end = std::strchr(text, '\n');
    if (!end) end = text + std::strlen(text);
    std::string line(text, end);
    text = end;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return TrimWideChar(ToSingleLine(DecodeProblemFileText(line, utf8)), L' ');
}

// The move makers trust their moves: a game move must be one that the generators give the figure.
bool IsGeneratedMove(const TChessboard& board, const TMove& move, bool white)
{
    TMove moves[MaxMovesPerPosition];
    const u8 code = board.Fields[move.From];
    if (white ? !IsWhiteFigure(code) : !IsBlackFigure(code)) return false;
    const u8 count = white ? board.GenerateWhiteFigureMoves(move.From, moves) : GenerateBlackFigureMoves(board, move.From, moves);
    for (u8 i = 0; i < count; ++i)
        if (IsSameMove(moves[i], move)) return true;
    return false;
}

// Plays the moves of a game on the start board; the displayed board becomes the last position.
void ReadGameMoves(TProblemContext& problem, const char*& text)
{
    // Only a game position takes a Moves section. Taken in a mate or self-mate, the section would turn its
    // stipulation into 255 plies on a board set up as a game: such a problem is written back as a mate in 128
    // of the game's start ranks, without its moves (only a game's moves are written), so neither its
    // stipulation nor its line would read back, and a solve would search to a depth of no meaning.
    if (problem.Type != PT_GAME) throw std::string("A Moves section is allowed only in a game position.");
    TChessboard* board = problem.StartBoard;
    SetUpGameStartPosition(*board);
    problem.Plies = problem.StipulationPlies = GamePlies;
    board->PliesLeft = board->RootPliesLeft = GamePlies;
    board->CheckPositionValidity(true);
    TChessboard* current = board;
    TMove move;
    for (bool white = true; ParseMoveText(*current, text, move, white); white = !white) {
        // The guard of the ply stack: each move is made in the slot of the next ply, and a line longer than
        // the game's plies would write past the stack's last slot.
        if (current->PliesLeft <= 1) throw std::string("Too many moves in the Moves section.");
        TChessboard* child = current->PlyStack->ChildSlot(current->PliesLeft);
        bool made = IsGeneratedMove(*current, move, white);
        if (made) {
            *child = *current;
            child->Parent = current;
            if (white) {
                // The window's maker, not the search's `TChessboard::MakeWhiteMove`: the search's maker refuses
                // a legal capture of Black's last man when White's remaining force cannot mate, so a legal game
                // line that the writer wrote would not read back: the saved file would no longer load (lost
                // data).
                made = child->MakeWhiteMoveForGUI(&move);
            } else {
                TMove played = move;
                const i8 result = child->MakeBlackMove(&played, false);
                // MakeBlackMove gives -1 for a legal move after which White can no longer force mate, and may
                // stop part-way through the move to say so, leaving a board that is not the position after it.
                // A game is no mate problem: its move is played again in full on a fresh copy, without the draw
                // tests; refused, a legal game line that the writer wrote would not read back.
                if (result < 0) {
                    *child = *current;
                    child->Parent = current;
                    made = child->MakeBlackMoveForGUIVariant(&move) == 1;
                } else {
                    made = result == 1;
                }
            }
        }
        if (!made) {
            // Bad input gets a clear error: a move that is not legal in the game's position would otherwise be
            // played as it stands, and the game read would be a position that its moves cannot reach.
            char buffer[8];
            Move2String(move, buffer, WPAWN, false);
            throw std::string("Illegal move in the Moves section: ") + buffer;
        }
        current = child;
    }
    problem.DisplayedBoard = current;
}

// Answer sections: the key moves, or the expected order of White's first moves.
bool ReadAnswerSection(TProblemContext& problem, const char*& text, const std::string& identifier)
{
    const bool answer = identifier == "SOLUTION" || identifier == "ANSWER" || identifier == "A";
    const bool sortOnly = identifier == "EXPECTEDSORTWHITEMOVESONLY";
    const bool sort = sortOnly || identifier == "EXPECTEDSORTWHITEMOVES" || identifier == "SWM";
    if (!answer && !sort) return false;
    problem.OptionFlags &= (u16)~PO_ANSWER;
    problem.ExpectedKeyMoves.clear();
    ExpectColon(text, "Colon expected after correct answer identifier.");
    if (answer) {
        ReadAnswerMoves(text, problem.ExpectedKeyMoves);
        problem.OptionFlags |= PO_ANSWER;
    } else {
        problem.ExpectedSortWhiteMoves.clear();
        ReadAnswerMoves(text, problem.ExpectedSortWhiteMoves);
        problem.OptionFlags |= PO_EXPECTEDSORTWHITEMOVES;
        if (sortOnly) problem.OptionFlags |= PO_EXPECTEDSORTWHITEMOVESONLY;
    }
    return true;
}

// The position: a FEN placement or the two piece lists. Returns the lexem after it. The FEN item holds the
// piece placement only, all that the writer writes: White is to move, every castling the position allows
// stands, and no en-passant capture starts a problem.
std::string ReadPosition(TProblemContext& problem, const char*& text, const std::string& identifier)
{
    TChessboard& board = *problem.StartBoard;
    if (identifier == "FEN") {
        ExpectColon(text, "Colon ':' expected after FEN identifier.");
        const std::string word = GetFENWord(text);
        bool restricted = false, enPassant = false;
        if (word.empty() || !ParseFEN(board, word.c_str(), restricted, enPassant))
            throw std::string("Improper FEN code");
        return GetNextLexem(text, true, false);
    }
    if (!IsWhiteListIdentifier(identifier)) throw std::string("White figures identifier expected (W, WH or WHITE).");
    ExpectColon(text, "Colon ':' expected after white figures identifier.");
    const std::string blackIdentifier = UpperCaseLexem(ReadPieceList(board, text, true));
    if (!IsBlackListIdentifier(blackIdentifier))
        throw std::string("Black figures identifier expected (B, BL or BLACK).");
    ExpectColon(text, "Colon expected after black figures identifier.");
    return ReadPieceList(board, text, false);
}

void ParseBody(TProblemContext& problem, const char*& text, bool utf8)
{
    std::string identifier = ReadIdentifier(text);
    if (identifier == "D" || identifier == "DESC" || identifier == "DESCRIPTION") {
        ExpectColon(text, "Colon ':' expected after description identifier.");
        problem.Description = ReadDescriptionLine(text, utf8);
        identifier = ReadIdentifier(text);
    }
    std::string lexem = UpperCaseLexem(ReadPosition(problem, text, identifier));
    if (lexem == "MOVES") {
        ExpectColon(text, "Colon expected after Moves section start.");
        ReadGameMoves(problem, text);
        lexem = UpperCaseLexem(GetNextLexem(text, true, false));
    }
    if (ReadAnswerSection(problem, text, lexem)) return;
    if (lexem != "}") throw std::string("Closing bracket expected.");
}

// With bKeep the problem is one the caller keeps: its solved-problem register is tied to its position (which
// loads the position's solved-problem files) and its tags join the known tags. A check of a text that is
// about to be saved does neither: a save changes its file and nothing else, and registered there, a tag the
// program only wrote would be offered by the tag commands and the find dialog.
void ParseBlockParts(TProblemContext& problem, const char*& text, bool utf8, TDefaultOptionMap& defaults,
                     bool bKeep, const char** bodyStart)
{
    std::string lexem = ParseProblemHeader(problem, text, defaults);
    if (lexem == "//#TAGS") lexem = ReadTagLines(text, problem.Tags, utf8, DecodeProblemFileText, bKeep);
    if (lexem == "//!VARIANTS") lexem = ReadVariantBlock(problem, text, utf8);
    static const std::string kSortPrefix = "//@SortIndications: ";
    if (lexem.compare(0, kSortPrefix.size(), kSortPrefix) == 0) {
        ParseSortIndications(problem.SortIndications, lexem.substr(kSortPrefix.size()));
        lexem = GetNextLexem(text, true, true);
    }
    if (lexem != "{") throw std::string("Opening bracket expected.");
    if (bodyStart) *bodyStart = text;
    ParseBody(problem, text, utf8);
    // Piece lists are not checked here (a solve checks its position); the derived fields are set.
    problem.StartBoard->RecomputeFromSquares(true);
    if (bKeep) TieSolvedProblemRegister(problem, problem.StartBoard->Fields);
}

std::string BlockPrefix(const TProblemContext& problem)
{
    return "Error parsing problem " + std::to_string(problem.Id) + ": ";
}

bool HasUtf8Mark(const char*& text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (std::strncmp(p, "UTF-8", 5) != 0) return false;
    text = p + 5;
    return true;
}

// Only blank space and complete comments may follow the last problem: a block comment that is never
// closed would hide every problem after its start.
void CheckTextAfterLastProblem(const char* text)
{
    for (;;) {
        while (*text && IsLexerBlank(*text)) ++text;
        if (text[0] != '/') return;
        if (text[1] == '*') {
            const char* end = std::strstr(text + 2, "*/");
            if (!end) throw std::string("Unexpected end of file before comment closed.");
            text = end + 2;
        } else {
            const char* lineFeed = std::strchr(text, '\n');
            if (!lineFeed) return;
            text = lineFeed + 1;
        }
    }
}

// The end of a problem's body that could not be read: past the first closing brace that ends its line (as
// the writer puts it), else past the first one at all; nullptr when there is none.
const char* FindBodyEnd(const char* body)
{
    for (const char* p = body; *p; ++p) {
        if (*p != '}') continue;
        const char* q = p + 1;
        while (*q == ' ' || *q == '\t') ++q;
        if (*q == '\n' || *q == '\0') return p + 1;
    }
    const char* brace = std::strchr(body, '}');
    return brace ? brace + 1 : nullptr;
}

// With `refusals`, a problem whose body cannot be read is left out with its message (the header named it,
// its braces bound it) and the reading goes on after its closing brace; bRefused tells.
const char* ParseOneBlock(TProblemContext& problem, const char* text, bool utf8, TDefaultOptionMap& defaults,
                          bool bKeep, std::vector<TRefusedProblem>* refusals = nullptr, bool* bRefused = nullptr)
{
    const char* const blockStart = text;
    const char* body = nullptr;
    // The problem is left out with its message when its body can be told apart; the end of its body, or null.
    const auto refuse = [&](const std::string& message, bool withPrefix = true) -> const char* {
        if (!refusals || !body || message.rfind("Error parsing problem ", 0) == 0) return nullptr;
        const char* end = FindBodyEnd(body);
        if (!end) return nullptr;
        const char* start = blockStart;
        while (start < end && IsLexerBlank(*start)) ++start;
        std::string raw(start, end);
        raw = utf8 ? raw : EncodeProblemText(DecodeProblemText(raw, false));
        refusals->push_back(TRefusedProblem{problem.Id, withPrefix ? BlockPrefix(problem) + message : message, raw});
        *bRefused = true;
        return end;
    };
    try {
        ParseBlockParts(problem, text, utf8, defaults, bKeep, &body);
        return text;
    } catch (const TBadConversion& e) {
        // A description, tag or variant text that is not valid UTF-8 leaves the block as it is: the file
        // reader reports it with the file's name only, without the problem's number. The reader that leaves
        // unreadable problems out keeps this one as it stands, as it does any other, with the same message.
        if (const char* end = refuse(e.what(), false)) return end;
        throw;
    } catch (const std::string& message) {
        if (const char* end = refuse(message)) return end;
        if (message.rfind("Error parsing problem ", 0) == 0) throw;
        throw BlockPrefix(problem) + message;
    } catch (const std::wstring& message) {
        throw AnsiToWide(BlockPrefix(problem)) + message;
    } catch (const ChessException& e) {
        throw BlockPrefix(problem) + e.Message;
    }
}

std::string RedefinitionWarning(i32 id)
{
    return "WARINING: Problem id=" + std::to_string(id) + " redefinition - overwriting.";
}

// The warnings of a read, on the standard output as the reader reports what it read.
void PrintReadWarnings(const std::vector<std::string>& warnings)
{
    for (const std::string& warning : warnings) std::printf("%s\n", warning.c_str());
}

// Reads every block of the text into `read`, which without bStoreEach is not the caller's map. Without `read`
// the text is only checked: each problem is dropped once it has been read. With bStoreEach `read` is the
// caller's map itself: each problem goes into it under the map's lock as soon as its block is read, with the
// warning of a number given twice and the line "Problem <n> read from file." printed then, so a block that
// fails leaves the problems before it stored.
void ParseAllBlocks(const char* text, bool utf8, TProblemMap* read, const TProblemMap& existing,
                    std::vector<TRefusedProblem>* refusals = nullptr, std::vector<std::string>* warnings = nullptr,
                    bool bStoreEach = false)
{
    TDefaultOptionMap defaults;
    std::set<i32> ids;
    while (ParseDefaultClause(text, defaults)) {
    }
    for (;;) {
        const char* peek = text;
        if (GetLexem(peek, false, false).empty()) {
            CheckTextAfterLastProblem(text);
            return;
        }
        auto problem = std::make_unique<TProblemContext>();
        bool bRefused = false;
        text = ParseOneBlock(*problem, text, utf8, defaults, read != nullptr, refusals, &bRefused);
        const i32 id = problem->Id;
        if (bStoreEach) {
            TPlatformLockGuard<TPlatformRecursiveLock> guard(GetProblemMapLock());
            if (read->count(id)) std::printf("%s\n", RedefinitionWarning(id).c_str());
            RenameMainVariantForLanguage(problem->Variants, LanguageId);
            (*read)[id] = std::move(problem);
            std::printf("Problem %d read from file.\n", (int)id);
            continue;
        }
        // A problem number given twice (a problem kept unread counts too): the later problem stands, with a
        // warning.
        if (!ids.insert(id).second || existing.count(id)) {
            // A text checked before it is saved would lose a problem when it is read again.
            if (!read) throw BlockPrefix(*problem) + "Problem id=" + std::to_string(id) + " redefinition.";
            if (warnings) warnings->push_back(RedefinitionWarning(id));
            read->erase(id);
            if (refusals) {
                const size_t keep = bRefused ? refusals->size() - 1 : refusals->size();
                for (size_t i = keep; i-- > 0;)
                    if ((*refusals)[i].Id == id) refusals->erase(refusals->begin() + (std::ptrdiff_t)i);
            }
        }
        if (bRefused || !read) continue;
        RenameMainVariantForLanguage(problem->Variants, LanguageId);
        read->emplace(id, std::move(problem));
    }
}

// Steps past the encoding mark; true for UTF-8 (the "UTF-8" mark after blanks and tabs).
bool ReadEncodingMark(const char*& text) { return HasUtf8Mark(text); }

// Removes the carriage returns of CR LF line ends (what a text-mode read does on Windows) and refuses
// zero bytes, at which the parser would silently stop reading.
std::string NormaliseFileText(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') throw "The file holds a zero byte at offset " + std::to_string(i) + ".";
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(bytes[i]);
    }
    return text;
}

} // namespace

bool ParseDefaultClause(const char*& text, TDefaultOptionMap& defaults)
{
    const char* before = text;
    // The end of the text is no clause (not "Unexpected end of file."): a file that holds nothing after its mark
    // and clauses is a collection of no problems. The writer writes one for an empty collection ("UTF-8" and a
    // blank line), its save reads the text back before any file is touched, and the window opens such a file
    // (starting with a problem of its own where it must), so it must read: refused, the save of an empty
    // collection would fail its own read-back, and a file the program wrote would not open.
    const std::string lexem = GetNextLexem(text, false, true);
    if (lexem.size() < 10 || lexem.compare(0, 10, "//!default") != 0) {
        text = before;
        return false;
    }
    std::vector<std::string> pieces;
    SplitString(lexem, ' ', pieces);
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    if (pieces.size() != 3) throw std::string("Incorrect 'default' clause.");
    const std::string& moves = pieces[1];
    long n = 0;
    for (size_t i = 1; i < moves.size() && moves[i] >= '0' && moves[i] <= '9' && n < 100000; ++i)
        n = n * 10 + (moves[i] - '0');
    if (moves.empty() || moves[0] != '#' || n == 0) throw std::string("Error in 'default' clause.");
    defaults[(u32)n].insert(pieces[2]);
    return true;
}

const char* ParseProblemBlock(TProblemContext& problem, const char* text, bool utf8, TDefaultOptionMap& defaults)
{
    return ParseOneBlock(problem, text, utf8, defaults, true);
}

namespace {

// Reads the problems of a file text into `read`, a number that `existing` holds counting as given twice.
void ParseFileText(const std::string& fileText, const TProblemMap& existing, TProblemMap& read,
                   std::vector<TRefusedProblem>* refusals, std::vector<std::string>& warnings)
{
    const std::string normalised = NormaliseFileText(fileText);
    const char* text = normalised.c_str();
    const bool utf8 = ReadEncodingMark(text);
    ParseAllBlocks(text, utf8, &read, existing, refusals, &warnings);
}

// Stores what a read gave: a problem of a number the map holds replaces it, and so does one kept unread.
void StoreReadProblems(TProblemMap& map, TProblemMap& read, const std::vector<TRefusedProblem>& refusals, bool print)
{
    TPlatformLockGuard<TPlatformRecursiveLock> guard(GetProblemMapLock());
    for (const TRefusedProblem& problem : refusals) map.erase(problem.Id);
    for (auto& [id, problem] : read) {
        if (print) std::printf("Problem %d read from file.\n", (int)id);
        map[id] = std::move(problem);
    }
}

}  // namespace

void ReadProblemText(const std::string& fileText, TProblemMap& map)
{
    const std::string normalised = NormaliseFileText(fileText);
    const char* text = normalised.c_str();
    const bool utf8 = ReadEncodingMark(text);
    ParseAllBlocks(text, utf8, &map, map, nullptr, nullptr, true);
}

std::vector<TRefusedProblem> ReadProblemTextSkippingRefused(const std::string& fileText, TProblemMap& map,
                                                           std::vector<std::string>* warnings)
{
    TProblemMap read;
    std::vector<TRefusedProblem> refusals;
    std::vector<std::string> notes;
    ParseFileText(fileText, map, read, &refusals, notes);
    StoreReadProblems(map, read, refusals, false);
    if (warnings) *warnings = std::move(notes);
    return refusals;
}

void CheckProblemFileText(const std::string& fileText)
{
    const std::string normalised = NormaliseFileText(fileText);
    const char* text = normalised.c_str();
    const bool utf8 = ReadEncodingMark(text);
    ParseAllBlocks(text, utf8, nullptr, TProblemMap());
}

namespace {

void ReadProblemFileWith(const std::wstring& path, TProblemMap& map, bool bCreateIfMissing,
                         std::vector<TRefusedProblem>* refused, std::vector<std::string>* warnings)
{
    std::wstring name = path;
    if (EngineSettings.CommentCompatibilityMode) ToggleCompatibilityFileSuffix(name, true);
    std::string bytes;
    if (!ReadWholeFile(name, bytes)) {
        // A path that names a folder gets the template call too: the template never writes over a folder (its
        // files stay), so the open below fails with its message; a file of the other name that the template
        // writes meanwhile keeps its old version under its backup name.
        if (bCreateIfMissing && !DoesFileExist(name)) CreateProblemFileTemplate(path, nullptr, 2);
        if (!ReadWholeFile(name, bytes)) throw L"Error opening file: " + name;
    }
    const std::string suffix = "\nwhen loading file ";
    try {
        if (refused) {
            TProblemMap read;
            std::vector<TRefusedProblem> left;
            std::vector<std::string> notes;
            ParseFileText(bytes, map, read, &left, notes);
            // Not one problem read: the file is refused as a whole, with the first problem's reason.
            if (read.empty() && !left.empty()) throw left.front().Reason;
            PrintReadWarnings(notes);
            StoreReadProblems(map, read, left, true);
            *refused = std::move(left);
            if (warnings) *warnings = std::move(notes);
        } else {
            ReadProblemText(bytes, map);
        }
    } catch (const std::wstring& message) {
        throw message + AnsiToWide(suffix) + name;
    } catch (const std::string& message) {
        throw message + suffix + WideToAnsi(name);
    } catch (const ChessException& e) {
        throw e.Message + suffix + WideToAnsi(name);
    } catch (const std::bad_alloc&) {
        throw "Cannot allocate memory" + suffix + WideToAnsi(name);
    } catch (const std::exception& e) {
        throw e.what() + suffix + WideToAnsi(name);
    }
}

}  // namespace

void ReadProblemFile(const std::wstring& path, TProblemMap& map, bool bCreateIfMissing)
{
    ReadProblemFileWith(path, map, bCreateIfMissing, nullptr, nullptr);
}

void ReadProblemFileSkippingRefused(const std::wstring& path, TProblemMap& map, bool bCreateIfMissing,
                                    std::vector<TRefusedProblem>& refused, std::vector<std::string>* warnings)
{
    ReadProblemFileWith(path, map, bCreateIfMissing, &refused, warnings);
}
