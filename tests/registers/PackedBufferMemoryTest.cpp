// The random-access packed buffers when memory runs out: the program's large allocations fail on demand, so
// that a buffer's construction and its load in disk mode meet the failure where they ask for memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "globalregister/RandomAccessPackedBuffer.h"
#include "platform/System.h"

namespace {
// While above 0, every allocation of this test program of at least this many bytes fails, once the first
// LargeAllocationsAllowed of them have been served.
std::atomic<std::size_t> FailAllocationsFrom{0};
std::atomic<int> LargeAllocationsAllowed{0};
}

void* operator new(std::size_t size)
{
    const std::size_t limit = FailAllocationsFrom.load(std::memory_order_relaxed);
    if (limit && size >= limit && LargeAllocationsAllowed.fetch_sub(1) <= 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

// Large allocations fail for the life of the object, after the first `allowed` of them.
class TNoLargeAllocations {
public:
    explicit TNoLargeAllocations(int allowed = 0)
    {
        LargeAllocationsAllowed.store(allowed);
        FailAllocationsFrom.store(16384);
    }
    ~TNoLargeAllocations() { FailAllocationsFrom.store(0); }
};

class PackedBufferMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() /
                   ("kv_packed_memory_" + std::to_string(GetOwnProcessId()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
        m_Data.assign(40000, 0);
        for (size_t i = 0; i < m_Data.size(); i += 13) m_Data[i] = (u8)(1 + i % 9);
        auto packer = CreatePackingLzwBuffer(false);
        ASSERT_TRUE(packer->Pack(m_Data.size(), m_Data.data(), false, 0, 0, 1));
        ASSERT_TRUE(packer->Save(Path(), false, 0));
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_Folder, error);
    }
    fs::path Path() const { return m_Folder / "KQK.packed.lzw"; }

    fs::path m_Folder;
    std::vector<u8> m_Data;
};

// A buffer takes the room of all its decoder slots when it is built: with memory for the object (the one large
// allocation allowed) but none for the slots its construction fails with the allocation error, which the
// loader's caller handles, instead of a built buffer that reads entries as undecided later on.
TEST_F(PackedBufferMemory, ConstructionFailsWithoutRoomForTheSlots)
{
    for (const bool twoBytes : {false, true})
        for (const u32 bucket : {8192u, 16384u}) {
            TNoLargeAllocations noMemory(1);
            EXPECT_THROW((void)CreateRandomAccessLzwBuffer(twoBytes, bucket, true), std::bad_alloc) << twoBytes << " " << bucket;
        }
    TNoLargeAllocations noMemory(1);
    EXPECT_THROW((void)CreatePackingLzwBuffer(true), std::bad_alloc);
}

// In disk mode every decoder slot needs its read buffer: without one the load fails, with the file closed and
// no image held; in memory mode no read buffer is needed. With memory back the same buffer loads.
TEST_F(PackedBufferMemory, DiskModeLoadFailsCleanlyWithoutReadBuffers)
{
    struct Case {
        bool keepOnDisk;
        bool loads;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        auto reader = CreateRandomAccessLzwBuffer(false, 16384, true);
        bool loaded = false;
        {
            TNoLargeAllocations noMemory;
            EXPECT_NO_THROW(loaded = reader->Load(Path(), c.keepOnDisk)) << c.keepOnDisk;
        }
        ASSERT_EQ(loaded, c.loads) << c.keepOnDisk;
        if (!loaded) {
            EXPECT_FALSE(reader->IsOnDisk());
            EXPECT_EQ(reader->GetPackedSize(), 8u) << "no image is held";
            // The file was closed: it can be renamed away and back (Windows refuses that for an open file).
            std::error_code error;
            fs::rename(Path(), m_Folder / "moved", error);
            EXPECT_FALSE(error) << error.message();
            fs::rename(m_Folder / "moved", Path(), error);
            ASSERT_FALSE(error) << error.message();
            ASSERT_TRUE(reader->Load(Path(), c.keepOnDisk));
            EXPECT_TRUE(reader->IsOnDisk());
        }
        for (size_t i = 0; i < m_Data.size(); i += 7) ASSERT_EQ(reader->Get(i), m_Data[i]) << i;
    }
}

}  // namespace
