// The progress snapshot's XML: layout per mode, the template checks, and reading it back.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "platform/core/Resources.h"
#include "puzzle/progress/GameProgressManager.h"

namespace {

// The smallest template Write accepts: a root with all nine elements it fills, left empty so that
// any content found later was put there by Write.
constexpr const char* kEmptyTemplate =
    "<Board><ModeName/><BlockData/><ShapeInfo/><Score/><TotalRescueDone/><TotalFreeRescueDone/>"
    "<PlacedBombs/><RemainingTime/><MovesCount/></Board>";

// An 8 x 8 board with a few filled cells and two bomb cells, a partly used tray.
GameProgressState Sample(GameMode mode) {
    // Bombs and remaining time are set whatever the mode is. Leaving them out is up to Write, and
    // that is what the tests by mode rely on.
    GameProgressState s;
    s.mode = mode;
    s.columns = 8;
    // Cells are stored row by row as row * 8 + column, with -1 for an empty one, so (1,0) is index
    // 8 and (7,7) is index 63, the last.
    s.cells.assign(64, -1);
    s.cells[0 * 8 + 1] = 14;
    s.cells[1 * 8 + 0] = 14;
    s.cells[7 * 8 + 7] = 9;
    s.tray = {-1, 9, 10};
    s.score = 130;
    s.totalRescueDone = 1;
    s.totalFreeRescueDone = 0;
    // Each bomb is row, column and counter, in the order in which the attributes are checked
    // below.
    s.bombs = {{2, 3, 7}, {5, 0, 1}};
    s.remainingTime = 42;
    s.movesCount = 3;
    return s;
}

// The node is only a handle into the document, so the caller owns doc and must keep it alive while
// using the result. The check is not fatal because gtest's ASSERT macros cannot be used in a
// function that returns a value.
pugi::xml_node Root(pugi::xml_document& doc, const std::string& xml) {
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    return doc.document_element();
}

// pugixml gives an empty text for a missing child too, so an empty result does not prove that the
// element exists.
std::string Text(pugi::xml_node root, const char* name) {
    return root.child(name).text().get();
}

}  // namespace

TEST(GameProgress, ClassicSnapshotLayoutOnTheShippedTemplate) {
    // The root must be set before LoadText, which looks the template up beneath it.
    tl::Resources::SetRoot(TL_TEST_RESOURCES);
    auto templateText = tl::Resources::LoadText(GameProgressManager::kBoardTemplate);
    ASSERT_TRUE(templateText);
    auto xml = GameProgressManager::Write(*templateText, Sample(GameMode::CLASSIC));
    ASSERT_TRUE(xml);
    // Printed with the library's default indentation: one tab per level.
    EXPECT_NE(xml->find("\n\t<ModeName>CLASSIC</ModeName>\n"), std::string::npos) << *xml;
    // Rows sit two levels deep, inside BlockData inside the root, hence two tabs.
    EXPECT_NE(xml->find("\n\t\t<Row>"), std::string::npos) << *xml;

    pugi::xml_document doc;
    pugi::xml_node root = Root(doc, *xml);
    // All children are collected with their names, not just those called Row, so a stray or
    // misnamed element would upset the count or the texts.
    std::vector<std::string> rows;
    for (pugi::xml_node r : root.child("BlockData").children())
        rows.push_back(std::string(r.name()) + ":" + r.text().get());
    ASSERT_EQ(rows.size(), 8u);
    // Index 1 of the cells becomes the second value of the first row, and index 8 the first value
    // of the second row.
    EXPECT_EQ(rows[0], "Row:-1,14,-1,-1,-1,-1,-1,-1");
    EXPECT_EQ(rows[1], "Row:14,-1,-1,-1,-1,-1,-1,-1");
    EXPECT_EQ(rows[7], "Row:-1,-1,-1,-1,-1,-1,-1,9");
    EXPECT_EQ(Text(root, "ShapeInfo"), "-1,9,10");
    EXPECT_EQ(Text(root, "Score"), "130");
    EXPECT_EQ(Text(root, "TotalRescueDone"), "1");
    EXPECT_EQ(Text(root, "TotalFreeRescueDone"), "0");
    EXPECT_EQ(Text(root, "MovesCount"), "3");
    // Classic has neither bombs nor a timer, whatever the board holds.
    EXPECT_FALSE(root.child("PlacedBombs").first_child());
    EXPECT_EQ(Text(root, "RemainingTime"), "");
}

