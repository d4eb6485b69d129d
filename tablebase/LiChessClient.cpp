#include "tablebase/LiChessClient.h"

#include "tablebase/LiChessAnswerParser.h"
#include "tablebase/TablebaseSettings.h"

namespace {
constexpr const char* kUserAgent = "InetURL:/1.0";
}

const char* const kExceptionAnswer = "Exception occurred in GetHTMLPage()";

CLiChessHTTP::CLiChessHTTP(const THttpTarget& service) { Reconnect(service); }

CLiChessHTTP::~CLiChessHTTP() = default;

void CLiChessHTTP::Reconnect(const THttpTarget& service)
{
    auto connection = std::make_shared<THttpConnection>(service, kUserAgent);
    TPlatformLockGuard guard(m_ConnectLock);
    m_Connection = std::move(connection);
}

std::shared_ptr<THttpConnection> CLiChessHTTP::GetConnection() const
{
    TPlatformLockGuard guard(m_ConnectLock);
    return m_Connection;
}

bool CLiChessHTTP::IsConnected() const
{
    const auto connection = GetConnection();
    return connection && connection->IsOpen();
}

std::string CLiChessHTTP::GetHTMLPage(const std::string& object, const THttpLimits& limits)
{
    const auto connection = GetConnection();
    if (!connection) return {};
    // Only the body of a status 200 is the service's answer. Any other status is the peer's report that the
    // request failed (a server error, a refusal, a proxy's page, a redirect): its body read as the answer would
    // take a reported failure for a success and could give the position a value nobody computed. The connection
    // follows no redirect: over plain HTTP the peer, or anyone on the way, could send the program's request to
    // any host and port. The body is bounded (an unbounded one could exhaust memory).
    // An error thrown while the answer is assembled (the request, the reading of the body, its memory) becomes
    // the answer's text: it holds none of the answer's keys, so the reader fails it like any foreign text, and
    // the look-up ends as a failed one instead of taking the error up through the search that asked.
    try {
        THttpResponse response = connection->Get(object, limits);
        if (!response.IsOkWithStatus200()) return {};
        return std::move(response.Body);
    } catch (...) {
        return kExceptionAnswer;
    }
}

CLiChess& GetLiChessClient()
{
    static CLiChess client(EngineSettings.Tablebase.Service);
    return client;
}

// The client is connected on first use, which can come before the options are read. Connected only then, it
// would keep asking the default host after the options name another service: the setting would be read and
// ignored, and the answers would come from a service the user did not choose.
void ReconnectLiChessClient() { GetLiChessClient().Reconnect(EngineSettings.Tablebase.Service); }

// A key is a FEN text with '_' for blanks, all of it plain characters. Any other character is percent-encoded:
// sent raw, a '#', '&', '%', '+' or blank would change the query, and the service would answer about another
// text than the key the answer is stored under (an answer stored for the wrong position).
std::string MakeLiChessObject(const std::string& key)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string object = "/standard?fen=";
    for (const char c : key) {
        const unsigned char u = (unsigned char)c;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '/' || c == '-';
        if (plain) {
            object.push_back(c);
        } else {
            object.push_back('%');
            object.push_back(kHex[u >> 4]);
            object.push_back(kHex[u & 15]);
        }
    }
    return object;
}

TLiChessResult RequestLiChessAnswer(CLiChessHTTP& client, const std::string& key)
{
    if (!client.IsConnected()) return TLiChessResult::Failed();
    const std::string body = client.GetHTMLPage(MakeLiChessObject(key), EngineSettings.Tablebase.Limits);
    return ParseLiChessAnswer(body);
}
