// Builds the board at the start of every game: one pooled cell per grid position, laid
// out row-major and centred on the board container.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Object.h"

class Block;

class GameBoardGenerator : public tl::Component {
  public:
    static GameBoardGenerator* Instance();

    // Configuration.
    int TotalRows = 8;
    int TotalColumns = 8;
    int blockSpace = 5;
    int blockWidth = 56;
    int blockHeight = 56;
    float BlockSize = 1;
    tl::Ref<tl::Transform> BoardContent;
    std::string emptyBlockTemplate = "TLM/Cell";  // registered template the pool copies

    int startPosx = 0;
    int startPosy = 0;
    int cellIndex = 0;
    std::vector<tl::Ref<Block>> lstBlock;

    // The cells, row-major (an empty Ref where no cell could be made).
    std::vector<tl::Ref<Block>> GenerateBoard();
    Block* GenerateNewBlock(int rowIndex, int columnIndex);
    void PutBackToPool();
};
