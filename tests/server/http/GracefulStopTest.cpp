// SIGTERM stops the server only after the requests it has begun are answered, and what they
// stored is there at the next start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../../support/TempDir.h"
#include "ServerProcess.h"

namespace {

// Opens 24 raw connections, sends each request only in part, signals the server, and then sends
// the rest. Raw sockets are needed because an HTTP client would send a request whole. Each client
// must still get its answer, the process must end with status 0, and a second process on the same
// data directory must find all 24 entries. Connect returns -1 on failure and limits each read to
// 10 seconds, so a server that never answers cannot hang the test.
int Connect(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    timeval tv{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    return s;
}

// MSG_NOSIGNAL turns a closed connection into a failed send; otherwise SIGPIPE would end the test
// program. A partial send counts as failure.
bool SendAll(int s, const std::string& text) {
    return send(s, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

// Reads until the server closes the connection, which the requests ask for with "Connection:
// close". An error or timeout also ends it, with what came so far.
std::string ReadAll(int s) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = recv(s, buf, sizeof buf, 0)) > 0)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

TEST(GracefulStop, RequestsInFlightAtSigtermAreAnsweredAndKept) {
    TempDir tmp;
    constexpr int kClients = 24;
    std::vector<int> socks;
    {
        ServerProcess server(tmp / "data", {"--submit-limit", "0"});
        ASSERT_NE(server.port(), 0) << server.Log();
        // Every client is half way through its request when the signal comes.
        std::vector<std::string> rest;
        for (int i = 0; i < kClients; ++i) {
            std::string body = nlohmann::json{
                {"Id", "dev" + std::to_string(i)},
                {"Name", "P" + std::to_string(i)},
                {"Score", 100 + i}}.dump();
            // The length announced is that of the whole body, so after the first 5 bytes the
            // server has to wait for more.
            std::string head =
                "POST /api/leaderboard/submit HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                "Content-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n";
            int s = Connect(server.port());
            ASSERT_GE(s, 0);
            ASSERT_TRUE(SendAll(s, head + body.substr(0, 5)));
            socks.push_back(s);
            rest.push_back(body.substr(5));
        }
        // Gives the server time to take up every connection before the signal. The second pause
        // lets the stop get under way before the rest is sent.
        usleep(300'000);
        server.Signal(SIGTERM);
        usleep(300'000);
        for (int i = 0; i < kClients; ++i)
            ASSERT_TRUE(SendAll(socks[i], rest[i]));
        for (int i = 0; i < kClients; ++i) {
            std::string answer = ReadAll(socks[i]);
            close(socks[i]);
            EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << i << ": " << answer;
            EXPECT_NE(answer.find("\"isSuccess\":true"), std::string::npos) << i;
        }
        EXPECT_EQ(server.Stop(), 0);
        EXPECT_NE(server.Log().find("stopped"), std::string::npos);
    }
    ServerProcess again(tmp / "data");
    ASSERT_NE(again.port(), 0) << again.Log();
    httplib::Client c("127.0.0.1", again.port());
    auto r = c.Get("/api/leaderboard/rank/dev0");
    ASSERT_TRUE(r);
    auto fetched = nlohmann::json::parse(r->body);
    EXPECT_EQ(fetched["data"].size(), static_cast<size_t>(kClients));
    // dev0 has the lowest score, 100 against 101 to 123, so it ranks last, at 24.
    EXPECT_EQ(fetched["MyRank"]["id_seq"], kClients);
}

}  // namespace
