// Every reader of register files run over mutated inputs (fixed seed, bounded loop). Nothing may crash or
// read out of bounds (the sanitizer build watches), and a file not read whole must say why.
#include <random>

#include <gtest/gtest.h>

#include "temporaryregister/Lz4PackedImage.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/TemporaryRegisterFile.h"
#include "tests/registers/RegisterTestSupport.h"

namespace {

// Saves valid register files, damages copies of their bytes and hands these to the loaders and the
// LZ4 decoder. The fixture prepares one temporary register image in plain and packed form, while
// the solved-problem test writes its own pair of files. TMutator draws its changes from a
// generator with a fixed seed, so a failing round comes back on the next run. Each round starts
// again from the undamaged seed and a new register, so neither damage nor loaded entries add up.
constexpr int Rounds = 1500;

class TMutator {
public:
    explicit TMutator(u32 seed) : m_Random(seed) {}

    // Applies one to four steps, each to the result of the one before. A step can change nothing,
    // such as a slice of length 0, so the result may equal the seed and a reader may rightly
    // accept it.
    std::string Mutate(const std::string& seed)
    {
        std::string s = seed;
        const int steps = 1 + (int)(m_Random() % 4);
        for (int i = 0; i < steps; ++i) Step(s);
        return s;
    }

private:
    // Gives an index below size, and 0 for size 0, where the modulo would divide by zero. Callers
    // pass size + 1 when the end position is allowed too.
    size_t Pick(size_t size) { return size ? m_Random() % size : 0; }

    void Step(std::string& s)
    {
        switch (m_Random() % 7) {
        case 0:  // flip bits of one byte
            // The mask runs from 1 to 255, so the chosen byte is sure to change.
            if (!s.empty()) s[Pick(s.size())] ^= (char)(1 + m_Random() % 255);
            break;
        case 1:  // truncate
            s.resize(Pick(s.size() + 1));
            break;
        case 2:  // append noise
            for (int n = (int)(m_Random() % 40); n > 0; --n) s.push_back((char)m_Random());
            break;
        case 3: {  // an extreme little-endian word
            if (s.size() < 4) break;
            // Leaves room for all four bytes: with 10 bytes the offset is 0 to 6. Without the size
            // check above, the unsigned subtraction would wrap for strings under 3 bytes.
            const size_t at = Pick(s.size() - 3);
            const u32 values[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, (u32)m_Random()};
            WriteLE32(reinterpret_cast<u8*>(s.data()) + at, values[m_Random() % 5]);
            break;
        }
        case 4: {  // duplicate a slice
            if (s.empty()) break;
            // The slice may be empty or reach the end: from offset 7 of 10 the length is 0 to 3.
            const size_t at = Pick(s.size()), length = Pick(s.size() - at + 1);
            s.insert(Pick(s.size() + 1), s.substr(at, length));
            break;
        }
        case 5:  // erase a slice
            if (!s.empty()) {
                const size_t at = Pick(s.size());
                s.erase(at, Pick(s.size() - at + 1));
            }
            break;
        default:  // a byte of 0xFF, the header mark's byte
            if (!s.empty()) s[Pick(s.size())] = (char)0xFF;
            break;
        }
    }

    std::mt19937 m_Random;
};

std::string ToString(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }

class RegisterFileFuzzTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareRegister(Source);
        for (u32 i = 0; i < 12; ++i) {
            Source.InsertLoadedEntry((u16)(3 + 2 * (i % 3)), MakePosition(i).data(), i % 2 == 0);
            // Adds entries under a key pair, with flags 0 and 1 in turn, so that the seed file
            // holds these as well as the plain mate and no-mate results.
            Source.AddWithFlag((u16)(5 + 2 * (i % 2)), MakePosition(100 + i).data(), 4096, 2, (u8)(i % 2));
        }
        EXPECT_TRUE(SaveTemporaryRegisterFile(Source, "seed.tmpReg", 1ull << 30, 7, false).Written);
        PlainSeed = TScratchFolder::ReadBytes("seed.tmpReg");
        std::vector<u8> image;
        EXPECT_TRUE(EncodeLz4PackedImage(reinterpret_cast<const u8*>(PlainSeed.data()), PlainSeed.size(), image));
        PackedSeed = ToString(image);
    }

    TScratchFolder Folder;
    TAggregatedTemporaryChessboardRegister Source;
    std::string PlainSeed, PackedSeed;
};

