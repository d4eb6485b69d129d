// Every test program runs offline: the online tablebase is asked only by tests that switch it on themselves
// (against the loopback test server), so a test never depends on the network or on the public service.
#include <gtest/gtest.h>

#include "platform/EngineSettings.h"

namespace {

class TOfflineEnvironment : public testing::Environment {
public:
    void SetUp() override { EngineSettings.LichessLevels = -1; }
};

const testing::Environment* const OfflineEnvironment = testing::AddGlobalTestEnvironment(new TOfflineEnvironment);

} // namespace
