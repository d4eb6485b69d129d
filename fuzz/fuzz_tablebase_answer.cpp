// The tablebase service's JSON answers: an answer the parser reads is failed, refused by the cache's rules, or,
// once encoded as a cache record as the look-up appends it, decodes with the file's record rules to the same
// answer.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tablebase/LiChessAnswerParser.h"
#include "tablebase/TablebaseCacheFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const TLiChessResult answer = ParseLiChessAnswer(FuzzBytes(data, size));
    if (answer.IsFailed()) return 0;
    FUZZ_CHECK((size_t)answer.MoveCount == answer.Moves.size());
    // The look-up keeps only what the cache's rules accept (a move from a square to itself is refused there).
    if (!IsAcceptableLiChessAnswer(answer)) return 0;
    const std::string record = EncodeTablebaseCacheRecord("8/8/8/8/8/8/8/K1k5 w - -", answer);
    if (record.empty()) return 0;  // an answer the cache does not keep (too many moves, a value out of range)
    std::vector<TTablebaseCacheRecord> records;
    FUZZ_CHECK(DecodeTablebaseCacheRecords(record, true, records));
    FUZZ_CHECK(records.size() == 1);
    const TLiChessResult& back = records[0].Answer;
    FUZZ_CHECK(back.Result == answer.Result && back.Dtm == answer.Dtm && back.Dtz == answer.Dtz);
    FUZZ_CHECK(back.MoveCount == answer.MoveCount && back.Moves.size() == answer.Moves.size());
    FUZZ_CHECK(back.Moves.empty() ||
               std::memcmp(back.Moves.data(), answer.Moves.data(), answer.Moves.size() * sizeof(TLiChessMove)) == 0);
    return 0;
}
