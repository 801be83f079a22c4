// The HTTP side of tessaloom-server: one httplib server, the routes of every feature module, the
// access log, and a store that may arrive after the port is already open (/healthz says when).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace tsrv {
class Store;
}

namespace tsrv::http {

struct ServiceSettings;

struct Options {
    std::string host = "127.0.0.1";
    int port = 8470;  // 0: a free port, chosen at Bind
    // Each open connection holds a worker while it is kept alive, so the pool is sized for the
    // number of clients connected at once rather than for the processor count.
    int threads = 256;
    bool trustProxy = false;        // read the client address from X-Forwarded-For
    bool reusePort = false;         // share the port with another server process (restarts)
    int submitsPerMinute = 30;      // per device and per client address; 0 switches the limit off
    std::string logSalt;            // empty: a random salt for this process
    std::FILE* accessLog = stderr;  // nullptr: no access log
    std::shared_ptr<const ServiceSettings> services;  // keys and token of the game's service routes
};

class Service {
  public:
    explicit Service(Options options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Opens the listening socket; returns the port, or -1 when it cannot be bound.
    int Bind();
    // Serves until Stop; then waits for every request in progress to be answered.
    void Serve();
    // From any thread (a signal watcher): stop accepting, let Serve finish what is in flight.
    void Stop();
    // The store every route uses from now on; it must outlive Serve. Before it is set the store's
    // routes answer 503.
    void SetStore(Store* store);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tsrv::http
