/*
 * Answers the game's questions about the device it runs on: a stable id, language and region,
 * screen size and network state; it also opens links and asks the engine to quit. Answers come
 * from environment variables, system files and the network interface list, while overrides and
 * caches live in function-local statics. The id and the language names are built on the helpers
 * ReadFirstLine, Sha256Hex and SystemLocale. OpenURL starts a separate program and keeps its
 * process id, so that a later call can collect it.
 */
#include "platform/device/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Clock.h"
#include "platform/device/Paths.h"

// Handed to posix_spawnp so that the opener inherits this process's environment, such as its
// display settings.
extern char** environ;

#ifndef TL_APP_VERSION
// Used when the build does not define a version.
#define TL_APP_VERSION "0.0.0"
#endif

namespace tl {

namespace {

// ---- SHA-256 (FIPS 180-4), small and only for ids

constexpr std::array<uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay within 1 to 31, since a shift by 32 is undefined; the calls here use 2 to 25.
uint32_t Rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// A missing file and a blank first line both give "", so callers need just one test. Trailing
// blanks are trimmed, which lets the length check on the stored id work.
std::string ReadFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r'))
        line.pop_back();
    return line;
}

struct Locale {
    std::string language, region, script;
};

// Splits a locale name into its parts: "zh_TW.UTF-8" gives language "zh" and region "TW", and
// "zh-Hant-TW" also gives script "Hant".
Locale SystemLocale() {
    std::string value;
    // LANGUAGE may list several, "fr:en"; the first is the player's choice.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            value = v;
            break;
        }
    }
    value = value.substr(0, value.find(':'));
    Locale l;
    std::string modifier;
    // The modifier has to be taken before the next step cuts off everything from the first dot or
    // at sign.
    if (auto at = value.find('@'); at != std::string::npos) modifier = value.substr(at + 1);
    value = value.substr(0, value.find_first_of(".@"));
    // With no usable locale the language is English and the region stays empty.
    if (value.empty() || value == "C" || value == "POSIX") return {"en", "", ""};
    auto sep = value.find_first_of("_-");
    l.language = value.substr(0, sep);
    if (sep != std::string::npos) {
        std::string rest = value.substr(sep + 1);
        // "zh-Hant-TW" or "zh_TW"
        if (auto sep2 = rest.find_first_of("_-"); sep2 != std::string::npos) {
            l.script = rest.substr(0, sep2);
            l.region = rest.substr(sep2 + 1);
        } else if (rest.size() == 4) {
            l.script = rest;
        } else {
            l.region = rest;
        }
    }
    // A script in the name itself wins over one given as a modifier.
    if (l.script.empty() && (modifier == "Hant" || modifier == "Hans")) l.script = modifier;
    // Case is evened out because later comparisons are exact, such as "zh" and "TW". The script
    // keeps its case, so only "Hant" and "Hans" spelled that way are recognised.
    for (char& c : l.language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : l.region)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return l;
}

int& ScreenW() {
    static int w = 1080;
    return w;
}
int& ScreenH() {
    static int h = 1920;
    return h;
}
// A negative value means nothing is forced.
int& ForcedReach() {
    static int r = -1;
    return r;
}
// TESSALOOM_NETWORK pins the answer for one run: "offline" or "online"; unset detects.
int ReachFromEnvironment() {
    const char* v = std::getenv("TESSALOOM_NETWORK");
    if (!v || !*v) return -1;
    const std::string_view value = v;
    if (value == "offline") return static_cast<int>(NetworkReachability::NotReachable);
    if (value == "online") return static_cast<int>(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Reachability can be asked for again and again, so a bad value is logged only once per run.
    static bool warned = false;
    if (!warned) Debug::LogWarning("Device: TESSALOOM_NETWORK '{0}' is neither offline nor online", value);
    warned = true;
    return -1;
}
std::string& Opener() {
    static std::string program = "xdg-open";
    return program;
}
// Openers that were started and not yet collected with waitpid.
std::vector<pid_t>& Children() {
    static std::vector<pid_t> pids;
    return pids;
}

}  // namespace

