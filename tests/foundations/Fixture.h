// Each test gets its own store in a fresh folder, a controllable device clock, and a zone.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "../support/TempDir.h"
#include "platform/device/Clock.h"
#include "platform/store/PlayerPrefs.h"

class StoreFixture : public ::testing::Test {
  protected:
    TempDir tempDir;
    std::filesystem::path dir = tempDir.path;
    int64_t utcNow = tl::DateTime::FromParts(2026, 12, 18, 2, 0, 0).ticks;

    void SetUp() override {
        ASSERT_EQ(tl::PlayerPrefs::Open(dir), tl::PrefStore::OpenStatus::Opened);
        tl::Clock::SetUtcSource([this] { return utcNow; });
        SetZone("UTC0");
    }
    void TearDown() override {
        tl::PlayerPrefs::Close();
        tl::Clock::SetUtcSource(nullptr);
    }
    // POSIX zone strings: "UTC-7" is seven hours east of Greenwich (UTC+7).
    static void SetZone(const char* tz) {
        setenv("TZ", tz, 1);
        tl::Clock::ReloadTimeZone();
    }
    void Advance(double seconds) { utcNow += static_cast<int64_t>(seconds * tl::DateTime::TicksPerSecond); }
    // A restart: the store is written at quit and read again at start.
    void Restart() {
        tl::PlayerPrefs::Close();
        ASSERT_EQ(tl::PlayerPrefs::Open(dir), tl::PrefStore::OpenStatus::Opened);
    }
};
