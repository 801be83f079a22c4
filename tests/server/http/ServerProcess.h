// Runs the built tessaloom-server as a child process on a free loopback port, its log in a file.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string ServerBinary() {
    return std::string(TL_TEST_BINARY_DIR) + "/server/tessaloom-server";
}

class ServerProcess {
  public:
    // Starts with --port 0 --data dataDir plus `extra`; port() is 0 when it did not come up.
    ServerProcess(const std::filesystem::path& dataDir, std::vector<std::string> extra = {}) {
        logPath_ = dataDir.string() + ".log";
        std::vector<std::string> args = {ServerBinary(), "--port", "0", "--data", dataDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes leaves no server behind
            int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            dup2(out[1], 1);
            dup2(log, 2);
            close(out[0]);
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        firstLine_ = text.substr(0, text.find('\n'));
        const std::string prefix = "listening on http://127.0.0.1:";
        if (firstLine_.rfind(prefix, 0) == 0) port_ = std::stoi(firstLine_.substr(prefix.size()));
        // Wait until the store is open, so tests start on a ready server.
        for (int i = 0; port_ && i < 2000 && !Ready(); ++i)
            usleep(10'000);
    }
    // A server that ends badly (a sanitizer report, a crash on stop) fails the test it served.
    ~ServerProcess() {
        bool running = pid_ > 0;
        if (running && Stop() != 0) ADD_FAILURE() << "tessaloom-server did not stop cleanly:\n" << Log();
    }

    int port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    std::string Log() const {
        std::ifstream f(logPath_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    void Signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }
    // Stops with SIGTERM and returns the exit code (-1 when it had to be killed).
    int Stop() {
        if (pid_ <= 0) return exitCode_;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return exitCode_;
            }
            usleep(10'000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return exitCode_ = -1;
    }

  private:
    bool Ready();
    pid_t pid_ = -1;
    int port_ = 0;
    int exitCode_ = -1;
    std::string logPath_;
    std::string firstLine_;
};

#include <httplib.h>

inline bool ServerProcess::Ready() {
    httplib::Client c("127.0.0.1", port_);
    auto r = c.Get("/healthz");
    return r && r->status == 200;
}