std::string Sha256Hex(std::string_view data) {
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string msg(data);
    // The length in bits is taken before padding, because the digest covers the original length.
    uint64_t bits = static_cast<uint64_t>(msg.size()) * 8;
    msg.push_back(static_cast<char>(0x80));
    // Padding stops 8 bytes short of a full block to leave room for the length. Three bytes fill
    // one block (3 + 1 + 52 + 8 = 64), while 56 bytes need two.
    while (msg.size() % 64 != 56)
        msg.push_back(0);
    for (int i = 7; i >= 0; --i)
        msg.push_back(static_cast<char>(bits >> (i * 8)));
    for (size_t off = 0; off < msg.size(); off += 64) {
        uint32_t w[64];
        for (int i = 0; i < 16; ++i) {
            // Reading through unsigned char avoids sign extension, and building each word from its
            // bytes gives big-endian order on any host.
            const auto* p = reinterpret_cast<const unsigned char*>(msg.data() + off + i * 4);
            w[i] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        for (int i = 16; i < 64; ++i) {
            // Stretches the 16 message words to 64. All sums rely on unsigned arithmetic wrapping
            // at 2^32.
            uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            uint32_t t1 = hh + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[i] + w[i];
            uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // The block's result is added to the running state, not stored over it, so each block
        // depends on those before it.
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    // The highest four bits go first, giving 64 lowercase digits.
    for (uint32_t v : h)
        for (int i = 28; i >= 0; i -= 4)
            out.push_back(hex[(v >> i) & 0xf]);
    return out;
}

// The answer is cached for the run. The machine id is tried first, so the stored file matters only
// on systems that have none.
std::string Device::UniqueIdentifier() {
    static std::string id;
    if (!id.empty()) return id;
    std::string machine = ReadFirstLine("/etc/machine-id");
    if (machine.empty()) machine = ReadFirstLine("/var/lib/dbus/machine-id");
    if (!machine.empty()) {
        // Salted, so the id says nothing about the machine id to those who receive it.
        id = Sha256Hex("tessaloom-device:" + machine).substr(0, 32);
        return id;
    }
    auto file = Paths::DataDir() / "device-id";
    std::string kept = ReadFirstLine(file.c_str());
    // Only the length is checked; a missing, empty or cut-off file leads to a new id.
    if (kept.size() == 32) return id = kept;
    std::random_device rd;
    std::string made;
    static const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i)
        made.push_back(hex[rd() & 0xf]);
    // If the file cannot be written, the new id still serves for this run, but the next run makes
    // another.
    std::ofstream(file) << made << "\n";
    return id = made;
}

std::string Device::AppVersion() {
    return TL_APP_VERSION;
}
std::string Device::PackageId() {
    return "com.tessaloom.game";
}

std::string Device::SystemLanguageCode() {
    return SystemLocale().language;
}
std::string Device::SystemRegion() {
    return SystemLocale().region;
}

std::string Device::SystemLanguage() {
    Locale l = SystemLocale();
    if (l.language == "zh") {
        // Without a script the region decides, so "zh_HK" is traditional and plain "zh"
        // simplified. An explicit Hans overrides the region, as in "zh-Hans-HK".
        bool traditional = l.script == "Hant" || l.region == "TW" || l.region == "HK" || l.region == "MO";
        if (l.script == "Hans") traditional = false;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    static const std::pair<const char*, const char*> names[] = {
        {"ar", "Arabic"},    {"fr", "French"},    {"de", "German"},    {"id", "Indonesian"},
        {"it", "Italian"},   {"ja", "Japanese"},  {"ko", "Korean"},    {"pt", "Portuguese"},
        {"ru", "Russian"},   {"es", "Spanish"},   {"tr", "Turkish"},   {"vi", "Vietnamese"},
        {"en", "English"},   {"nl", "Dutch"},     {"pl", "Polish"},    {"sv", "Swedish"},
        {"th", "Thai"},      {"uk", "Ukrainian"}, {"cs", "Czech"},     {"el", "Greek"},
        {"he", "Hebrew"},    {"hu", "Hungarian"}, {"fi", "Finnish"},   {"da", "Danish"},
        {"nb", "Norwegian"}, {"ro", "Romanian"},  {"bg", "Bulgarian"}, {"ms", "Malay"}};
    for (auto& [code, name] : names)
        if (l.language == code) return name;
    return "Unknown";
}

std::string Device::TimeZoneName() {
    return Clock::TimeZoneName();
}

void Device::SetScreenSize(int width, int height) {
    ScreenW() = width;
    ScreenH() = height;
}
int Device::ScreenWidth() {
    return ScreenW();
}
int Device::ScreenHeight() {
    return ScreenH();
}

// A forced value comes first, then the environment, then the interfaces. Detection sends no
// traffic: it shows that a network link is up, not that a server answers.
NetworkReachability Device::InternetReachability() {
    if (ForcedReach() >= 0) return static_cast<NetworkReachability>(ForcedReach());
    if (int pinned = ReachFromEnvironment(); pinned >= 0) return static_cast<NetworkReachability>(pinned);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An entry may have no address, so this test must come before the family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        int family = a->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

// Takes an int, not the enum, so that a negative value can restore detection.
void Device::ForceReachability(int value) {
    ForcedReach() = value;
}

bool Device::IsOpenableUrl(std::string_view url) {
    // Spaces and control characters are refused. The cast keeps bytes from 0x80 up, as in UTF-8
    // text, from turning negative and being refused as well where char is signed.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : {"http://", "https://", "market://"}) {
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    }
    return false;
}

void Device::SetUrlOpener(std::string program) {
    Opener() = std::move(program);
}

// WNOHANG keeps the clean-up from blocking: waitpid returns 0 while a child still runs, and that
// child stays in the list for the next call.
bool Device::OpenURL(std::string_view url) {
    // Reap openers that have finished, so none lingers as a zombie.
    std::erase_if(Children(), [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    if (!IsOpenableUrl(url)) {
        Debug::LogWarning("OpenURL refused: only http, https and market links are opened");
        return false;
    }
    std::string program = Opener();
    // The argument list needs writable, null-terminated text, which a string_view does not
    // promise.
    std::string arg(url);
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // No shell is involved, so the link reaches the program as one argument, with characters such
    // as & and ; unchanged. The error comes back as the return value.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Debug::LogWarning("OpenURL: cannot start {0}", program);
        return false;
    }
    Children().push_back(pid);
    // True means that the opener was started, not that it managed to show the page.
    return true;
}

void Device::Quit() {
    // Without a current engine the request is dropped.
    if (Engine* e = Engine::Current()) e->RequestQuit();
}

}  // namespace tl
