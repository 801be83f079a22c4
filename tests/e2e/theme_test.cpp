// The themes through the real program: the pause popup's theme switch recolours every themed
// element of the screen (none keeps the other theme's look), the choice is stored inverted and
// comes back after a restart, and a start in the light theme shows it from the loading screen on.
#include "PlayHarness.h"

namespace e2e {
namespace {

const std::string kSetup = "pref IsShowHelpNew int 1\n";
const std::string kReady = "wait 4.5\n";

std::vector<std::string> Stale(const Json& d) {
    return d["theme"].value("stale", std::vector<std::string>{});
}

TEST_F(Play, ThemeSwitchRecoloursEverythingAndItsStoredChoiceSurvivesARestart) {
    RunResult r = Tessaloom(kSetup + kReady +
                            "place 0 3 3\nwait 1\n"
                            "dump dark.json\n"
                            "tap PauseButton\nwait 0.5\n"
                            "tap ThemeSwitch\nwait 0.2\n"
                            "dump light.json\n"
                            "tap PauseContinue\nwait 0.5\n"
                            "dump played.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json dark = Dump("dark");
    EXPECT_TRUE(dark["theme"].value("isDarkThemeEnabled", false)) << "a fresh store is dark";
    EXPECT_EQ(dark["theme"].value("theme", ""), "UI Theme-1");
    EXPECT_GT(dark["theme"].value("tagged", 0), 100) << "the screens' texts, cards, cells and digits";
    EXPECT_TRUE(Stale(dark).empty()) << Stale(dark).front();

    Json light = Dump("light");
    EXPECT_FALSE(light["theme"].value("isDarkThemeEnabled", true));
    EXPECT_EQ(light["theme"].value("theme", ""), "UI Theme-2");
    EXPECT_EQ(Pref(light, "isDarkThemeEnabled"), 1) << "stored inverted: 1 is the light theme";
    // Every themed element of the game screen and the open popup took the light look.
    EXPECT_TRUE(Stale(light).empty()) << Stale(light).size() << " left, e.g. " << Stale(light).front();
    EXPECT_TRUE(Stale(Dump("played")).empty());

    // A restart on the same store starts light, down to the cells the new game lays out.
    r = Tessaloom(kReady +
                  "dump restarted.json\n"
                  "tap PauseButton\nwait 0.5\n"
                  "tap ThemeSwitch\nwait 0.2\n"
                  "dump back.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json restarted = Dump("restarted");
    EXPECT_FALSE(restarted["theme"].value("isDarkThemeEnabled", true));
    EXPECT_TRUE(Stale(restarted).empty()) << Stale(restarted).front();
    Json back = Dump("back");
    EXPECT_TRUE(back["theme"].value("isDarkThemeEnabled", false));
    EXPECT_EQ(Pref(back, "isDarkThemeEnabled"), 0);
    EXPECT_TRUE(Stale(back).empty()) << Stale(back).front();
}

TEST_F(Play, ThemeSwitchOverTheEndCardRecoloursItAndTheStillBoardBehind) {
    // The end-game card's script (a full board that fails at once), switched by the script
    // command where no theme button is at hand, then back.
    std::ifstream in(fs::path(TL_TEST_RESOURCES).parent_path() / "tests/e2e/scripts/end-game-card.txt");
    std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    script = script.substr(0, script.find("screenshot"));
    RunResult r = Tessaloom(
        script + "theme light\nwait 0.2\ndump light.json\ntheme toggle\nwait 0.2\ndump dark.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json light = Dump("light");
    EXPECT_TRUE(Popup(light, "PopupEndGame"));
    EXPECT_EQ(light["layout"].value("shows", ""), "backdrop");
    EXPECT_TRUE(Stale(light).empty()) << Stale(light).size() << " left, e.g. " << Stale(light).front();
    Json dark = Dump("dark");
    EXPECT_TRUE(dark["theme"].value("isDarkThemeEnabled", false));
    EXPECT_TRUE(Stale(dark).empty()) << Stale(dark).front();
}

}  // namespace
}  // namespace e2e
