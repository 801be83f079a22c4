// A data file with a field of the wrong kind or a missing one stops the program at start, before
// the store or a window is opened: exit code 1 and a message naming the file, the entry and
// the field.
#include <functional>
#include <string>

#include "PlayHarness.h"

namespace e2e {
namespace {

// Reads the unmodified file from the test resources, so each case breaks a fresh copy. With
// exceptions turned off, a missing or malformed file comes back as a discarded value instead of
// throwing.
Json Shipped(const fs::path& file) {
    std::ifstream in(fs::path(TL_TEST_RESOURCES) / file);
    return Json::parse(in, nullptr, false);
}

using DataFiles = Play;

TEST_F(DataFiles, ABrokenFieldIsNamedAndStopsTheStart) {
    struct Case {
        const char* file;
        // Edits the parsed copy in place, before it is written out as the override.
        std::function<void(Json&)> breakIt;
        const char* message;
    };
    // Shapes are named by their zero-based index, but tutorial steps count from one: steps[1] is
    // reported as "step 2".
    const Case cases[] = {
        {"data/shapes.json", [](Json& j) { j["shapes"][3]["id"] = "3"; },
         R"(shapes[3]: "id" must be an integer from 0 to 999, not "3")"},
        {"data/shapes.json", [](Json& j) { j["shapes"][5].erase("blocks"); },
         R"(shapes[5] (id 5): "blocks" is missing)"},
        {"data/shapes.json",
         [](Json& j) {
             // The braces build the JSON array [0,"1"]: a valid row with a text column, so only
             // the second element is wrong.
             j["shapes"][5]["blocks"][1] = {0, "1"};
         },
         R"(shapes[5] (id 5): "blocks"[1] must be [row, column], each from 0 to 7, not [0,"1"])"},
        {"data/shapes.json", [](Json& j) { j["shapes"][9]["weight"] = "three"; },
         R"(shapes[9] (id 9): "weight" must be an integer from 0 to 100, not "three")"},
        {"data/shapes.json", [](Json& j) { j["shapes"][0].erase("figure"); },
         R"(shapes[0] (id 0): "figure" is missing)"},
        {"data/shapes.json", [](Json& j) { j["figures"]["line2"]["color"] = 7; },
         R"(figures."line2": "color" must be a text, not 7)"},
        {"data/tutorial.json", [](Json& j) { j["steps"][1]["shape"] = "four"; },
         R"(step 2: "shape" must be an integer from 0 to 999, not "four")"},
        {"data/tutorial.json", [](Json& j) { j["steps"][0]["pattern"][2].erase("shape"); },
         R"(step 1: "pattern"[2]: "shape" is missing)"},
        {"data/tutorial.json", [](Json& j) { j["steps"][3]["turn"] = "yes"; },
         R"(step 4: "turn" must be true or false, not "yes")"},
    };
    // Kept because the loop reassigns dir; without it each case's folder would nest inside the
    // previous one.
    const fs::path base = dir;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dir = base / std::to_string(n++);
        fs::create_directories(dir);
        Json data = Shipped(c.file);
        // Stops before breakIt, whose string-key lookups would throw on a discarded value.
        ASSERT_TRUE(data.is_object()) << c.file;
        c.breakIt(data);
        OverrideResource(c.file, data.dump(2));
        RunResult r = Tessaloom("quit\n");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        const std::string expected = (resources / c.file).string() + ": " + c.message;
        // A substring search, so other output may surround the message.
        EXPECT_NE(r.output.find(expected), std::string::npos) << "wanted: " << expected << "\ngot:\n"
                                                              << r.output;
        // The folder is new for this case, so an earlier case's store cannot be found here.
        EXPECT_FALSE(fs::exists(dir / "data" / "prefs.db")) << "the store was opened";
    }
}

}  // namespace
}  // namespace e2e
