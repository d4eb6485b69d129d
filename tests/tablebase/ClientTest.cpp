// The HTTP layer and the service client against the loopback server: real answers, and a server that is slow,
// stalls, cuts its answer short, sends too much, the wrong status or garbage.
#include <gtest/gtest.h>

#include "platform/HttpClient.h"
#include "tablebase/LiChessClient.h"
#include "tests/tablebase/TablebaseTestServer.h"

namespace {

// Exercises the tablebase client and the HTTP connection beneath it against a loopback server
// whose mode decides how it answers. Client tests go through Ask, which builds a fresh client,
// makes one request and returns the parsed result; the HttpClient tests use connections and the
// validity checks directly. The server keeps its mode, request count and last key between calls,
// so a mode has to be set before asking and the counters read afterwards.
const std::string kKey = "4k3/8/8/8/8/8/4P3/3K4_w_-_-_0_64";

class TablebaseClient : public ::testing::Test {
protected:
    void SetUp() override { TTablebaseTestServer::SetMode("normal"); }
    void TearDown() override { TTablebaseTestServer::SetMode("normal"); }

    static TLiChessResult Ask(const std::string& key = kKey)
    {
        CLiChess client(TTablebaseTestServer::GetTarget());
        EngineSettings.Tablebase.Limits = THttpLimits{2000, 2000, 256 * 1024};
        const TLiChessResult result = RequestLiChessAnswer(client, key);
        // Resets the whole Tablebase block, not just the limits, so a value a test puts there does
        // not outlast a call to Ask.
        EngineSettings.Tablebase = TTablebaseSettings{};
        return result;
    }
};

TEST_F(TablebaseClient, ReadsTheServiceAnswer)
{
    const TLiChessResult r = Ask();
    EXPECT_EQ(TTablebaseTestServer::GetLastFen(), kKey);
    EXPECT_EQ(r.Result, 1);
    EXPECT_EQ(r.Dtm, 37);
    EXPECT_EQ(r.Dtz, 1);
    ASSERT_EQ(r.MoveCount, 4);
    // Squares count from a1 = 0 along the ranks: e2 is 1 * 8 + 4 = 12 and e4 is 3 * 8 + 4 = 28.
    EXPECT_EQ(r.Moves[0].From, 12);
    EXPECT_EQ(r.Moves[0].To, 28);
    // A move is rated for the opponent, who is to move after it: the position is won (1, mate
    // distance 37), so its best move reads lost (-1, distance -36).
    EXPECT_EQ(r.Moves[0].Category, -1);
    EXPECT_EQ(r.Moves[0].GetDtm(), (u16)-36);
    EXPECT_EQ(r.Moves[2].Category, 0);
    // 32768 stands for no known mate distance; the result without a connection below carries the
    // same value.
    EXPECT_EQ(r.Moves[2].GetDtm(), 32768);
    EXPECT_EQ(r.Moves[3].Dtz, 101);
    EXPECT_TRUE(IsAcceptableLiChessAnswer(r));
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
}

TEST_F(TablebaseClient, MisbehavingServerGivesAFailedAnswer)
{
    for (const char* mode : {"slow", "stall", "truncated", "huge", "status500", "garbage", "badnumber", "deep"}) {
        TTablebaseTestServer::SetMode(mode);
        const TLiChessResult r = Ask();
        EXPECT_EQ(r.MoveCount, -1) << mode;
        EXPECT_FALSE(IsAcceptableLiChessAnswer(r)) << mode;
    }
    TTablebaseTestServer::SetMode("manymoves");
    EXPECT_FALSE(IsAcceptableLiChessAnswer(Ask()));
}

TEST_F(TablebaseClient, NoConnectionSendsNothing)
{
    CLiChess client(THttpTarget{"http", "not a host", 80});
    EXPECT_FALSE(client.IsConnected());
    const TLiChessResult r = RequestLiChessAnswer(client, kKey);
    EXPECT_EQ(r.Result, -2);
    EXPECT_EQ(r.Dtm, 32768);
    EXPECT_EQ(r.MoveCount, -1);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0);
}

TEST_F(TablebaseClient, KeyCharactersOutsideTheFenAlphabetAreEncoded)
{
    EXPECT_EQ(MakeLiChessObject("8/8_w_-_-_0_64"), "/standard?fen=8/8_w_-_-_0_64");
    EXPECT_EQ(MakeLiChessObject("a b&c=d#e\r\n"), "/standard?fen=a%20b%26c%3Dd%23e%0D%0A");
    // Sent raw, the ampersand would end the fen parameter and start a second one; reading the
    // whole key back shows that it stayed one value.
    Ask("x&mode=huge");
    EXPECT_EQ(TTablebaseTestServer::GetLastFen(), "x&mode=huge");
}

TEST(HttpClient, TargetsAndPathsAreChecked)
{
    EXPECT_TRUE(IsValidHttpTarget({"http", "127.0.0.1", 80}));
    EXPECT_TRUE(IsValidHttpTarget({"https", "tablebase.lichess.ovh", 443}));
    for (const THttpTarget& bad : {THttpTarget{"file", "host", 80}, THttpTarget{"http", "", 80},
                                   THttpTarget{"http", "host", 0}, THttpTarget{"http", "a b", 80},
                                   THttpTarget{"http", "host/x", 80}, THttpTarget{"http", "u@host", 80}})
        EXPECT_FALSE(IsValidHttpTarget(bad)) << bad.Scheme << "://" << bad.Host;
    EXPECT_TRUE(IsValidHttpPath("/standard?fen=8/8_w"));
    for (const char* bad : {"", "standard", "/a b", "/a\r\nHost: x", "/a#b"}) EXPECT_FALSE(IsValidHttpPath(bad)) << bad;

    THttpConnection refused(THttpTarget{"http", "bad host", 80}, "KvTests");
    EXPECT_FALSE(refused.IsOpen());
    EXPECT_EQ(refused.Get("/", THttpLimits{}).Outcome, THttpOutcome::NotOpen);
    THttpConnection server(TTablebaseTestServer::GetTarget(), "KvTests");
    EXPECT_EQ(server.Get("/a b", THttpLimits{}).Outcome, THttpOutcome::Failed);
    const THttpResponse missing = server.Get("/nothing", THttpLimits{});
    // Outcome tells only whether the exchange completed, so a 404 still counts as Ok and callers
    // have to check Status separately.
    EXPECT_EQ(missing.Outcome, THttpOutcome::Ok);
    EXPECT_EQ(missing.Status, 404);
}

TEST(HttpClient, NothingListeningFailsWithinTheLimits)
{
    // A port of the loopback address that the test server does not use; nothing answers there.
    THttpConnection connection(THttpTarget{"http", "127.0.0.1", 9}, "KvTests");
    const THttpResponse response = connection.Get("/", THttpLimits{1000, 1000, 1024});
    // Only success is ruled out, because a refused connection and one that times out may end in
    // different outcomes.
    EXPECT_NE(response.Outcome, THttpOutcome::Ok);
    EXPECT_TRUE(response.Body.empty());
}

}  // namespace
