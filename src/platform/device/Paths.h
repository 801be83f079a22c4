// Where the game keeps its data: the preference store, the device id, debug files.
#pragma once

#include <filesystem>

namespace tl {

struct Paths {
    // Points the data folder elsewhere (the app's --data DIR, tests). Empty restores the default.
    static void SetDataDir(const std::filesystem::path& dir);
    // $XDG_DATA_HOME/tessaloom, else ~/.local/share/tessaloom, unless set. Created on first use.
    static std::filesystem::path DataDir();
};

}  // namespace tl
