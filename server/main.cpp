// tessaloom-server: the game's own server. Opens the port first and the store next, so /healthz
// can tell a load balancer when it is ready; stops on SIGTERM or SIGINT after answering every
// request already in progress, then closes the store.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http/Operator.h"
#include "http/Service.h"
#include "http/ServiceSettings.h"
#include "store/Store.h"

namespace {

const char* kHelp = R"(Usage: tessaloom-server [options]
       tessaloom-server [--data DIR | --db URL] config set KEY VALUE [--env RELEASED|DEV]
       tessaloom-server [--data DIR | --db URL] config show [--env RELEASED|DEV]
       tessaloom-server [--data DIR | --db URL] message send TEXT [--device ID]
       tessaloom-server [--data DIR | --db URL] events

The leaderboard server of Tessaloom (and the web page showing it).

  --host H             address to listen on (default 127.0.0.1)
  --port P             port (default 8470); 0 picks a free one
  --data DIR           data folder (default $XDG_DATA_HOME/tessaloom-server or
                       ~/.local/share/tessaloom-server); the SQLite file lives there
  --db URL             postgresql://user@host/db to use PostgreSQL instead of SQLite,
                       or the path of a SQLite file
  --threads N          worker threads, one per connection kept open (default 256)
  --trust-proxy        take the client address from X-Forwarded-For (last entry);
                       only behind a reverse proxy that sets it
  --reuse-port         share the port with another tessaloom-server (restart without
                       closing the port); the store is opened before the port then
  --submit-limit N     submissions a minute per device and per client address
                       (default 30, 0 for none)
  --log-salt S         salt of the hashes that stand for devices and clients in the
                       log (default: random per process; TSRV_LOG_SALT also sets it)
  --access-log FILE    where the access log goes: a file, - for stderr (default), off
  --access-key K       the key the game sends in "access-key" (TESSALOOM_ACCESS_KEY,
                       else DIR/access-key, made at first start)
  --apikey APP=KEY     an app's key for the ad-event log, repeatable (TESSALOOM_APIKEYS
                       app=key,...; else DIR/apikeys, one "app key" a line, made at first start)
  --operator-token T   the operator page's token (TESSALOOM_OPERATOR_TOKEN, else
                       DIR/operator-token, made at first start)
  --public-url URL     base of the more-games links (default: the request's Host)
  --service-limit N    service requests a minute per client address (default 120, 0 for none)
  --help               this text

Once listening it prints one line on stdout: listening on http://HOST:PORT
)";

