// Real disk faults for store tests: a small filesystem of its own (tmpfs) that a test fills up
// (the next write fails with ENOSPC, as on a full disk) and frees again, and a way to run a
// command as a user that folder permissions apply to (root ignores them).
//
// The filesystem is mounted in a mount namespace private to the test process: it is gone with
// the process whatever happens, and children the test starts see it. Mounting needs root (or
// CAP_SYS_ADMIN); without it `error()` says so and the test skips.
#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class SmallDisk {
  public:
    explicit SmallDisk(const std::filesystem::path& at, size_t bytes = 1 << 20) : path_(at) {
        std::filesystem::create_directories(at);
        if (!PrivateMounts()) {
            error_ = std::string("no mount namespace of our own: ") + std::strerror(errno);
            return;
        }
        std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (mount("tessaloom-test", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            error_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes every free block with a filler file; Free() gives them back.
    void Fill() {
        std::ofstream out(path_ / ".filler", std::ios::binary);
        std::vector<char> block(4096, 0);
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
            out.flush();
        // The last partial write may have left a tail in the stream's buffer; it is dropped.
    }
    void Free() {
        std::error_code ec;
        std::filesystem::remove(path_ / ".filler", ec);
    }

  private:
    static bool PrivateMounts() {
        static const bool done = [] {
            return unshare(CLONE_NEWNS) == 0 &&
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        }();
        return done;
    }

    std::filesystem::path path_;
    bool mounted_ = false;
    std::string error_;
};

// A command line prefix that runs the command as a user without root's right to ignore folder
// permissions ("nobody" under root, the user itself otherwise), with HOME in `home`.
inline std::string AsPlainUser(const std::filesystem::path& home) {
    std::string env = "HOME='" + home.string() + "' ";
    if (geteuid() != 0) return "env " + env;
    return "env " + env + "setpriv --reuid=65534 --regid=65534 --clear-groups -- ";
}

// Hands a folder tree to the user AsPlainUser runs as.
inline void GiveToPlainUser(const std::filesystem::path& dir) {
    if (geteuid() != 0) return;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        (void)!lchown(e.path().c_str(), 65534, 65534);
    (void)!lchown(dir.c_str(), 65534, 65534);
}
