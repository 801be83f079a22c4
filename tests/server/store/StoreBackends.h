// A test of the server store run once on SQLite and once on a throw-away PostgreSQL cluster
// (tools/pg-test-cluster.sh), a fresh database for each test: derive a fixture from
// BackendTest and instantiate it with the values "sqlite" and "postgresql".
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "../../support/RunProgram.h"
#include "../../support/TempDir.h"
#include "Store.h"

class BackendTest : public ::testing::TestWithParam<std::string> {
  protected:
    static void TearDownTestSuite() {
        if (!pgDir_.empty()) testsupport::RunCommand(ClusterScript() + " stop " + pgDir_);
        pgDir_.clear();
    }

    void SetUp() override {
        if (GetParam() == "sqlite") {
            url_ = "sqlite:" + (dir_ / "nested").string() + "/board.db";
            return;
        }
        if (pgDir_.empty() && pgError_.empty()) {
            std::string dir = "/tmp/tsrv-pg-XXXXXX";
            pgDir_ = mkdtemp(dir.data());
            auto r = testsupport::RunCommand(ClusterScript() + " start " + pgDir_);
            if (r.exitCode != 0) pgError_ = "no PostgreSQL test cluster: " + r.output;
        }
        ASSERT_TRUE(pgError_.empty()) << pgError_;
        auto r = testsupport::RunCommand(ClusterScript() + " createdb " + pgDir_ + " t" +
                                         std::to_string(++pgDbs_));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        url_ = LastLine(r.output);
    }

    std::unique_ptr<tsrv::Store> Open() { return tsrv::Store::Open(url_); }

    TempDir dir_;
    std::string url_;

  private:
    static std::string ClusterScript() {
        return std::string(TL_TEST_RESOURCES) + "/../tools/pg-test-cluster.sh";
    }
    static std::string LastLine(std::string s) {
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
    }
    static inline std::string pgDir_, pgError_;
    static inline int pgDbs_ = 0;
};
