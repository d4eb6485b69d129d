// Sort indications, as problem files and the sort-indication dialog give them: a list the reader accepts is
// written and read back to the same hints; a refused list leaves the map as it was.
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "problems/SortIndications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::string text(FuzzBytes(data, size));
    text.resize(std::strlen(text.c_str()));
    TSortIndicationMap map, kept;
    ParseSortIndications(kept, "1.Ra1-a8+");
    map = kept;
    try {
        ParseSortIndications(map, text);
    } catch (const std::string& message) {
        FUZZ_CHECK(!message.empty());
        FUZZ_CHECK(map == kept);
        return 0;
    }
    const std::string written = WriteSortIndications(map);
    TSortIndicationMap back;
    try {
        ParseSortIndications(back, written);
    } catch (const std::string&) {
        FUZZ_CHECK(!"the written hints read back");
    }
    FUZZ_CHECK(back == map);
    FUZZ_CHECK(WriteSortIndications(back) == written);
    SortIndication one;
    try {
        ParseSortIndication(one, text.c_str());
        ParseSortIndication(one, FormatSortIndication(one).c_str());
    } catch (const std::string& message) {
        FUZZ_CHECK(!message.empty());
    }
    return 0;
}
