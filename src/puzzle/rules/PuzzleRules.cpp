/*
 * Computes cell positions, points and the list of shape IDs to deal from plain numbers. Points are
 * added and multiplied in 64 bits and then clamped, so a large total stops at the limit. A bag is
 * built by Weighted, mixed by Shuffle and then overlaid by RestoreSaved; shuffling after the
 * overlay would scatter the saved slots. Random numbers come from a function the caller passes in.
 */
#include "puzzle/rules/PuzzleRules.h"

#include <utility>

BoardLayout BoardLayout::Compute(int rows, int columns, int blockWidth, int blockHeight, int blockSpace,
                                 float blockSize) {
    BoardLayout l;
    l.blockWidth = static_cast<int>(blockSize * blockWidth);
    l.blockHeight = static_cast<int>(blockSize * blockHeight);
    l.blockSpace = blockSpace;
    // Uses the truncated cell size, so the start agrees with CellPosition. Eight columns of 56
    // with a space of 5 give -(7 * 61) / 2 = -213, and the last column lands on 214.
    l.startPosx = -((columns - 1) * (l.blockWidth + blockSpace)) / 2;
    l.startPosy = ((rows - 1) * (l.blockHeight + blockSpace)) / 2;
    return l;
}

namespace PuzzleRules {

int LineBonus(int lines) {
    switch (lines) {
        case 0:
            return 0;
        case 1:
            return 100;
        case 2:
            return 300;
        case 3:
            return 600;
        case 4:
            return 1000;
        default:
            // Five lines give 1500; a negative count is clamped to 0.
            return ClampPoints(static_cast<long long>(lines) * 300);
    }
}

int AddPoints(int a, int b) {
    return ClampPoints(static_cast<long long>(a) + b);
}

int PlacementPoints(int placedBlocks, int lines) {
    return AddPoints(ClampPoints(static_cast<long long>(placedBlocks) * kPointsPerBlock), LineBonus(lines));
}

std::array<int, 10> CountUpValues(int last, int current) {
    std::array<int, 10> out{};
    // In 64 bits: the distance between two ints may not fit one.
    long long step = (static_cast<long long>(current) - last) / 10;  // truncates toward zero
    // Steps are whole numbers, so the remainder is left to the last entry: 0 to 25 has step 2 and
    // shows 2, 4 ... 18, then exactly 25.
    for (int i = 0; i < 9; ++i)
        out[i] = static_cast<int>(last + step * (i + 1));
    out[9] = current;
    return out;
}

}  // namespace PuzzleRules

namespace ShapeBag {

// Weight 2 with a poolCount of 3 adds six copies; a weight of zero or less adds none.
std::vector<int> Weighted(const std::vector<Entry>& entries, int poolCount) {
    std::vector<int> bag;
    for (const Entry& e : entries)
        for (int i = 0; i < e.weight * poolCount; ++i)
            bag.push_back(e.id);
    return bag;
}

void Shuffle(std::vector<int>& bag, const std::function<int(int)>& randomInt) {
    int n = static_cast<int>(bag.size());
    while (n > 1) {
        // Drawn before n shrinks, so k may equal the last index and an entry can stay where it is.
        // With four entries, k is 0 to 3 and swaps with index 3, then 0 to 2 with index 2.
        int k = randomInt(n);
        --n;
        std::swap(bag[k], bag[n]);
    }
}

void RestoreSaved(std::vector<int>& bag, const std::vector<int>& savedSlots) {
    for (size_t i = 0; i < savedSlots.size(); ++i) {
        // Entries are replaced, not inserted, so the bag grows only when there are more saved
        // slots than entries.
        if (i < bag.size())
            bag[i] = savedSlots[i];
        else
            bag.push_back(savedSlots[i]);
    }
}

std::optional<std::vector<int>> DebugBag(int selector, const std::function<int(int)>& randomInt) {
    switch (selector) {
        case 1:
            return std::vector<int>{18, 7, 14, 11, 4, 5, 8, 10, 13};
        case 2:
            return std::vector<int>{18, 8, 12, 8, 1, 6, 3, 7, 1, 16};
        case 3:
            return std::vector<int>{4, 18, 0, 3, 2, 7, 2, 17};
        case 4:
            return std::vector<int>{6, 3, 7, 14, 13, 7, 2, 2, 1, 18};
        case 5:
            return std::vector<int>{11, 17, 7, 17, 6,  1, 18, 13, 15, 7, 8,
                                    13, 10, 8, 16, 17, 7, 2,  3,  12, 12};
        case 6:
            return std::vector<int>{18, 2, 7, 17, 7, 9, 9, 6, 18, 0};
        case 7: {
            // Drawn once, the first time it is needed, and kept for the whole run.
            static std::vector<int> drawn;
            // The static outlives the call, so later calls get the same 100 IDs and their
            // randomInt is not used.
            if (drawn.empty()) {
                drawn.reserve(100);
                for (int i = 0; i < 100; ++i)
                    drawn.push_back(randomInt(19));
            }
            return drawn;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace ShapeBag
