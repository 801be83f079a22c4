// CaptureScreen: with the debug switch on, every failed game writes a screenshot as PNG into
// the data folder's "Data/Debug", named by the local date-time so the files sort by time.
#pragma once

#include <filesystem>
#include <string>

namespace Tessaloom::UI::Hack {

class CaptureScreen {
  public:
    static inline bool isCaptureScreen = false;

    // Connected to the game's failure: writes one screenshot when the switch is on.
    static void OnGame_Fail();
    // "FailGame_2026-12-23_21-04-05-123.png": year first, no spaces, digits only, so a
    // listing sorts by time in every language.
    static std::string FileName(int year, int month, int day, int hour, int minute, int second,
                                int millisecond);
    static std::filesystem::path Folder();
};

}  // namespace Tessaloom::UI::Hack
