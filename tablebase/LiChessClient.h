// The connection to the online tablebase service and the request of one answer.
#pragma once
#include <memory>
#include <string>

#include "platform/HttpClient.h"
#include "platform/Sync.h"
#include "tablebase/LiChessResult.h"

// The answer text of a GET during which an error was thrown: no answer of the service, read as a failed one.
extern const char* const kExceptionAnswer;

class CLiChessHTTP {
public:
    explicit CLiChessHTTP(const THttpTarget& service);
    virtual ~CLiChessHTTP();
    CLiChessHTTP(const CLiChessHTTP&) = delete;
    CLiChessHTTP& operator=(const CLiChessHTTP&) = delete;

    // Drops the connection and opens one to the given service; requests already running finish on the old one.
    void Reconnect(const THttpTarget& service);
    bool IsConnected() const;

    // The body of a GET of the object on the service, empty unless a whole answer with status 200 arrived in
    // time and within the size limit; kExceptionAnswer when an error was thrown while it was assembled.
    std::string GetHTMLPage(const std::string& object, const THttpLimits& limits);

private:
    std::shared_ptr<THttpConnection> GetConnection() const;

    mutable TPlatformLock m_ConnectLock{64000};
    std::shared_ptr<THttpConnection> m_Connection;
};

class CLiChess : public CLiChessHTTP {
public:
    using CLiChessHTTP::CLiChessHTTP;
};

// The one client of the process, connected on first use to EngineSettings.Tablebase.Service.
CLiChess& GetLiChessClient();
// Connects the client again to EngineSettings.Tablebase.Service (after the options were read or changed).
void ReconnectLiChessClient();

// The object that asks the service about a key: "/standard?fen=" and the key (a FEN with '_' for blanks),
// every character outside letters, digits, '_', '/' and '-' percent-encoded.
std::string MakeLiChessObject(const std::string& key);

// Asks the service about the key and reads its answer; a failed request gives the failed record.
TLiChessResult RequestLiChessAnswer(CLiChessHTTP& client, const std::string& key);
