#pragma once

#include "SqlStore.h"

namespace tsrv::detail {

class SqliteStore final : public SqlStore {
  public:
    explicit SqliteStore(std::string path);  // the file, created with its folder when missing
    ~SqliteStore() override;
    std::string Backend() const override { return "sqlite"; }

  protected:
    std::unique_ptr<Session> Connect() override;
    std::unique_ptr<Session> ConnectReader() override;

  private:
    std::string path_;
};

}  // namespace tsrv::detail
