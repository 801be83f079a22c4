/*
 * Lays out the grid from a computed layout, takes its cells from the object pool and gives them
 * back when the game ends. Each cell's row-major index links its place in the returned grid, its
 * place on screen and its stored record. PutBackToPool also prepares the cells for the next board,
 * because a reused cell does not load its content again when it starts.
 */
#include "puzzle/board/GameBoardGenerator.h"

#include "platform/core/Log.h"
#include "platform/core/Singleton.h"
#include "puzzle/board/Block.h"
#include "puzzle/board/ObjectPool.h"
#include "puzzle/progress/BlockData.h"
#include "puzzle/progress/PuzzlePrefs.h"
#include "puzzle/rules/PuzzleRules.h"

GameBoardGenerator* GameBoardGenerator::Instance() {
    return tl::Singleton<GameBoardGenerator>::Instance();
}

std::vector<tl::Ref<Block>> GameBoardGenerator::GenerateBoard() {
    if (TotalRows <= 0 || TotalColumns <= 0) return {};
    BoardLayout layout =
        BoardLayout::Compute(TotalRows, TotalColumns, blockWidth, blockHeight, blockSpace, BlockSize);
    // Written back before the loop, because GenerateNewBlock sizes each cell from these fields.
    blockWidth = layout.blockWidth;
    blockHeight = layout.blockHeight;
    startPosx = layout.startPosx;
    startPosy = layout.startPosy;
    std::vector<tl::Ref<Block>> grid;
    grid.reserve(size_t(TotalRows) * TotalColumns);
    for (int r = 0; r < TotalRows; ++r) {
        for (int c = 0; c < TotalColumns; ++c) {
            Block* cell = GenerateNewBlock(r, c);
            if (!cell) {
                // The place stays empty, so every other cell keeps its row-major index.
                Debug::LogError("GameBoardGenerator: no cell for {0}-{1}", r, c);
                grid.emplace_back();
                continue;
            }
            cell->transform()->SetAnchoredPosition(layout.CellPosition(r, c));
            cell->rowID = r;
            cell->columnID = c;
            ++cellIndex;
            grid.emplace_back(cell);
        }
    }
    return grid;
}

Block* GameBoardGenerator::GenerateNewBlock(int rowIndex, int columnIndex) {
    tl::GameObject* go =
        ObjectPool::Spawn(emptyBlockTemplate, BoardContent ? BoardContent.get() : transform());
    if (!go) return nullptr;
    Block* cell = go->GetComponent<Block>();
    if (!cell) {
        Debug::LogError("GameBoardGenerator: template {0} has no Block", emptyBlockTemplate);
        return nullptr;
    }
    lstBlock.emplace_back(cell);
    tl::Transform* t = go->transform();
    t->SetSizeDelta({float(blockWidth), float(blockHeight)});
    t->SetLocalScale({1, 1, 1});
    // A reused cell joins the container in creation order, which keeps child order equal to
    // row-major order.
    t->SetAsLastSibling();
    go->name = "Block-" + std::to_string(rowIndex) + "-" + std::to_string(columnIndex);
    // The stored keys follow the row-major index, which is also the cell's place among the container's
    // children.
    if (cell->blockData) cell->blockData->SetIDData(rowIndex * TotalColumns + columnIndex);
    return cell;
}

void GameBoardGenerator::PutBackToPool() {
    // ResetBlock has to come before the load in the second pass: it clears the fill state and
    // starts a fade-out, and LoadDataBlock then restores both for cells whose record is filled.
    // Cells already destroyed are skipped.
    for (auto& ref : lstBlock) {
        if (Block* cell = ref.get()) {
            cell->ResetBlock();
            ObjectPool::Recycle(cell->gameObject(), emptyBlockTemplate);
        }
    }
    bool due = PuzzlePrefs::IsNewGameDue();
    for (auto& ref : lstBlock) {
        Block* cell = ref.get();
        if (!cell) continue;
        // For a new game the record is emptied first, so the load below finds nothing to show;
        // otherwise the cell takes its saved piece into the pool with it.
        if (due && cell->blockData) cell->blockData->ResetBlockData();
        cell->LoadDataBlock();
    }
    // GenerateNewBlock only appends, so without this the next board would be listed together with
    // the old one.
    lstBlock.clear();
}