// A relative XDG_DATA_HOME is ignored: only a value starting with / counts. Without a usable HOME
// either, the folder ends up under the working directory, as ./.local/share/tessaloom-server.
std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/tessaloom-server";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/tessaloom-server";
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
// openStore relies on it to tell a database worth waiting for from a file.
bool IsPostgres(const std::string& url) {
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

// Returns the exit status for a bad command line, so a caller in main can report and leave in one
// statement.
int Usage(const char* problem) {
    std::fprintf(stderr, "tessaloom-server: %s (see --help)\n", problem);
    return 2;
}

// The whole text must be one decimal number: "8470x" stops at the x and is refused, as is an empty
// text. A number too large for long comes back as the largest long and fails the range test. On
// failure out keeps its earlier value.
bool ParseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Exit status: 2 for settings it refuses or an access log it cannot open, 1 when the store or the
// port fails, 0 after a normal stop. An operator command returns its own status.
int main(int argc, char** argv) {
    tsrv::http::Options options;
    std::string dataDir = DefaultDataDir();
    std::string dbUrl;
    std::string accessLog = "-";
    // Read before the arguments, so that --log-salt replaces it.
    if (const char* salt = std::getenv("TSRV_LOG_SALT")) options.logSalt = salt;
    auto services = std::make_shared<tsrv::http::ServiceSettings>();
    std::vector<std::string> command;  // an operator command, run instead of serving
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not see the value as an
        // option. Gives null when the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--trust-proxy") {
            options.trustProxy = true;
        } else if (a == "--reuse-port") {
            // From the first command word on, arguments are gathered here unparsed, so --env and
            // --device reach the command. --data and --db must therefore come before it; placed
            // later they would become words of the command.
            options.reusePort = true;
        } else if (!command.empty() || tsrv::http::IsOperatorCommand({a})) {
            command.push_back(a);
        } else if (a == "--access-key" || a == "--apikey" || a == "--operator-token" || a == "--public-url" ||
                   a == "--service-limit") {
            const char* v = value();
            if (!v) return Usage((a + " needs a value").c_str());
            std::string text = v;
            if (a == "--access-key") services->accessKey = text;
            if (a == "--operator-token") services->operatorToken = text;
            if (a == "--public-url") services->publicUrl = text;
            if (a == "--apikey") {
                // Splits at the first =, so the key itself may contain one: game=ab=c gives app
                // game and key ab=c. An empty app or an empty key is refused. Naming an app twice
                // keeps the later key.
                size_t eq = text.find('=');
                if (eq == 0 || eq == std::string::npos || eq + 1 == text.size())
                    return Usage("--apikey takes APP=KEY");
                services->apiKeys[text.substr(0, eq)] = text.substr(eq + 1);
            }
            if (a == "--service-limit" && !ParseInt(v, 0, 1'000'000, services->requestsPerMinute))
                return Usage("--service-limit takes a count");
        } else if (a == "--host" || a == "--port" || a == "--data" || a == "--db" || a == "--threads" ||
                   a == "--submit-limit" || a == "--log-salt" || a == "--access-log") {
            const char* v = value();
            if (!v) return Usage((a + " needs a value").c_str());
            if (a == "--host") options.host = v;
            if (a == "--data") dataDir = v;
            if (a == "--db") dbUrl = v;
            if (a == "--log-salt") options.logSalt = v;
            if (a == "--access-log") accessLog = v;
            // With 0 the real port is known only once Bind returns it.
            if (a == "--port" && !ParseInt(v, 0, 65535, options.port))
                return Usage("--port takes 0 to 65535");
            if (a == "--threads" && !ParseInt(v, 1, 4096, options.threads))
                return Usage("--threads takes 1 to 4096");
            if (a == "--submit-limit" && !ParseInt(v, 0, 1'000'000, options.submitsPerMinute))
                return Usage("--submit-limit takes a count");
        } else {
            return Usage(("unknown option " + a).c_str());
        }
    }
    // --db decides only where the store is; dataDir is still used below for the service settings.
    if (dbUrl.empty()) dbUrl = (std::filesystem::path(dataDir) / "leaderboard.sqlite").string();
    // A command ends the process here, before any port, key setting or access log is touched. The
    // store is tried once, without the waiting that the server does.
    if (!command.empty()) {
        try {
            auto store = tsrv::Store::Open(dbUrl);
            std::string out, err;
            int rc = tsrv::http::RunOperatorCommand(*store, command, out, err);
            std::fputs(out.c_str(), stdout);
            std::fputs(err.c_str(), stderr);
            return rc;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tessaloom-server: %s\n", e.what());
            return 1;
        }
    }
    // An empty text means the settings are complete; anything else is the reason not to start.
    if (std::string problem = tsrv::http::CompleteServiceSettings(*services, dataDir); !problem.empty())
        return Usage(problem.c_str());
    std::fprintf(stderr, "tessaloom-server: access key %s, operator token %s, %zu ad-log app key(s)\n",
                 tsrv::http::SecretFingerprint(services->accessKey).c_str(),
                 tsrv::http::SecretFingerprint(services->operatorToken).c_str(), services->apiKeys.size());
    options.services = services;
    // Declared before the service, so it is destroyed after it and the file stays open for as long
    // as the service exists. With - or off it stays null and fclose is not called.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile(nullptr, std::fclose);
    if (accessLog == "off") {
        options.accessLog = nullptr;
    } else if (accessLog != "-") {
        // Opened for appending, so a restart keeps the earlier lines.
        logFile.reset(std::fopen(accessLog.c_str(), "a"));
        if (!logFile) return Usage(("cannot open " + accessLog).c_str());
        options.accessLog = logFile.get();
    }

    // Signals are taken by one watcher thread; every other thread (the workers too) has them
    // blocked. A closed connection must not end the process.
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before the first thread is started, because a new thread inherits the mask. A
    // thread with these signals unblocked could take one by its default action and end the process
    // at once, instead of leaving it to sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tsrv::http::Service service(options);
    std::atomic<bool> stopping{false};
    // Waits for one signal and then ends. A second Ctrl-C stays blocked, so it does not cut short
    // the requests being finished.
    std::thread watcher([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        // Set before Stop so that openStore gives up too; main joins that thread before it can
        // exit.
        stopping = true;
        std::fprintf(stderr, "tessaloom-server: stopping (%s), finishing requests in progress\n",
                     sig == SIGINT ? "SIGINT" : "SIGTERM");
        service.Stop();
    });
    // When no signal has come, for instance after a failed bind, the watcher still sits in sigwait
    // and join would wait forever. The process then sends itself SIGTERM to wake it.
    auto endWatcher = [&] {
        if (!stopping) kill(getpid(), SIGTERM);
        watcher.join();
    };

    // Owned here, while the service gets a plain pointer. The opener thread may write both
    // variables, so main reads them only after joining it, or when it ran openStore itself.
    std::unique_ptr<tsrv::Store> store;
    std::string storeProblem;
    // PostgreSQL may come up after the server (or restart): keep trying, and answer 503 meanwhile.
    // A SQLite file that cannot be opened will not open by waiting.
    auto openStore = [&] {
        // Ends in one of three ways: store set, store null with storeProblem filled, or store null
        // because of a stop. That is why callers test store first and then stopping before they
        // report an error.
        for (int attempt = 0; !stopping; ++attempt) {
            try {
                store = tsrv::Store::Open(dbUrl);
                return;
            } catch (const std::exception& e) {
                storeProblem = e.what();
                if (!IsPostgres(dbUrl)) return;
                // Only the first failure is logged, or a long wait would add a line about every
                // second.
                if (attempt == 0)
                    std::fprintf(stderr, "tessaloom-server: store not open yet: %s\n", e.what());
            }
            // One second in ten short naps, so a stop is noticed within about 100 ms.
            for (int i = 0; i < 10 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    auto bind = [&] {
        int port = service.Bind();
        if (port < 0) return false;
        bool v6 = options.host.find(':') != std::string::npos;
        std::printf("listening on http://%s%s%s:%d\n", v6 ? "[" : "", options.host.c_str(), v6 ? "]" : "",
                    port);
        // Into a pipe or file stdout is buffered, and a script waiting for this line would not see
        // it yet.
        std::fflush(stdout);
        return true;
    };

    std::atomic<int> exitCode{0};
    auto cannotOpen = [&] {
        std::fprintf(stderr, "tessaloom-server: cannot open the store: %s\n", storeProblem.c_str());
        exitCode = 1;
    };
    auto cannotListen = [&] {
        std::fprintf(stderr, "tessaloom-server: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        exitCode = 1;
    };
    std::thread opener;
    if (options.reusePort) {
        // Joining a port another process serves: only once this one can answer.
        openStore();
        if (store) {
            service.SetStore(store.get());
            if (bind())
                service.Serve();
            else
                cannotListen();
        } else if (!stopping) {
            cannotOpen();
        }
    } else if (!bind()) {
        cannotListen();
    } else {
        // Serve keeps the main thread busy until the stop, so the store is opened beside it and
        // handed over once ready.
        opener = std::thread([&] {
            openStore();
            if (store) {
                service.SetStore(store.get());
            } else if (!stopping) {
                cannotOpen();
                // Ends Serve through the watcher, the same way as a stop from outside. exitCode is
                // already 1 by then, so the process still reports the failure.
                kill(getpid(), SIGTERM);
            }
        });
        service.Serve();
    }
    // Both threads use locals of main, and the opener may still be setting store, so both must be
    // finished before the store is closed.
    if (opener.joinable()) opener.join();
    endWatcher();
    store.reset();  // after every worker has finished: nothing is lost
    if (exitCode == 0) std::fprintf(stderr, "tessaloom-server: stopped\n");
    return exitCode;
}
