/*
 * Writes a timestamped PNG of the current display when a game fails and the switch is on.
 * OnGame_Fail makes the folder first, then builds the name from the local clock and asks the
 * display for the picture. Without a display or a folder it gives up, and a failed game goes on
 * without a picture.
 */
#include "debug/CaptureScreen.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/device/Paths.h"
#include "platform/render/Display.h"

namespace Tessaloom::UI::Hack {

std::string CaptureScreen::FileName(int year, int month, int day, int hour, int minute, int second,
                                    int millisecond) {
    char buf[64];
    // Zero padding makes text order match time order. A name with a four-digit year takes 36
    // characters, well inside the buffer.
    std::snprintf(buf, sizeof buf, "FailGame_%04d-%02d-%02d_%02d-%02d-%02d-%03d.png", year, month, day, hour,
                  minute, second, millisecond);
    return buf;
}

std::filesystem::path CaptureScreen::Folder() {
    return tl::Paths::DataDir() / "Data" / "Debug";
}

void CaptureScreen::OnGame_Fail() {
    if (!isCaptureScreen) return;
    tl::Display* display = tl::Display::Current();
    if (!display) return;
    std::error_code ec;
    std::filesystem::create_directories(Folder(), ec);
    if (ec) {
        Debug::LogWarning("CaptureScreen: cannot make {0}: {1}", Folder().string(), ec.message());
        return;
    }
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The remainder keeps the milliseconds within the second, which std::tm cannot hold.
    int ms =
        int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    // std::tm counts years from 1900 and months from 0, so 126 and 11 become 2026-12.
    std::filesystem::path file = Folder() / FileName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                     local.tm_hour, local.tm_min, local.tm_sec, ms);
    if (display->Screenshot(file.string())) Debug::Log("CaptureScreen: {0}", file.filename().string());
}

}  // namespace Tessaloom::UI::Hack
