// The packed images of register files ("LZ4" headers of variants ' ', 'e' and '2'): the decoder never writes
// past the stated size, also into a caller's buffer of exactly that size; whatever it unpacks, packed again,
// unpacks to the same bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "temporaryregister/Lz4PackedImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::vector<u8> unpacked;
    const bool decoded = DecodeLz4PackedImage(data, size, unpacked);
    u64 stated = 0;
    u8* allocated = nullptr;
    const bool again = DecodeLz4PackedImage(data, size, &allocated, &stated);
    FUZZ_CHECK(again == decoded);
    if (!again) {
        FUZZ_CHECK(allocated == nullptr);
        return 0;
    }
    FUZZ_CHECK(stated == unpacked.size());
    FUZZ_CHECK(unpacked.empty() || std::memcmp(allocated, unpacked.data(), unpacked.size()) == 0);
    std::free(allocated);
    if (stated > 0) {
        std::vector<u8> exact(stated);
        u8* out = exact.data();
        FUZZ_CHECK(DecodeLz4PackedImage(data, size, &out, &stated, stated));
        FUZZ_CHECK(exact == unpacked);
    }
    std::vector<u8> image, back;
    FUZZ_CHECK(EncodeLz4PackedImage(unpacked.data(), unpacked.size(), image));
    FUZZ_CHECK(DecodeLz4PackedImage(image.data(), image.size(), back));
    FUZZ_CHECK(back == unpacked);
    return 0;
}
