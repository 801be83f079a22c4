/*
 * Reads and changes the service data for an operator, either through command words or through one
 * HTML page. A command is parsed into positional words and options, checked against the exact
 * shapes allowed, and touches the store after its input has passed. The page checks the token,
 * then the store, then renders remote values, event counts and recent messages. Both views build
 * their remote values with ConfigRows, so they agree on which values are stored and which are
 * defaults.
 */
#include "Operator.h"

#include <ctime>

#include "Context.h"
#include "Markup.h"
#include "ServiceSettings.h"
#include "Validation.h"
#include "store/Store.h"

namespace tsrv::http {

namespace {

// Counts bytes, not characters: a text of two-byte UTF-8 letters is full at 500 letters.
constexpr size_t kMaxMessageBytes = 1000;

// Takes whole days since the Unix epoch and formats them in UTC: day 0 gives 1970-01-01 and day 31
// gives 1970-02-01.
std::string Day(int64_t day) {
    std::time_t t = static_cast<std::time_t>(day * 86400);
    std::tm tm{};
    // Fills the local tm instead of a shared static one, so page requests on several workers do
    // not overwrite each other's date.
    gmtime_r(&t, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

struct ConfigRow {
    std::string env, key, json;
    // False means json holds the member's default and the store has no value for this key and
    // environment.
    bool set = false;
};

// Gives one row per known member and environment, in the order of envs: two environments and three
// members make six rows. It starts from RemoteMembers, so a stored key that is not a known member
// does not show up.
std::vector<ConfigRow> ConfigRows(Store& store, const std::vector<std::string>& envs) {
    std::vector<ConfigRow> rows;
    for (const std::string& env : envs) {
        auto stored = store.RemoteValues(env);
        for (const RemoteMember& m : RemoteMembers()) {
            ConfigRow r{env, m.name, m.defaultJson, false};
            for (const RemoteValue& v : stored)
                if (v.key == m.name) {
                    r.json = v.json;
                    r.set = true;
                }
            rows.push_back(std::move(r));
        }
    }
    return rows;
}

const char* kUsage =
    "operator commands:\n"
    "  config set KEY VALUE [--env RELEASED|DEV]\n"
    "  config show [--env RELEASED|DEV]\n"
    "  message send TEXT [--device ID]\n"
    "  events\n";

}  // namespace

// Looks at the first word alone. "config bogus" is therefore accepted here and gets its usage
// message from RunOperatorCommand.
bool IsOperatorCommand(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "config" || args[0] == "message" || args[0] == "events");
}

// Each branch below asks for an exact number of words and rejects an option that does not apply to
// it, so "events --env DEV" falls through to the usage text.
int RunOperatorCommand(Store& store, const std::vector<std::string>& args, std::string& out,
                       std::string& err) {
    // Positional words, then --env / --device with their values.
    std::vector<std::string> words;
    std::string env, device;
    // Kept apart from the strings so that an option given with an empty value is not mistaken for
    // one left out. With --device that matters: an empty device id addresses every device.
    bool haveEnv = false, haveDevice = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--env" || args[i] == "--device") {
            if (i + 1 >= args.size()) {
                err = args[i] + " needs a value\n";
                return 2;
            }
            (args[i] == "--env" ? env : device) = args[i + 1];
            (args[i] == "--env" ? haveEnv : haveDevice) = true;
            // Steps over the value just taken, which would otherwise be counted as a positional
            // word. When an option is repeated, the last value wins.
            ++i;
        } else {
            words.push_back(args[i]);
        }
    }
    // Tested before the command shapes, so a mistyped environment gets its own message instead of
    // the general usage text.
    if (haveEnv && !IsEnvironment(env)) {
        err = "--env takes RELEASED or DEV\n";
        return 2;
    }
    if (words.size() == 4 && words[0] == "config" && words[1] == "set" && !haveDevice) {
        const RemoteMember* m = FindRemoteMember(words[2]);
        if (!m) {
            err = "unknown key " + words[2] + "; the keys:";
            for (const RemoteMember& r : RemoteMembers())
                err += std::string(" ") + r.name;
            err += "\n";
            return 2;
        }
        auto json = RemoteValueJson(*m, words[3]);
        if (!json) {
            // Indexed by the numeric value of the member's type, so the order must follow that
            // enum and a new type needs an entry here.
            static const char* kTypes[] = {"text (at most 512 bytes)", "a whole number", "true or false",
                                           "a number"};
            err = words[2] + " takes " + kTypes[static_cast<int>(m->type)] + "\n";
            return 2;
        }
        store.SetRemoteValue(haveEnv ? env : "RELEASED", m->name, *json, NowMs());
        out += (haveEnv ? env : "RELEASED") + " " + m->name + " = " + *json + "\n";
        return 0;
    }
    if (words.size() == 2 && words[0] == "config" && words[1] == "show" && !haveDevice) {
        std::vector<std::string> envs =
            haveEnv ? std::vector<std::string>{env} : std::vector<std::string>{"RELEASED", "DEV"};
        for (const ConfigRow& r : ConfigRows(store, envs))
            out += r.env + "\t" + r.key + "\t" + r.json + (r.set ? "" : "\t(default)") + "\n";
        return 0;
    }
    if (words.size() == 3 && words[0] == "message" && words[1] == "send" && !haveEnv) {
        if (words[2].empty() || words[2].size() > kMaxMessageBytes ||
            words[2].find('\0') != std::string::npos) {
            err = "a message is 1 to " + std::to_string(kMaxMessageBytes) + " bytes\n";
            return 2;
        }
        // Without --device the id stays empty, and the operator page shows such a message as sent
        // to "every device".
        if (haveDevice)
            if (auto bad = CheckDeviceId(device)) {
                err = "--device: " + *bad + "\n";
                return 2;
            }
        int64_t id = store.QueueMessage(device, words[2], NowMs());
        out += "message " + std::to_string(id) + " queued for " +
               (haveDevice ? "one device" : "every device") + "\n";
        return 0;
    }
    if (words.size() == 1 && words[0] == "events" && !haveEnv && !haveDevice) {
        for (const EventCount& c : store.EventCounts())
            out += Day(c.day) + "\t" + c.source + "\t" + c.name + "\t" + std::to_string(c.count) + "\n";
        return 0;
    }
    err = kUsage;
    return 2;
}

