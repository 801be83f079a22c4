// Facts about the device and the few things the game asks of the system.
#pragma once

#include <string>
#include <string_view>

namespace tl {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

struct Device {
    // Stable across runs: a SHA-256 of the machine id (never the id itself), or, on a
    // machine without one, a random id made once and kept in the data folder.
    static std::string UniqueIdentifier();
    static std::string AppVersion();  // "0.1.0"
    static std::string PackageId();   // "com.tessaloom.game"

    // From LANGUAGE / LC_ALL / LC_MESSAGES / LANG ("pt_BR.UTF-8" -> "pt", "BR").
    static std::string SystemLanguageCode();  // ISO 639-1, lower case; "en" when unset
    static std::string SystemRegion();        // ISO 3166 upper case; "" when unknown
    // The language as a name: "French", "Vietnamese", "ChineseTraditional" (zh with TW, HK,
    // MO or the Hant script), "ChineseSimplified", "English", ... "Unknown".
    static std::string SystemLanguage();
    static std::string TimeZoneName();

    // Set by the window (pixels); 1080 x 1920 until then.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    // Any interface up besides loopback counts as reachable. The environment variable
    // TESSALOOM_NETWORK=offline|online pins the answer for a run; ForceReachability pins it
    // in this process above both (-1 lifts it again).
    static NetworkReachability InternetReachability();
    static void ForceReachability(int value);

    // Opens http, https and store (market:) links with the system opener, started with an
    // argument vector (never a shell). False when refused or the opener cannot start.
    static bool OpenURL(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);
    // Tests: the program that opens links ("xdg-open"). It gets the URL as its only argument.
    static void SetUrlOpener(std::string program);

    // Asks the running engine to end after this frame.
    static void Quit();
};

// Hex SHA-256 of the bytes (also used for the device id).
std::string Sha256Hex(std::string_view data);

}  // namespace tl
