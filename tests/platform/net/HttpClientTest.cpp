// The client against a real server on 127.0.0.1, started here.
#include <SDL_image.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "../../support/TempDir.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/render/Sprite.h"

using namespace std::chrono_literals;
using tl::HttpClient;
using tl::HttpResult;

namespace {

// A local HTTP server on its own thread, with one route for each kind of answer the tests need.
// Handlers run on server threads, so the flag and the counter they share with the test are atomic.
class Server {
  public:
    httplib::Server http;
    int port = 0;
    // Ends the /slow handler early, so that shutting down need not sit out its full delay.
    std::atomic<bool> release{false};
    std::atomic<int> echoes{0};  // requests that reached /echo
    std::thread thread;

    Server() {
        // Sends back what arrived as JSON, so that a test can compare method, body and headers
        // with what it sent.
        http.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++echoes;
            tl::Json out = {{"method", req.method},
                            {"body", req.body},
                            {"x-token", req.get_header_value("X-Token")},
                            {"content-type", req.get_header_value("Content-Type")}};
            res.set_content(out.dump(), "application/json");
        });
        http.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            ++echoes;
            res.set_content(
                tl::Json{{"method", req.method}, {"x-token", req.get_header_value("X-Token")}}.dump(),
                "application/json");
        });
        http.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("{\"error\":\"boom\"}", "application/json");
        });
        http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // 300 rounds of 50 ms hold the answer back for 15 s unless release is set.
            for (int i = 0; i < 300 && !release; ++i)
                std::this_thread::sleep_for(50ms);
            res.set_content("late", "text/plain");
        });
        http.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // set_content knows the size, so this answer declares its length; the chunked route
            // below does not.
            res.set_content(std::string(300000, 'b'), "text/plain");
        });
        http.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Called again and again with the number of bytes sent so far: 30 chunks of 10000,
            // then done at 300000.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 300000) {
                    sink.done();
                    return true;
                }
                std::string chunk(10000, 'c');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        http.Get("/img", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        // Binding comes before the thread starts, so the port is already known when the
        // constructor returns.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        // Waits until the server really listens; a test could otherwise send its request too
        // early.
        while (!http.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~Server() {
        // Order matters: the flag lets a sleeping handler finish, stop ends the listening loop,
        // and only then can the join return. Destroying a thread that was not joined would end the
        // program.
        release = true;
        http.stop();
        thread.join();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Filled by the test before it requests /img.
    std::string png;
};

// Polls as the frame loop would, until done (bounded).
const tl::HttpResponse& Wait(HttpClient& client, const std::shared_ptr<const tl::HttpOperation>& op,
                             std::chrono::seconds limit = 15s) {
    // A steady clock keeps the limit true even if the system time changes.
    auto until = std::chrono::steady_clock::now() + limit;
    while (!op->isDone() && std::chrono::steady_clock::now() < until) {
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    // Returned even when the limit ran out, so callers check the result. The reference belongs to
    // the operation, which must stay alive while it is read.
    return op->response();
}

}  // namespace

TEST(HttpClient, HeadersAndBodyArriveAsSentAndCompleteInTheFrame) {
    Server server;
    HttpClient client;
    tl::Engine engine;
    // From here on each engine Step polls the client, so the loop below never calls Poll itself.
    client.AttachTo(engine);
    const std::string body = "{\"name\":\"Zoë 🎲\",\"score\":120}";
    int calls = 0;
    std::thread::id calledOn;
    // True until Post has returned, so the callback can tell whether it was called from inside
    // Post.
    bool inSend = true;
    auto op =
        client.Post(server.Url("/echo"), body, {{"X-Token", "abc 123"}, {"Content-Type", "application/json"}},
                    10, [&](const tl::HttpResponse&) {
                        ++calls;
                        // Compared below with the test's own thread: the callback has to run in
                        // Step and not on a network thread.
                        calledOn = std::this_thread::get_id();
                        EXPECT_FALSE(inSend);
                    });
    inSend = false;
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        engine.Step();
        // Steps follow each other without a pause here, so the sleep gives the transfer real time
        // to get on.
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(op->isDone());
    const auto& r = op->response();
    EXPECT_EQ(r.result, HttpResult::Success);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    auto json = tl::JsonUtil::Parse(r.text);
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["method"], "POST");
    EXPECT_EQ((*json)["body"], body);  // byte for byte, UTF-8 included
    EXPECT_EQ((*json)["x-token"], "abc 123");
    EXPECT_EQ((*json)["content-type"], "application/json");
    // The server adds headers of its own, so the list is searched rather than compared as a whole.
    bool sawType = false;
    for (auto& [k, v] : r.headers)
        sawType |= k == "Content-Type" && v == "application/json";
    EXPECT_TRUE(sawType);

    // Without a callback, and driven by Poll through Wait instead of by the engine.
    auto get = client.Get(server.Url("/echo"), {{"X-Token", "t"}});
    EXPECT_EQ(tl::JsonUtil::Parse(Wait(client, get).text).value()["method"], "GET");
}

TEST(HttpClient, FailuresAreToldApart) {
    Server server;
    HttpClient client;

    // A server error is an answer: status and body arrive.
    auto fail = client.Get(server.Url("/fail"));
    const auto& f = Wait(client, fail);
    EXPECT_EQ(f.result, HttpResult::ProtocolError);
    EXPECT_EQ(f.status, 500);
    EXPECT_EQ(f.text, "{\"error\":\"boom\"}");
    EXPECT_TRUE(f.error.empty());

    // Nobody listens on a port just given back.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one. getsockname then tells which, and close
    // gives it back.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);
    auto refused = client.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    const auto& rr = Wait(client, refused);
    EXPECT_EQ(rr.result, HttpResult::ConnectionError);
    // No answer came, so there is no status, and the error text explains the failure instead.
    EXPECT_EQ(rr.status, 0);
    EXPECT_FALSE(rr.error.empty());

    // Over the cap, with and without a declared length.
    for (const char* path : {"/big", "/big-chunked"}) {
        tl::HttpRequest req;
        req.url = server.Url(path);
        // A third of the 300000 bytes that both routes send.
        req.maxResponseBytes = 100000;
        auto big = client.Send(req);
        const auto& b = Wait(client, big);
        EXPECT_EQ(b.result, HttpResult::TooLarge) << path;
        // What arrived before the cap is dropped; a caller never sees half a body.
        EXPECT_TRUE(b.text.empty()) << path;
    }
    tl::HttpRequest fits;
    fits.url = server.Url("/big");
    // Exactly the size of the body, which shows that the limit itself is still allowed.
    fits.maxResponseBytes = 300000;
    // The operation is a temporary here, but it lives to the end of the full expression, so the
    // reference from Wait is still valid for size().
    EXPECT_EQ(Wait(client, client.Send(fits)).text.size(), 300000u);
}

TEST(HttpClient, TimesOutAfterFiveSeconds) {
    Server server;
    HttpClient client;
    auto start = std::chrono::steady_clock::now();
    // /slow holds its answer for 15 s, so a five-second limit must run out first.
    auto slow = client.Get(server.Url("/slow"), {}, 5);
    const auto& r = Wait(client, slow);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.result, HttpResult::TimedOut);
    // Slightly under five seconds for timer rounding; the upper bound leaves room for a busy
    // machine and is still well short of the full delay.
    EXPECT_GE(took, 4.9);
    EXPECT_LT(took, 8.0);
}

