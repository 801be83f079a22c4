#pragma once

#include "SqlStore.h"

namespace tsrv::detail {

class PostgresStore final : public SqlStore {
  public:
    explicit PostgresStore(std::string url);
    ~PostgresStore() override;
    std::string Backend() const override { return "postgresql"; }
    // COPY into a temporary table, then set-based merges.
    void SubmitMany(const std::string& mode, const std::vector<LeaderboardRow>& rows, int64_t nowMs) override;

  protected:
    std::unique_ptr<Session> Connect() override;

  private:
    std::string url_;
};

}  // namespace tsrv::detail
