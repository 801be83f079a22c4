/*
 * Works out the data folder afresh on each call, from a process-wide override or else the
 * environment, and creates it before handing back its path.
 */
#include "platform/device/Paths.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/Log.h"

namespace tl {

namespace {
// Built on first use; an empty path means that no override is set.
std::filesystem::path& Override() {
    static std::filesystem::path dir;
    return dir;
}

std::filesystem::path DefaultDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tessaloom";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "tessaloom";
    return std::filesystem::current_path() / "tessaloom-data";
}
}  // namespace

void Paths::SetDataDir(const std::filesystem::path& dir) {
    Override() = dir;
}

std::filesystem::path Paths::DataDir() {
    std::filesystem::path dir = Override().empty() ? DefaultDir() : Override();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // A failure is only logged: the path is returned all the same, so later file access there can
    // still fail.
    if (ec) Debug::LogError("Cannot create the data folder {0}: {1}", dir.string(), ec.message());
    return dir;
}

}  // namespace tl