TEST(HttpClient, ImageDownloadMakesASprite) {
    Server server;
    // Width and height differ, so swapping them would show in the size check.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 10, 10, 255));
    TempDir dir;
    std::string path = (dir / "image.png").string();
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    {
        // The inner block closes the stream before the file is removed.
        std::ifstream in(path, std::ios::binary);
        server.png.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove(path.c_str());

    HttpClient client;
    std::shared_ptr<tl::Sprite> got;
    auto op = client.GetTexture(server.Url("/img"), 10,
                                [&](const tl::HttpResponse&, std::shared_ptr<tl::Sprite> s) { got = s; });
    Wait(client, op);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size().x, 3);
    EXPECT_EQ(got->size().y, 2);

    Debug::SetEchoToStderr(false);
    // Shows that the callback ran at all; the checks inside it would otherwise pass unnoticed.
    bool called = false;
    // /fail answers with JSON and status 500. The callback still gets the response, with a null
    // sprite beside it.
    auto notImage = client.GetTexture(server.Url("/fail"), 10, [&](const tl::HttpResponse& r, auto s) {
        called = true;
        EXPECT_EQ(r.status, 500);
        EXPECT_FALSE(s);
    });
    Wait(client, notImage);
    Debug::SetEchoToStderr(true);
    EXPECT_TRUE(called);
}

