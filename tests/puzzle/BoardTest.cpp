// The board through real components: cells from the pool, the grid, placement and preview.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/FreshStore.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/store/PlayerPrefs.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/GameBoardGenerator.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/progress/BlockData.h"
#include "puzzle/tray/ShapeInfo.h"

namespace {

// Fixture that assembles a board from real components without a scene. SetUp opens the store and
// registers the cell template, Build then makes the grid, and Shape and Fill set up the pieces and
// filled cells a test needs. Members are destroyed in reverse order of declaration, so the engine
// goes before the store.
class Board : public ::testing::Test {
  protected:
    FreshStore store;  // before the engine: objects write the store on their way out
    void SetUp() override {
        ASSERT_EQ(store.Open(), tl::PrefStore::OpenStatus::Opened);
        tl::PlayerPrefs::SetInt("IsShowHelpNew", 1);
        // The name must match the emptyBlockTemplate set in Build, which is how the generator gets
        // its cells. BlockData is added first so that Block can be pointed at it.
        tl::Resources::RegisterTemplate("Test/Cell", [](tl::Transform* parent) {
            tl::GameObject* go = tl::GameObject::Create("Cell", parent);
            auto* data = go->AddComponent<BlockData>();
            go->AddComponent<Block>()->blockData = data;
            return go;
        });
    }
    void TearDown() override { tl::PlayerPrefs::Close(); }

    // Size and template have to be set before GenerateBoard runs, and the grid it returns must
    // reach play before any GetBlockGrid call. Shape does not need the board, but Fill does.
    GamePlay* Build(int rows, int cols) {
        tl::GameObject* root = tl::GameObject::Create("GamePlay");
        board = root->AddComponent<GameBoardGenerator>();
        board->TotalRows = rows;
        board->TotalColumns = cols;
        board->emptyBlockTemplate = "Test/Cell";
        play = root->AddComponent<GamePlay>();
        play->boardGenerator = board;
        play->blockGrid = board->GenerateBoard();
        return play;
    }

    // The layout travels only in the child names, for example (1, 0) becomes "Block-1-0". The
    // children are created before ShapeInfo is added, so they already exist whenever it looks for
    // them.
    ShapeInfo* Shape(std::initializer_list<std::pair<int, int>> blocks) {
        tl::GameObject* go = tl::GameObject::Create("Shape");
        for (auto [r, c] : blocks)
            tl::GameObject::Create("Block-" + std::to_string(r) + "-" + std::to_string(c), go);
        return go->AddComponent<ShapeInfo>();
    }

    // The result of GetBlockGrid is used unchecked, so the position must be on the board: outside
    // it the lookup gives null.
    void Fill(int r, int c) { play->GetBlockGrid(r, c)->SetBlockImage(nullptr, 3, tl::Color::white()); }

    tl::Engine engine;
    GameBoardGenerator* board = nullptr;
    GamePlay* play = nullptr;
};

// The board is 3 by 5 rather than square so that swapping rows and columns shows. The index is row
// * 5 + column: (1,0) is 5 and (2,4) is 14.
TEST_F(Board, GridIsRowMajorAndBounded) {
    Build(3, 5);
    ASSERT_EQ(play->blockGrid.size(), 15u);
    EXPECT_EQ(play->blockGrid[5].get(), play->GetBlockGrid(1, 0));  // indexed by the column count
    EXPECT_EQ(play->GetBlockGrid(2, 4)->gameObject()->name, "Block-2-4");
    EXPECT_EQ(play->GetBlockGrid(2, 4)->blockData->IDData(), 14);
    // One step past each of the four sides. Without a column check (0,5) would give index 5, which
    // is the cell at (1,0).
    for (auto [r, c] : {std::pair{-1, 0}, {0, -1}, {0, 5}, {3, 0}})
        EXPECT_EQ(play->GetBlockGrid(r, c), nullptr) << r << "," << c;
    // Positions are measured from the middle of the grid with 61 units between cells: column 4 is
    // two steps right of column 2, giving 122, and row 0 is one step above row 1, giving 61.
    EXPECT_EQ(play->GetBlockGrid(0, 4)->transform()->anchoredPosition(), (tl::Vector2{122, 61}));
}

TEST_F(Board, CanPlaceShapeOffsetsFromTheAnchor) {
    Build(8, 8);
    ShapeInfo* line3 = Shape({{0, 0}, {0, 1}, {0, 2}});
    // From column 6 the three blocks need columns 6, 7 and 8, and the last column is 7. Starting
    // one column earlier fits exactly.
    EXPECT_TRUE(play->CanPlaceShape(play->GetBlockGrid(7, 6), line3).empty());  // third block off the board
    auto cells = play->CanPlaceShape(play->GetBlockGrid(7, 5), line3);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[2], play->GetBlockGrid(7, 7));
    // The anchor of this corner is (0,1): the cell under it takes that block.
    ShapeInfo* corner = Shape({{0, 1}, {1, 0}, {1, 1}});
    cells = play->CanPlaceShape(play->GetBlockGrid(0, 1), corner);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1], play->GetBlockGrid(1, 0));
    // With the anchor (0,1) on (0,0) everything shifts one column left, so block (1,0) would land
    // on column -1.
    EXPECT_TRUE(play->CanPlaceShape(play->GetBlockGrid(0, 0), corner).empty());
    Fill(7, 5);
    EXPECT_TRUE(play->CanPlaceShape(play->GetBlockGrid(7, 5), line3).empty());  // anchor on a filled cell
    play->GetBlockGrid(1, 1)->isHighlight = true;  // previewed cells count as empty
    EXPECT_EQ(play->CanPlaceShape(play->GetBlockGrid(0, 1), corner).size(), 3u);
}