// BLAST keeps bombs, TIMED keeps the clock, CHALLENGE keeps both, and CLASSIC and ADVANCE keep
// neither. Each mode is written and then read back, so both directions have to agree on these
// rules.
TEST(GameProgress, BombsAndTimerOnlyInTheirModes) {
    struct Case {
        GameMode mode;
        size_t bombs;
        const char* time;
    };
    // Naming Case in the first entry gives the braced list its element type; the others can then
    // stay bare.
    for (Case c : {Case{GameMode::CLASSIC, 0, ""},
                   {GameMode::TIMED, 0, "42"},
                   {GameMode::BLAST, 2, ""},
                   {GameMode::ADVANCE, 0, ""},
                   {GameMode::CHALLENGE, 2, "42"}}) {
        auto xml = GameProgressManager::Write(kEmptyTemplate, Sample(c.mode));
        ASSERT_TRUE(xml);
        pugi::xml_document doc;
        pugi::xml_node root = Root(doc, *xml);
        EXPECT_EQ(Text(root, "ModeName"), GameModeName(c.mode));
        size_t bombs = 0;
        for (pugi::xml_node b : root.child("PlacedBombs").children("Bomb")) {
            ++bombs;
            // Only the first bomb is checked in detail: {2, 3, 7} must come out as row 2, column 3
            // and counter 7. The total is compared after the loop.
            if (bombs == 1) {
                EXPECT_EQ(b.attribute("rowID").as_int(), 2);
                EXPECT_EQ(b.attribute("columnID").as_int(), 3);
                EXPECT_EQ(b.attribute("bombCounter").as_int(), 7);
                EXPECT_FALSE(b.first_child()) << "a bomb is an empty element";
            }
        }
        EXPECT_EQ(bombs, c.bombs) << GameModeName(c.mode);
        EXPECT_EQ(Text(root, "RemainingTime"), c.time) << GameModeName(c.mode);
        EXPECT_EQ(std::distance(root.child("BlockData").children("Row").begin(),
                                root.child("BlockData").children("Row").end()),
                  8);

        // Read back in the same mode: what went in comes out.
        auto back = GameProgressManager::Read(*xml, c.mode);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->currentMode, c.mode);
        ASSERT_EQ(back->blockGridInfo.size(), 8u);
        EXPECT_EQ(back->blockGridInfo[0], "-1,14,-1,-1,-1,-1,-1,-1");
        EXPECT_EQ(back->shapeInfo, "-1,9,10");
        EXPECT_EQ(back->score, 130);
        EXPECT_EQ(back->totalRescueDone, 1);
        EXPECT_EQ(back->movesCount, 3);
        EXPECT_EQ(back->placedBombInfo.size(), c.bombs);
        // *c.time is the first character of the expected text, so a mode that writes no time must
        // read back as 0 instead of the 42 in the sample.
        EXPECT_EQ(back->remainingTime, *c.time ? 42 : 0);
    }
}

// Write gives no result rather than a partial snapshot when the template does not parse or lacks
// an element. The root's name is not checked, so "Anything" works as well as "Board".
TEST(GameProgress, NoSnapshotFromABrokenTemplate) {
    GameProgressState s = Sample(GameMode::CLASSIC);
    EXPECT_FALSE(GameProgressManager::Write("", s));
    // The root is never closed, so this fails as XML before its missing elements could matter.
    EXPECT_FALSE(GameProgressManager::Write("<Board><ModeName/>", s));
    // Every element must be there; MovesCount is the last one written.
    EXPECT_FALSE(GameProgressManager::Write(
        "<Board><ModeName/><BlockData/><ShapeInfo/><Score/><TotalRescueDone/><TotalFreeRescueDone/>"
        "<PlacedBombs/><RemainingTime/></Board>",
        s));
    // Texts already in the template are replaced, rows are appended.
    auto xml = GameProgressManager::Write(
        "<Anything><ModeName>TIMED</ModeName><BlockData/><ShapeInfo>1,2,3</ShapeInfo><Score>9</Score>"
        "<TotalRescueDone/><TotalFreeRescueDone/><PlacedBombs/><RemainingTime/><MovesCount/></Anything>",
        s);
    ASSERT_TRUE(xml);
    pugi::xml_document doc;
    pugi::xml_node root = Root(doc, *xml);
    EXPECT_STREQ(root.name(), "Anything");
    EXPECT_EQ(Text(root, "ModeName"), "CLASSIC");
    EXPECT_EQ(Text(root, "ShapeInfo"), "-1,9,10");
    // The old 9 is gone: appending instead of replacing would have given a text containing both
    // numbers.
    EXPECT_EQ(Text(root, "Score"), "130");
}

// Only text that is not XML gives no result. Inside a readable document a bad or missing number
// becomes 0, and the remaining fields are still read.
TEST(GameProgress, ReadingForgivesWhatItCannotParse) {
    EXPECT_FALSE(GameProgressManager::Read("", GameMode::CLASSIC));
    EXPECT_FALSE(GameProgressManager::Read("<not closed", GameMode::CLASSIC));
    auto data = GameProgressManager::Read(
        "<B><ModeName>BLAST</ModeName><BlockData><Row>1,2</Row><Row/></BlockData><ShapeInfo/>"
        "<Score>12x</Score><TotalRescueDone>-</TotalRescueDone><MovesCount>5</MovesCount>"
        "<PlacedBombs><Bomb rowID=\"3\" bombCounter=\"zz\"/><Bomb/></PlacedBombs></B>",
        GameMode::BLAST);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->currentMode, GameMode::BLAST);
    // Row texts are kept as they stand, without splitting or counting the values. The empty row
    // keeps its place in the list, so later rows would not move up.
    EXPECT_EQ(data->blockGridInfo, (std::vector<std::string>{"1,2", ""}));
    // "12x" counts as unreadable as a whole, so the result is 0 and not the leading 12.
    EXPECT_EQ(data->score, 0);
    EXPECT_EQ(data->totalRescueDone, 0);
    EXPECT_EQ(data->totalFreeRescueDone, 0);  // missing
    EXPECT_EQ(data->movesCount, 5);
    // The first bomb has row 3, no column and an unreadable counter, giving {3, 0, 0}. The one
    // without attributes is not dropped but kept as {0, 0, 0}.
    EXPECT_EQ(data->placedBombInfo, (std::vector<PlacedBomb>{{3, 0, 0}, {0, 0, 0}}));
    // Bombs are read only when the current mode has them.
    auto classic = GameProgressManager::Read(
        "<B><PlacedBombs><Bomb rowID=\"3\" columnID=\"1\" bombCounter=\"2\"/></PlacedBombs></B>",
        GameMode::CLASSIC);
    // The document lacks most elements and is still accepted, unlike a template with gaps given to
    // Write.
    ASSERT_TRUE(classic);
    EXPECT_TRUE(classic->placedBombInfo.empty());
    EXPECT_EQ(classic->currentMode, GameMode::CLASSIC);  // no ModeName: the current mode
}
