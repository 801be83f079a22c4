// The process-wide preference store in a fresh folder of the test's own, which is also the
// data folder. Tests run as parallel processes and a second process on one folder is
// refused, so no two tests share a folder. Declare it before the engine, so scene objects
// that write the store on their way out still find it open.
#pragma once

#include "TempDir.h"
#include "platform/device/Paths.h"
#include "platform/store/PlayerPrefs.h"

struct FreshStore {
    TempDir dir;
    // ASSERT_EQ(store.Open(), tl::PrefStore::OpenStatus::Opened) in SetUp: a test that needs
    // the store fails instead of running on memory alone.
    tl::PrefStore::OpenStatus Open() {
        tl::Paths::SetDataDir(dir.path);
        tl::PlayerPrefs::Close();
        return tl::PlayerPrefs::Open(dir.path);
    }
    ~FreshStore() { tl::PlayerPrefs::Close(); }
};