void RegisterOperatorPage(Routes& routes, Context& ctx) {
    // The handler keeps its own shared pointer to the settings but holds ctx by reference, so the
    // context must outlive the routes.
    auto settings = ctx.options.services;
    routes.Get(
        "/operator", "/operator", [&ctx, settings](const httplib::Request& req, httplib::Response& res) {
            std::string token = req.get_param_value("token");
            const std::string auth = req.get_header_value("Authorization");
            // A bearer header takes precedence over the token parameter; 7 is the length of
            // "Bearer " with its space.
            if (auth.rfind("Bearer ", 0) == 0) token = auth.substr(7);
            // Without settings there is no token to compare with, so the page refuses everyone.
            // The null test must come first because the comparison dereferences settings.
            if (!settings || !SameSecret(token, settings->operatorToken)) {
                Refuse(res, 401, "Wrong operator token");
                return;
            }
            // Loaded once, so the whole page is drawn from one store.
            Store* store = ctx.store.load();
            if (!store) {
                Refuse(res, 503, "The server is starting, try again shortly");
                return;
            }
            std::string page =
                "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Tessaloom "
                "operator</title>"
                "<style>body{font-family:sans-serif;margin:24px}table{border-collapse:collapse;margin-bottom:"
                "24px}"
                "td,th{border:1px solid #ccc;padding:3px "
                "8px;text-align:left}.d{color:#888}</style></head><body>"
                "<h1>Tessaloom operator</h1><h2>Remote values</h2><table><tr><th>environment</th><th>key</th>"
                "<th>value</th></tr>";
            // Environment and key come from fixed lists and go in as they are, while stored text
            // passes through MarkupEscape.
            for (const ConfigRow& r : ConfigRows(*store, {"RELEASED", "DEV"}))
                page += "<tr" + std::string(r.set ? "" : " class=\"d\"") + "><td>" + r.env + "</td><td>" +
                        r.key + "</td><td>" + MarkupEscape(r.json) + (r.set ? "" : " (default)") +
                        "</td></tr>";
            page +=
                "</table><h2>Events</h2><table><tr><th>day</th><th>source</th><th>name</th><th>count</th></"
                "tr>";
            for (const EventCount& c : store->EventCounts())
                page += "<tr><td>" + Day(c.day) + "</td><td>" + MarkupEscape(c.source) + "</td><td>" +
                        MarkupEscape(c.name) + "</td><td>" + std::to_string(c.count) + "</td></tr>";
            page += "</table><h2>Messages</h2><table><tr><th>id</th><th>to</th><th>text</th></tr>";
            // At most 50 messages. Device ids are shown through ctx.hash, so the page does not
            // reveal them.
            for (const ServiceMessage& m : store->RecentMessages(50))
                page +=
                    "<tr><td>" + std::to_string(m.id) + "</td><td>" +
                    (m.deviceId.empty() ? std::string("every device") : "device " + ctx.hash(m.deviceId)) +
                    "</td><td>" + MarkupEscape(m.text) + "</td></tr>";
            page += "</table><p>Devices announced: " + std::to_string(store->DeviceCount()) +
                    "</p></body></html>";
            res.set_header("Cache-Control", "no-store");
            res.set_content(page, "text/html; charset=utf-8");
        });
}

}  // namespace tsrv::http
