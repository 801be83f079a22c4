// The shape table's reading of each field: a value of the wrong kind, a missing one or one out
// of its bounds is refused with the entry and the field named, never thrown or narrowed.
#include <gtest/gtest.h>

#include <string>

#include "puzzle/tray/ShapeTable.h"
#include "puzzle/tutorial/TutorialSteps.h"

namespace {

// One figure and one shape; `shape` is the body of the shape entry.
std::string Table(const std::string& shape, const std::string& figure = R"({"color": "#FF4D6D"})") {
    // Entry 0 is valid and the text under test becomes entry 1, which is why the messages below
    // speak of shapes[1]. The body is passed without its braces, since they are added here.
    return R"({"figures": {"single": )" + figure + R"(}, "shapes": [)" +
           R"({"id": 0, "figure": "single", "blocks": [[0, 0]]}, {)" + shape + "}]}";
}

// A good table comes first, to prove that the frame built by Table parses and to show the
// defaults. Each later case then breaks one thing, so the message can be tied to that field.
TEST(DataFields, ShapeFieldsAreCheckedOneByOne) {
    const std::string good =
        R"("id": 1, "figure": "single", "blocks": [[0, 0], [0, 1]], "next": 0, "weight": 3)";
    std::string why;
    auto table = ShapeTable::Parse(Table(good), &why);
    ASSERT_TRUE(table) << why;
    EXPECT_EQ(table->Find(1)->weight, 3);
    EXPECT_EQ(table->Find(0)->weight, 1) << "an absent weight is one";
    EXPECT_EQ(table->Find(0)->next, -1) << "an absent next does not turn";

    struct Case {
        // Owned text, because Table returns a temporary string and a plain pointer into it would
        // dangle once the table is built.
        std::string text;
        const char* message;
    };
    // Large numbers must be checked before they are narrowed: 4294967297 is 2^32 + 1 and would
    // become 1 in 32 bits, a legal weight. The messages gain "(id 1)" once the id itself has been
    // accepted; until then only the position identifies the entry. A "next" of 7 is within bounds
    // and still refused, because no shape in the table has that id.
    const Case cases[] = {
        {Table(R"("id": -1, "figure": "single", "blocks": [[0, 0]])"),
         R"(shapes[1]: "id" must be an integer from 0 to 999, not -1)"},
        {Table(R"("id": 18446744073709551615, "figure": "single", "blocks": [[0, 0]])"),
         R"(shapes[1]: "id" must be an integer from 0 to 999, not 18446744073709551615)"},
        {Table(R"("id": 1.5, "figure": "single", "blocks": [[0, 0]])"),
         R"(shapes[1]: "id" must be an integer from 0 to 999, not 1.5)"},
        {Table(R"("figure": "single", "blocks": [[0, 0]])"), R"(shapes[1]: "id" is missing)"},
        {Table(R"("id": 0, "figure": "single", "blocks": [[0, 0]])"),
         R"(shapes[1] (id 0): the id is used twice)"},
        {Table(R"("id": 1, "figure": 3, "blocks": [[0, 0]])"),
         R"(shapes[1] (id 1): "figure" must be a text, not 3)"},
        {Table(R"("id": 1, "figure": "double", "blocks": [[0, 0]])"),
         R"(shapes[1] (id 1): "figure" names no figure: "double")"},
        {Table(R"("id": 1, "figure": "single", "blocks": [[0, 0]], "weight": 4294967297)"),
         R"(shapes[1] (id 1): "weight" must be an integer from 0 to 100, not 4294967297)"},
        {Table(R"("id": 1, "figure": "single", "blocks": [[0, 0]], "next": "0")"),
         R"(shapes[1] (id 1): "next" must be an integer from -1 to 999, not "0")"},
        {Table(R"("id": 1, "figure": "single", "blocks": [[0, 0]], "next": 7)"),
         R"(shapes[1] (id 1): "next" is the unknown id 7)"},
        {Table(R"("id": 1, "figure": "single", "blocks": {"row": 0})"),
         R"(shapes[1] (id 1): "blocks" must be a list of [row, column], not {"row":0})"},
        {Table(R"("id": 1, "figure": "single", "blocks": [[0, 8]])"),
         R"(shapes[1] (id 1): "blocks"[0] must be [row, column], each from 0 to 7, not [0,8])"},
        {Table(R"("id": 1, "figure": "single", "blocks": [[0, 0], [1]])"),
         R"(shapes[1] (id 1): "blocks"[1] must be [row, column], each from 0 to 7, not [1])"},
        {R"({"figures": {}, "shapes": [3]})", R"(shapes[0]: not an object, but 3)"},
        {Table(good, R"({"color": "red"})"),
         R"(figures."single": "color" must be a colour #RRGGBB or #RRGGBBAA, not "red")"},
        {Table(good, R"({"art": ["a"]})"), R"(figures."single": "art" must be a text, not ["a"])"},
        {R"({"figures": [], "shapes": []})", R"("figures" must be an object of figures)"},
        {R"({"figures": {}})", R"("shapes" must be a list of shapes)"},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that a message left by the previous one cannot be mistaken for
        // this one's.
        why.clear();
        EXPECT_FALSE(ShapeTable::Parse(c.text, &why)) << c.text;
        // The whole text is compared, so rewording a message or changing how the refused value is
        // printed means updating the table above.
        EXPECT_EQ(why, c.message) << c.text;
    }
}

// Steps are numbered from 1 in messages, while entries inside "pattern" are numbered from 0, as
// shapes are. There is no conversion between kinds: true is not a shape number and 1 is not a
// truth value.
TEST(DataFields, TutorialFieldsNameTheStep) {
    struct Case {
        const char* text;
        const char* message;
    };
    // 4294967296 is 2^32, which would turn into 0 in 32 bits and pass as a legal shape id. Plain
    // pointers are enough here because the texts are literals.
    const Case cases[] = {
        {R"({"steps": [{"target": [1, 2]}]})", R"(step 1: "shape" is missing)"},
        {R"({"steps": [{"shape": 4294967296, "target": [1, 2]}]})",
         R"(step 1: "shape" must be an integer from 0 to 999, not 4294967296)"},
        {R"({"steps": [{"shape": 1, "target": [1, 2], "pattern": [{"at": [0, 0], "shape": true}]}]})",
         R"(step 1: "pattern"[0]: "shape" must be an integer from 0 to 999, not true)"},
        {R"({"steps": [{"shape": 1, "target": [1, 2], "turn": 1}]})",
         R"(step 1: "turn" must be true or false, not 1)"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(TutorialSteps::Parse(c.text, &why)) << c.text;
        EXPECT_EQ(why, c.message) << c.text;
    }
}

}  // namespace

// A data file nested deeper than any real one is refused before parsing: printing or copying a
// value that deep would exhaust the stack.
TEST(DataFields, DeepNestingIsRefusedBeforeParsing) {
    // The brackets balance, so depth is the only thing wrong with this value.
    std::string deep = std::string(20000, '[') + std::string(20000, ']');
    std::string why;
    // The text has no "figures" either, yet the expected message is about nesting: the depth check
    // comes before any check of fields.
    EXPECT_FALSE(ShapeTable::Parse(R"({"shapes": [{"id": 0, "blocks": )" + deep + "}]}", &why));
    EXPECT_EQ(why, "nested deeper than 32 levels");
    // Both loaders must give the same message, so without clearing it the first result could hide
    // a second loader that wrote nothing.
    why.clear();
    EXPECT_FALSE(TutorialSteps::Parse(
        R"({"steps": [{"shape": 1, "target": [5, 3], "pattern": )" + deep + "}]}", &why));
    EXPECT_EQ(why, "nested deeper than 32 levels");
    // Brackets inside strings do not count.
    EXPECT_TRUE(DataField::NestedWithin(R"({"a": "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[\"[["})", 2));
    // Three open brackets exceed a limit of 2 although none is closed, so the check counts depth
    // in raw text and does not need valid JSON.
    EXPECT_FALSE(DataField::NestedWithin("[[[", 2));
}
