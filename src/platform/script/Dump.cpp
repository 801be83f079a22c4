/*
 * Keeps a table of named callbacks, each giving one JSON value, and turns it into a single JSON
 * object for reading a running program's state. Registering only stores a callback; it runs when
 * Build is called, directly or through Write, so values are as fresh as the dump. The table is
 * shared by the whole process and has no lock of its own.
 */
#include "platform/script/Dump.h"

#include <fstream>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace tl::script::Dump {
namespace {

using Fields = std::map<std::string, std::function<nlohmann::json()>>;

Fields Builtins() {
    Fields f;
    f["frame"] = [] { return Time::frameCount; };
    f["time"] = [] { return Time::timeAsDouble; };
    f["realtime"] = [] {
        Engine* e = Engine::Current();
        return e ? e->Realtime() : 0.0;
    };
    f["frameStats"] = [] {
        Engine* e = Engine::Current();
        // The explicit json type matters: both returns of the lambda must deduce the same type.
        if (!e) return nlohmann::json(nullptr);
        const FrameStats& s = e->frameStats();
        double first = e->firstFrameMs();
        return nlohmann::json{{"frames", s.frames()},
                              {"median", s.median()},
                              {"p99", s.p99()},
                              {"max", s.max()},
                              {"mean", s.mean()},
                              {"drawn", e->framesDrawn()},
                              {"firstFrameMs", first >= 0 ? nlohmann::json(first) : nlohmann::json(nullptr)},
                              {"processMs", Engine::ProcessMs()}};
    };
    f["log"] = [] {
        nlohmann::json lines = nlohmann::json::array();
        for (const Debug::LogLine& l : Debug::History()) {
            const char* tag = l.level == Debug::Level::Error     ? "[error] "
                              : l.level == Debug::Level::Warning ? "[warning] "
                                                                 : "";
            lines.push_back(tag + l.text);
        }
        return lines;
    };
    // The widget module's buttons replace this; until then there are none to report.
    f["buttons"] = [] { return nlohmann::json::array(); };
    return f;
}

// Built on first use, so a field registered during another file's static initialisation still
// finds the built-ins in place.
Fields& All() {
    static Fields fields = Builtins();
    return fields;
}

}  // namespace

void RegisterField(std::string name, std::function<nlohmann::json()> fn) {
    // A name already present is replaced, built-ins included.
    All()[std::move(name)] = std::move(fn);
}
void UnregisterField(const std::string& name) {
    // Erasing a replaced built-in does not bring the first one back: its key leaves the dump.
    All().erase(name);
}
bool HasField(const std::string& name) {
    return All().count(name) > 0;
}

nlohmann::json Build() {
    nlohmann::json out = nlohmann::json::object();
    // Copy: a field may register others while it runs.
    Fields fields = All();
    for (auto& [name, fn] : fields) {
        try {
            out[name] = fn();
        } catch (const std::exception& e) {
            // A throwing field keeps its key, as null, and the remaining fields still run.
            out[name] = nullptr;
            Debug::LogError("dump: field {0} failed: {1}", name, e.what());
        }
    }
    return out;
}

bool Write(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // The error code is not examined; a directory that could not be made shows up when the open
    // below fails.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::string text;
    try {
        // The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw and
        // lose the whole dump.
        text = Build().dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        if (error) *error = std::string("cannot encode the dump: ") + e.what();
        return false;
    }
    // Opened only once the text is complete, because truncating earlier would destroy the previous
    // dump when encoding fails.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text << '\n')) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace tl::script::Dump