TEST_F(Board, FitCheckScansTheWholeBoard) {
    Build(2, 2);
    ShapeInfo* square = Shape({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
    EXPECT_TRUE(play->CanExistingBlocksPlaced(square));
    // A 2 by 2 square on a 2 by 2 board has a single possible position, so one filled cell is
    // enough to rule it out.
    Fill(1, 1);
    EXPECT_FALSE(play->CanExistingBlocksPlaced(square));
    // For a list, one shape that fits is enough: the single block still has three free cells.
    EXPECT_TRUE(play->CanExistingBlocksPlaced({square, Shape({{0, 0}})}));
    // The type is spelled out because a bare {} could also mean a null ShapeInfo pointer. No
    // shapes gives false here.
    EXPECT_FALSE(play->CanExistingBlocksPlaced(std::vector<ShapeInfo*>{}));
}

TEST_F(Board, PreviewFindsTheLinesItWouldComplete) {
    Build(8, 8);
    // Row 3 gets columns 0 to 5 and column 7 gets every row but 3. The pair on (3,6) and (3,7)
    // therefore closes both lines at once, while column 6 stays open.
    for (int c = 0; c < 6; ++c)
        Fill(3, c);
    for (int r = 0; r < 8; ++r)
        if (r != 3) Fill(r, 7);
    ShapeInfo* line2 = Shape({{0, 0}, {0, 1}});
    play->preview.Show(*play, play->CanPlaceShape(play->GetBlockGrid(3, 6), line2), nullptr);
    EXPECT_EQ(play->preview.demoBreakingRows, std::vector<int>{3});
    EXPECT_EQ(play->preview.demoBreakingCols, std::vector<int>{7});
    EXPECT_TRUE(play->GetBlockGrid(3, 6)->isHighlight);
    // Stop has to undo the highlight and forget the lines. The cells were never filled, so nothing
    // else needs restoring.
    play->preview.Stop(*play);
    EXPECT_TRUE(play->preview.demoBreakingRows.empty());
    EXPECT_FALSE(play->GetBlockGrid(3, 6)->isHighlight);
    EXPECT_FALSE(play->GetBlockGrid(3, 6)->isFilled);
}

TEST_F(Board, ClearingACrossingCellOnce) {
    Build(8, 8);
    for (int i = 0; i < 8; ++i) {
        Fill(2, i);
        Fill(i, 4);
    }
    int sweeps = 0;
    Block* crossing = play->GetBlockGrid(2, 4);
    crossing->onCleared = [&sweeps](Block*) { ++sweeps; };
    play->BreakThisRow(2);
    // The column is broken before the engine has run, so the row's sweep is still pending when the
    // shared cell (2,4) is reached a second time.
    play->BreakThisColumn(4);
    engine.Run(60);  // the sweeps start after their delays
    EXPECT_EQ(sweeps, 1);
    EXPECT_FALSE(play->GetBlockGrid(2, 4)->isFilled);
    // 20 is the cell's index, 2 * 8 + 4. The defaults 0 and 1 differ from the expected -1 and 0,
    // so a key that was never written fails the test.
    EXPECT_EQ(tl::PlayerPrefs::GetInt("blockID20", 0), -1);
    EXPECT_EQ(tl::PlayerPrefs::GetInt("IsFilled20", 1), 0);
}

TEST(ShapeNames, BlocksComeFromThreePartNames) {
    // Starting at -1 shows that the parser really writes its results: the unreadable row "x" must
    // come back as 0, not keep an earlier value.
    int r = -1, c = -1;
    EXPECT_TRUE(ShapeInfo::ParseBlockName("Block-1-2", &r, &c));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 2);
    EXPECT_TRUE(ShapeInfo::ParseBlockName("Block-x-2", &r, &c));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(ShapeInfo::ParseBlockName("Shadow", &r, &c));
    EXPECT_FALSE(ShapeInfo::ParseBlockName("Block-1", &r, &c));
    EXPECT_FALSE(ShapeInfo::ParseBlockName("Block-1-2-3", &r, &c));
}

}  // namespace
