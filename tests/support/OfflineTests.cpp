// Every test program runs offline: the online tablebase is asked only by tests that switch it on themselves
// (against the loopback test server), so a test never depends on the network or on the public service.
// The setting is put back before every test, since a test that resets the options to their defaults
// (LichessLevels 1, online) would otherwise leave the tests after it asking the public service.
#include <gtest/gtest.h>

#include "platform/EngineSettings.h"

namespace {

class TOfflineListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { EngineSettings.LichessLevels = -1; }
};

class TOfflineEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        EngineSettings.LichessLevels = -1;
        testing::UnitTest::GetInstance()->listeners().Append(new TOfflineListener);
    }
};

const testing::Environment* const OfflineEnvironment = testing::AddGlobalTestEnvironment(new TOfflineEnvironment);

} // namespace
