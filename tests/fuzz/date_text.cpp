// Fuzz target: date-time text as the store holds it. The same text is read as the stored
// 64-bit binary number (QuillPlayerPrefs::GetDateTime) and as culture text in every culture's
// pattern (CultureDateTime::Parse). Besides not crashing: a date-time that reads back lies in
// the calendar, its culture text, written again, reads back to the same second, and its binary
// form reads back to the same kind; its countdown text is written too.
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundations/QuillPlayerPrefs.h"
#include "foundations/QuillUtils.h"
#include "platform/core/Log.h"
#include "platform/device/Clock.h"
#include "platform/store/PlayerPrefs.h"

namespace {

// One culture per distinct pattern, the invariant culture first.
constexpr const char* kCultures[] = {"",      "en-US", "en-GB", "de-DE", "ru-RU", "tr-TR", "es-ES",
                                     "fr-FR", "id-ID", "ja-JP", "zh-CN", "ko-KR", "xx-XX"};

std::filesystem::path& Scratch() {
    static std::filesystem::path dir;
    return dir;
}

void RemoveScratch() {
    tl::PlayerPrefs::Close();
    std::error_code ec;
    if (!Scratch().empty()) std::filesystem::remove_all(Scratch(), ec);
}

constexpr int64_t kTicks = 0x3FFFFFFFFFFFFFFF;

bool InCalendar(const tl::DateTime& t) {
    return t.ticks >= 0 && t.ticks <= tl::DateTime::MaxTicks;
}

void CheckRewritten(const tl::DateTime& t) {
    if (!InCalendar(t)) std::abort();
    for (const char* culture : kCultures) {
        std::optional<tl::DateTime> back =
            tl::CultureDateTime::Parse(tl::CultureDateTime::Format(t, culture), culture);
        if (!back || back->ticks / tl::DateTime::TicksPerSecond != t.ticks / tl::DateTime::TicksPerSecond)
            std::abort();
    }
    // The binary form keeps a local time as its instant, so only a reading in a changed or
    // missing hour of summer time may come back moved, and never by a day.
    tl::DateTime again = tl::DateTime::FromBinary(t.ToBinary());
    if (again.kind != t.kind || std::llabs(again.ticks - t.ticks) > tl::DateTime::TicksPerDay) std::abort();
    // The countdown text of a timer ending then.
    Quill::Utilities::QuillUtils::ToDDHHMMSS(t - tl::Clock::Now());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetEchoToStderr(false);
    // A zone east of UTC with a half-hour summer time, unless the run names one: local times
    // of year 1 are then instants before the calendar.
    setenv("TZ", std::getenv("TL_FUZZ_TZ") ? std::getenv("TL_FUZZ_TZ") : "Australia/Lord_Howe", 1);
    tl::Clock::ReloadTimeZone();
    tl::Clock::SetUtcSource([] { return tl::DateTime::FromParts(2024, 1, 2, 3, 4, 5).ticks; });
    std::string dir = (std::filesystem::temp_directory_path() / "tl-fuzz-XXXXXX").string();
    if (!mkdtemp(dir.data())) std::abort();
    Scratch() = dir;
    // The store keeps the values in memory; it is closed before the folder goes.
    tl::PlayerPrefs::Open(Scratch());
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    const tl::DateTime fallback = tl::DateTime::FromParts(2001, 2, 3, 4, 5, 6, tl::DateTimeKind::Utc);
    tl::PlayerPrefs::SetString("FuzzDate", text);
    tl::DateTime stored = Quill::Tools::QuillPlayerPrefs::GetDateTime("FuzzDate", fallback);
    CheckRewritten(stored);
    // A number without the local bit is the ticks and the kind as they are: it writes back
    // to itself.
    int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec == std::errc() && end == text.data() + text.size() && number >= 0 &&
        stored.ticks == (number & kTicks) && stored.ToBinary() != number)
        std::abort();
    tl::PlayerPrefs::DeleteKey("FuzzDate");

    for (const char* culture : kCultures)
        if (std::optional<tl::DateTime> t = tl::CultureDateTime::Parse(text, culture)) CheckRewritten(*t);

    Debug::ClearHistory();
    return 0;
}
