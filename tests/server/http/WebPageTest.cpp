// The public leaderboard page as a browser renders it (headless Chromium).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "../../support/RunProgram.h"
#include "../../support/TempDir.h"
#include "ServerProcess.h"

namespace {

// Submits scores to a real server over HTTP, has headless Chromium load the leaderboard page, and
// checks the names found in the resulting DOM. RenderedDom produces the DOM as text and NamesIn
// cuts one mode's names out of it, so the checks cover the server's answers and the page's script
// together. Where chromium is not on the path, the test is skipped rather than failed.
bool HaveChromium() {
    return testsupport::RunCommand("command -v chromium").exitCode == 0;
}

// The DOM after the page's script has run (a virtual-time budget lets its fetches finish).
std::string RenderedDom(const TempDir& tmp, const std::string& url) {
    // The profile lives in the temporary directory, apart from the user's own. Chromium will not
    // start its sandbox as root, hence the extra flag there. Its messages on stderr are dropped so
    // that the output holds only the DOM, and timeout ends a browser that hangs.
    std::string cmd =
        "timeout 60 chromium --headless --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync "
        "--virtual-time-budget=3000 --user-data-dir=" +
        (tmp / "profile").string() + (geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom '" + url +
        "' 2>/dev/null";
    return testsupport::RunCommand(cmd).output;
}

// The names listed in the section of one mode, in page order.
std::vector<std::string> NamesIn(const std::string& dom, const std::string& mode) {
    // The match includes the start of the paragraph that follows, so other elements with the same
    // data-mode attribute are passed over.
    size_t at = dom.find("data-mode=\"" + mode + "\"><p");
    if (at == std::string::npos) return {};
    // Cut at the closing tag, otherwise the names of later modes would be counted too.
    std::string section = dom.substr(at, dom.find("</section>", at) - at);
    std::vector<std::string> names;
    std::regex name(R"(<span class="name">([^<]*)</span>)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), name); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[1]);
    return names;
}

TEST(WebPage, ShowsEachModesTopAndSearchesByName) {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed (tools/setup.sh)";
    TempDir tmp;
    ServerProcess server(tmp / "data");
    ASSERT_NE(server.port(), 0) << server.Log();
    httplib::Client c("127.0.0.1", server.port());
    // A failed ASSERT returns from this lambda only, so the test itself carries on.
    auto submit = [&](const char* id, const char* name, int score, const char* mode) {
        nlohmann::json body = {{"Id", id}, {"Name", name}, {"Score", score}};
        auto r = c.Post((std::string("/api/leaderboard/submit?mode=") + mode).c_str(), body.dump(),
                        "application/json");
        ASSERT_TRUE(r && r->status == 200);
    };
    // Sent out of score order, so the expected Kai, Elbow, Bobby shows real ranking. The ids share
    // the prefix secret- so that one search of the DOM finds any of them.
    submit("secret-one", "Elbow", 900, "CLASSIC");
    submit("secret-two", "Kai", 1500, "CLASSIC");
    submit("secret-three", "Bobby", 400, "CLASSIC");
    submit("secret-four", "Tess", 77, "TIMED");
    std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    std::string dom = RenderedDom(tmp, base + "/");
    EXPECT_EQ(NamesIn(dom, "CLASSIC"), (std::vector<std::string>{"Kai", "Elbow", "Bobby"}))
        << dom.substr(0, 400);
    EXPECT_EQ(NamesIn(dom, "TIMED"), (std::vector<std::string>{"Tess"}));
    EXPECT_EQ(dom.find("secret-"), std::string::npos) << "device ids stay off the page";

    // Searched on the server through the address, and by the page's own script.
    EXPECT_EQ(NamesIn(RenderedDom(tmp, base + "/?q=bo"), "CLASSIC"),
              (std::vector<std::string>{"Elbow", "Bobby"}));
    // The part after # is not sent to the server, so this filtering can only come from the script.
    // As with bo finding Elbow and Bobby, case is ignored.
    std::string scripted = RenderedDom(tmp, base + "/#q=ka");
    EXPECT_EQ(NamesIn(scripted, "CLASSIC"), (std::vector<std::string>{"Kai"}));
    EXPECT_NE(scripted.find("1 matching"), std::string::npos);
}

}  // namespace
