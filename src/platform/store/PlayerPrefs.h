// The preference store: a flat map of case-sensitive keys to 32-bit integers or text,
// kept in SQLite. Every key is cached in memory; writes only mark keys dirty, and Save()
// commits the dirty keys in one transaction, so a saved state is always whole.
//
// Main thread only (but for Load, below). One store per folder: a second process on the same folder is
// refused (Locked) and the store then keeps its changes in memory only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

class PrefStore {
  public:
    enum class OpenStatus {
        Opened,     // the file was read (or created)
        Recovered,  // SQLite found the file corrupt: moved aside, a fresh store started
        Locked,     // another process holds the store: nothing will be written
        Failed,     // the file cannot be used now (full disk, I/O error, no permission, not a
                    // folder...): it is left as it is, problem() says why, memory only
    };

    PrefStore();
    ~PrefStore();  // saves pending changes (a normal quit)
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) the store file; earlier contents of this object are dropped.
    OpenStatus Open(const std::filesystem::path& file);
    // Open in its two steps, for a caller with other work meanwhile: Lock takes the folder's
    // lock (Opened: taken; Locked: another copy holds it; Failed: the folder cannot be used),
    // Load then reads or creates the file (Opened, Recovered or Failed). Load may run on
    // another thread, as long as nothing else uses the store until it returns.
    OpenStatus Lock(const std::filesystem::path& file);
    OpenStatus Load();
    // Saves, then releases the file and its lock.
    void Close();
    bool IsPersistent() const;
    const std::filesystem::path& file() const;

    // Absent keys, and keys holding the other type, read as the default. A stored integer
    // outside 32 bits (another build's, or a damaged row) is not loaded: it reads as absent.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    bool HasKey(std::string_view key) const;
    void SetInt(std::string_view key, int32_t value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every change since the last save in one transaction. False when the
    // commit failed (the changes then stay pending for the next try) or there is no file.
    bool Save();
    bool HasUnsavedChanges() const;
    // True from a failed commit until the next one that succeeds.
    bool SaveFailing() const;
    // Why the store cannot keep progress, in words for the player (a failed Open or the
    // failing save); empty while all is well.
    const std::string& problem() const;
    // A save asked for during a frame: the autosave commits it at the end of that frame.
    void RequestSave();
    bool SaveRequested() const;
    // Bumped by every write; lets the autosave tell "still dirty" from "dirty again".
    uint64_t ChangeCount() const;
    size_t KeyCount() const;
    // Every stored key, sorted (for the debug dump and tools).
    std::vector<std::string> Keys() const;
    // True when the key holds an integer (false for text and for absent keys).
    bool IsInt(std::string_view key) const;

    // Set by the autosave hook that commits this store at the end of every frame.
    void SetFrameDriven(bool driven);
    bool FrameDriven() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The game's store: one per process, opened at DataDir()/prefs.db on first use.
struct PlayerPrefs {
    // Opens the store now (the app does this at start to learn about a second copy).
    // Empty dir: the data folder.
    static PrefStore::OpenStatus Open(const std::filesystem::path& dir = {});
    // Open in its two steps (PrefStore::Lock, Load).
    static PrefStore::OpenStatus Lock(const std::filesystem::path& dir = {});
    static PrefStore::OpenStatus Load();
    static void Close();
    static PrefStore& Store();
    // The text shown to the player when another copy holds the store.
    static std::string LockedMessage(const std::filesystem::path& file);
    // The texts shown to the player when the store did not open, and when a save failed;
    // `problem` says why (PrefStore::problem()).
    static std::string CannotOpenMessage(const std::filesystem::path& file, std::string_view problem);
    static std::string CannotSaveMessage(const std::filesystem::path& file, std::string_view problem);

    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static std::vector<std::string> Keys() { return Store().Keys(); }
    static bool IsInt(std::string_view key) { return Store().IsInt(key); }
    static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    // Commits now; during a frame of an engine whose autosave drives the store, at the end of
    // that frame instead, so the file never holds half a frame. False when the store cannot
    // save (no file, or saves are failing; a deferred commit that fails is reported then).
    static bool Save();
};

}  // namespace tl
