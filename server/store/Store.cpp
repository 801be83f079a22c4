/*
 * Turns a store address into a backend chosen by its prefix, owned by the caller.
 */
#include "Store.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

namespace tsrv {

std::unique_ptr<Store> Store::Open(const std::string& url) {
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<detail::PostgresStore>(url);
    // Seven is the prefix's length: "sqlite:a/b.db" gives "a/b.db", and "sqlite:" alone leaves an
    // empty path, refused below.
    std::string path = url.rfind("sqlite:", 0) == 0 ? url.substr(7) : url;
    if (path.empty()) throw StoreError("no SQLite store path given");
    return std::make_unique<detail::SqliteStore>(path);
}

}  // namespace tsrv
