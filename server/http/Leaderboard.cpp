// The game's leaderboard: submit a best score, fetch the top rows and the device's own rank.
// Every mode has its own board, chosen by ?mode= (CLASSIC when absent).
#include "Context.h"
#include "Validation.h"
#include "store/Store.h"

namespace tsrv::http {

namespace {

// The mode of a request, or a refusal already answered.
std::optional<size_t> ModeOf(const httplib::Request& req, httplib::Response& res, const std::string& device) {
    if (!req.has_param("mode")) return ModeIndex(kDefaultMode);
    auto mode = ModeIndex(req.get_param_value("mode"));
    if (!mode) Refuse(res, 400, "Unknown mode", device);
    return mode;
}

Store* StoreOrRefuse(Context& ctx, httplib::Response& res) {
    Store* store = ctx.store.load();
    if (!store) Refuse(res, 503, "The leaderboard is starting, try again shortly");
    return store;
}

// The token standing for another player's device in a fetched board. The game only compares it
// with its own identifier (to highlight its row), and as the identifier is a player's only
// credential, publishing those of the top players would let anyone rename them.
std::string OtherDevice(Context& ctx, const std::string& deviceId) {
    std::string token = "#";
    token += ctx.hash(deviceId);
    return token;
}

std::string EntryJson(const LeaderboardRow& row, const std::string& device) {
    return nlohmann::ordered_json{{"Name", row.name}, {"Score", row.score}, {"", device}}.dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Submit(Context& ctx, const httplib::Request& req, httplib::Response& res) {
    Store* store = StoreOrRefuse(ctx, res);
    if (!store) return;
    int64_t now = NowMs();
    if (!ctx.submitsByClient.Allow(ctx.ClientOf(req), now)) {
        Refuse(res, 429, "Too many submissions from this address, try again in a minute");
        return;
    }
    SubmissionParse parsed = ParseSubmission(req.body);
    std::string device;
    if (parsed.submission) device = ctx.hash(parsed.submission->deviceId);
    auto mode = ModeOf(req, res, device);
    if (!mode) return;
    if (!parsed.submission) {
        Refuse(res, 400, parsed.error, device);
        return;
    }
    const Submission& s = *parsed.submission;
    if (!ctx.submitsByDevice.Allow(s.deviceId, now)) {
        Refuse(res, 429, "Too many submissions from this device, try again in a minute", device);
        return;
    }
    store->SubmitScore(std::string(kModes[*mode]), s.deviceId, s.name, s.score, now);
    ctx.top.Written(*mode, s.deviceId, s.score);
    AnswerJson(res, 200, {{"isSuccess", true}, {"message", "Score saved"}});
}

void Fetch(Context& ctx, const httplib::Request& req, httplib::Response& res) {
    Store* store = StoreOrRefuse(ctx, res);
    if (!store) return;
    std::string deviceId = req.matches[1];
    if (auto e = CheckDeviceId(deviceId)) {
        Refuse(res, 400, *e);
        return;
    }
    auto mode = ModeOf(req, res, ctx.hash(deviceId));
    if (!mode) return;
    std::string modeName(kModes[*mode]);
    auto top = TopOf(ctx, *store, *mode);
    auto mine = store->Find(modeName, deviceId);

    // Without an entry the game shows its own name and best beside a "no rank" mark.
    nlohmann::ordered_json myRank =
        mine ? nlohmann::ordered_json{{"id_seq", mine->rank}, {"Name", mine->name}, {"Score", mine->score}}
             : nlohmann::ordered_json{{"id_seq", 0}};
    std::string body = R"({"isSuccess":true,"message":"","MyRank":)" +
                       myRank.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                       R"(,"data":[)";
    body.reserve(body.size() + 64 * top->rows.size());
    for (size_t i = 0; i < top->rows.size(); ++i) {
        if (i) body += ',';
        const LeaderboardRow& row = top->rows[i];
        body += row.deviceId == deviceId ? EntryJson(row, deviceId) : top->entryJson[i];
    }
    body += "]}";
    res.status = 200;
    res.set_content(body, "application/json; charset=utf-8");
}

}  // namespace

std::shared_ptr<const TopBoard> TopOf(Context& ctx, Store& store, size_t mode) {
    return ctx.top.Get(mode, [&] {
        TopBoard board;
        board.rows = store.Top(std::string(kModes[mode]), kTopCount);
        for (const auto& row : board.rows)
            board.entryJson.push_back(EntryJson(row, OtherDevice(ctx, row.deviceId)));
        return board;
    });
}

void RegisterLeaderboard(Routes& routes, Context& ctx) {
    routes.Post("/api/leaderboard/submit", "/api/leaderboard/submit",
                [&ctx](const httplib::Request& req, httplib::Response& res) { Submit(ctx, req, res); });
    routes.Get(R"(/api/leaderboard/rank/(.*))", "/api/leaderboard/rank/{id}",
               [&ctx](const httplib::Request& req, httplib::Response& res) { Fetch(ctx, req, res); });
}

}  // namespace tsrv::http
