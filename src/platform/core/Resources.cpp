/*
 * Locates the resources folder, reads text files from it, and keeps a process-wide table of
 * builder functions that create objects. Root searches for the folder on first use and keeps the
 * result in a function-local static, which SetRoot overwrites. LoadText tries a path with several
 * extensions, while Instantiate looks up a builder by its exact path and runs it inside a
 * BuildScope.
 */
#include "platform/core/Resources.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace tl::Resources {

namespace {
std::filesystem::path& RootOverride() {
    static std::filesystem::path root;
    return root;
}
std::map<std::string, Builder, std::less<>>& Templates() {
    static std::map<std::string, Builder, std::less<>> templates;
    return templates;
}
std::filesystem::path FindRoot() {
    if (const char* env = std::getenv("TESSALOOM_RESOURCES"); env && *env) return env;
    char exe[4096];
    // readlink writes no terminating zero, so one byte of the buffer is held back for the one
    // stored at exe[n].
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        exe[n] = 0;
        auto beside = std::filesystem::path(exe).parent_path() / "resources";
        if (std::filesystem::is_directory(beside)) return beside;
    }
    return TL_DEFAULT_RESOURCES;
}
// Resource paths come from our own code and data; still, keep them inside the folder.
bool IsSafeRelative(std::string_view p) {
    if (p.empty() || p.front() == '/') return false;
    for (const auto& part : std::filesystem::path(p))
        if (part == "..") return false;
    return true;
}
}  // namespace

std::filesystem::path Root() {
    if (RootOverride().empty()) RootOverride() = FindRoot();
    return RootOverride();
}

void SetRoot(std::filesystem::path root) {
    // Setting an empty path makes the next Root() call search again.
    RootOverride() = std::move(root);
}

std::filesystem::path PathOf(std::string_view relative) {
    return Root() / std::filesystem::path(relative);
}

std::optional<std::string> LoadText(std::string_view path) {
    if (!IsSafeRelative(path)) {
        Debug::LogError("Resources: refused path {0}", path);
        return std::nullopt;
    }
    // The empty extension comes first, so an exact file name wins: "a" is tried before "a.txt",
    // then "a.json".
    for (const char* ext : {"", ".txt", ".json", ".xml", ".csv"}) {
        auto full = PathOf(std::string(path) + ext);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(full, ec)) continue;
        std::ifstream in(full, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    return std::nullopt;
}

void RegisterTemplate(std::string path, Builder builder) {
    Templates()[std::move(path)] = std::move(builder);
}

bool HasTemplate(std::string_view path) {
    return Templates().find(path) != Templates().end();
}

GameObject* Instantiate(std::string_view path, Transform* parent) {
    auto it = Templates().find(path);
    if (it == Templates().end()) {
        Debug::LogError("Resources: no template {0}", path);
        return nullptr;
    }
    // A copy, so a builder that registers a new template under its own path does not replace the
    // function being run.
    auto builder = it->second;
    BuildScope scope;
    return builder(parent);
}

}  // namespace tl::Resources