// A header line is the caller's text: CR, LF or NUL in a name or a value would forge another
// header or cut this one, so such a request never leaves, and neither does one with a time-out
// that is no positive number. The refusal arrives in a later Poll and never shows the value.
TEST(HttpClient, MalformedRequestsAreRefusedBeforeSending) {
    // A live server is needed so that its echo counter can prove that nothing was sent.
    Server server;
    HttpClient client;
    Debug::SetEchoToStderr(false);
    // Put into the header cases as the value, so that searching the error text for it finds any
    // leak.
    const std::string secret = "k3y-Value";
    struct Case {
        const char* fault;
        tl::HttpRequest request;
        const char* error;
    };
    // The defaults form a valid request, so each case spoils just one thing and its error can have
    // only that cause.
    auto make = [&](tl::HttpHeaders headers, double timeout = 10, std::string method = "GET") {
        tl::HttpRequest r;
        r.method = std::move(method);
        r.url = server.Url("/echo");
        r.headers = std::move(headers);
        r.timeoutSeconds = timeout;
        return r;
    };
    // A bad name is reported by its position, counted from 1, and not by its text.
    const char* badName = "header 1: the name is not a token";
    // Strings with a NUL are built with an explicit length, 8 for the split X-Token name, because
    // a plain literal would end at the NUL.
    const Case cases[] = {
        {"CR LF in a value", make({{"X-Token", secret + "\r\nX-Evil: 1"}}),
         "header 'X-Token': the value holds a CR, LF or NUL"},
        {"LF in a value", make({{"Accept", "*/*"}, {"X-Token", secret + "\nX"}}),
         "header 'X-Token': the value holds a CR, LF or NUL"},
        {"NUL in a value", make({{"X-Token", secret + std::string(1, '\0') + "tail"}}),
         "header 'X-Token': the value holds a CR, LF or NUL"},
        {"CR in a name", make({{"X-Token\r\nX-Evil", secret}}), badName},
        {"NUL in a name", make({{std::string("X-Tok\0en", 8), secret}}), badName},
        {"a space in a name", make({{"X Token", secret}}), badName},
        {"a colon in a name", make({{"X-Token:", secret}}), badName},
        {"an empty name", make({{"", secret}}), badName},
        {"a line break in the method", make({}, 10, "GET / HTTP/1.1\r\nX-Evil: 1\r\n"),
         "the method must be a word of capital letters"},
        {"NaN seconds", make({}, std::numeric_limits<double>::quiet_NaN()),
         "the time-out must be a positive number of seconds"},
        {"negative seconds", make({}, -1), "the time-out must be a positive number of seconds"},
        {"zero seconds", make({}, 0), "the time-out must be a positive number of seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        int calls = 0;
        // Cleared only after Send returns, so a refusal reported inside Send would fail the check
        // in the callback.
        bool inSend = true;
        auto op = client.Send(c.request, [&](const tl::HttpResponse& r) {
            ++calls;
            EXPECT_FALSE(inSend);
            EXPECT_EQ(r.result, HttpResult::Refused);
        });
        inSend = false;
        const auto& r = Wait(client, op);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(r.result, HttpResult::Refused);
        EXPECT_EQ(r.status, 0);
        // rfind from position 0 matches only at the start, so the message may go on after the
        // expected text.
        EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << r.error;
        EXPECT_EQ(r.error.find(secret), std::string::npos) << "the value was shown: " << r.error;
    }
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(server.echoes, 0) << "a refused request reached the server";
    // The same client still sends a well-formed one.
    EXPECT_EQ(Wait(client, client.Send(make({{"X-Token", secret}}))).result, HttpResult::Success);
    // Only the well-formed request is counted, which also shows that the counter works and the
    // zero above means something.
    EXPECT_EQ(server.echoes, 1);
}

// Any positive time-out is converted within bounds: infinity and huge values are a day, a
// sliver of a millisecond is one millisecond, never an undefined cast or "no time-out".
TEST(HttpClient, TimeOutsOfAnySizeAreBounded) {
    Server server;
    HttpClient client;
    // Each value is too large to be used as it is: 9.3e15 s, for one, is 9.3e18 ms, just over the
    // largest signed 64-bit number of about 9.22e18.
    for (double seconds : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(), 1e300,
                           9.3e15, tl::HttpRequest::kMaxTimeoutSeconds * 2}) {
        SCOPED_TRACE(seconds);
        auto op = client.Get(server.Url("/echo"), {}, seconds);
        // The route answers at once, so a failure would mean that the long limit was refused or
        // had wrapped to a short one.
        EXPECT_EQ(Wait(client, op).result, HttpResult::Success) << op->response().error;
    }
    // A millionth of a second waits a millisecond: a slow answer times out instead of being
    // waited for without end.
    auto slow = client.Get(server.Url("/slow"), {}, 1e-6);
    EXPECT_EQ(Wait(client, slow).result, HttpResult::TimedOut);
}