TEST_F(RegisterFileFuzzTest, TemporaryRegisterFilesAndPackedImages)
{
    TMutator mutator(20240601);
    int refused = 0;
    for (int round = 0; round < Rounds; ++round) {
        std::string bytes = mutator.Mutate(round % 2 ? PackedSeed : PlainSeed);
        // Half of the packed rounds keep the recorded image size right, so that the decoder gets to work.
        if (round % 4 == 1 && bytes.size() >= 16) WriteLE32(reinterpret_cast<u8*>(bytes.data()) + 8, (u32)bytes.size());
        TScratchFolder::WriteBytes("fuzz.tmpReg", bytes);
        TAggregatedTemporaryChessboardRegister reg;
        reg.SetMemoryBudget(1ull << 20);
        const TTmpRegLoadResult result = LoadTemporaryRegisterFile(reg, "fuzz.tmpReg", 5, false);
        if (!result.Loaded) {
            ++refused;
            EXPECT_FALSE(result.Error.empty());
        }
        std::vector<u8> unpacked;
        // The result is ignored on purpose, since damaged bytes may be refused or accepted; the
        // call is there for its memory accesses.
        DecodeLz4PackedImage(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), unpacked);
        // A caller's buffer of exactly the stated size is never overrun.
        u64 stated = 0;
        // A null pointer makes the decoder allocate the buffer itself; it is released with
        // std::free below.
        u8* none = nullptr;
        if (DecodeLz4PackedImage(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &none, &stated)) {
            // A heap block of exactly the stated size lets the address sanitizer notice a write
            // even one byte past the end.
            std::vector<u8> exact(stated);
            u8* out = exact.data();
            EXPECT_TRUE(DecodeLz4PackedImage(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &out, &stated, stated));
            std::free(none);
        }
    }
    // More than 375 of the 1500 rounds must be refused, or the mutations hardly reach the checks
    // of the loader.
    EXPECT_GT(refused, Rounds / 4);
}

TEST_F(RegisterFileFuzzTest, SolvedProblemFiles)
{
    std::filesystem::create_directory("SolvedProblemsDB");
    const TPosition root = MakePosition(3);
    TChessboardRegister<bool> writer;
    writer.SetMemoryBudget(1ull << 20);
    writer.SetPositionAndLoad(root.data());
    for (u32 i = 0; i < 8; ++i) {
        const u32 value = i * 0x0101;
        // Odd lengths go to Insert and even ones to InsertDefence: i = 1 stores 5 plies as true, i
        // = 2 stores 6 as false. The last argument is false, so the file is written by the
        // explicit save below.
        if (i % 2) writer.Insert((u16)(3 + 2 * i), MakePosition(i).data(), i % 4 == 1, &value, false);
        else writer.InsertDefence((u16)(2 + 2 * i), MakePosition(i).data(), i % 4 == 0, &value, false);
    }
    ASSERT_TRUE(writer.SaveSolvedProblemFile());
    writer.RecordCompleteResult(9, 77, {0x1C0C, 0x2414, 0x0000}, 0);
    ASSERT_TRUE(writer.SaveCpdbFile());
    const std::filesystem::path cspdb = ToRegisterFilePath(writer.SolvedFileName);
    const std::filesystem::path cpdb = ToRegisterFilePath(writer.SummaryFileName);
    const std::string cspdbSeed = TScratchFolder::ReadBytes(cspdb), cpdbSeed = TScratchFolder::ReadBytes(cpdb);

    TMutator mutator(777);
    for (int round = 0; round < Rounds; ++round) {
        TScratchFolder::WriteBytes(cspdb, mutator.Mutate(cspdbSeed));
        TScratchFolder::WriteBytes(cpdb, mutator.Mutate(cpdbSeed));
        TChessboardRegister<bool> reader;
        reader.SetMemoryBudget(1ull << 20);
        try {
            // Loading reports a contradiction by throwing a std::string, hence the catch type; an
            // exception of another type would end the test as a failure.
            reader.SetPositionAndLoad(root.data());
        } catch (const std::string& text) {
            // A contradiction: the records read before it stay.
            EXPECT_FALSE(text.empty());
            // Pruning must be switched on again even when the load is left by the exception.
            EXPECT_EQ(reader.bPruneImpliedEntries, 1);
            continue;
        }
        // A refused file must leave no moves behind, and an accepted one exactly as many as its
        // summary states, so a partly read list fails either way.
        if (!reader.LoadCpdbFile()) {
            EXPECT_TRUE(reader.SummaryMoves.empty());
        } else {
            EXPECT_EQ(reader.SummaryMoves.size(), reader.Summary.CompleteMoveCount);
        }
    }
}

} // namespace
