// The numbers of the puzzle, free of scene objects: cell layout, points, the count-up
// and the spawn bag. The components call these; the unit tests pin them down.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Math.h"

// Cell layout of a board, in layout units, centred on the container's origin.
struct BoardLayout {
    int blockWidth = 56;
    int blockHeight = 56;
    int blockSpace = 5;
    int startPosx = 0;
    int startPosy = 0;

    // Scales the cell size by blockSize (truncating) and centres rows x columns cells.
    static BoardLayout Compute(int rows, int columns, int blockWidth, int blockHeight, int blockSpace,
                               float blockSize);
    tl::Vector2 CellPosition(int row, int column) const {
        return {float(startPosx + column * (blockWidth + blockSpace)),
                float(startPosy - row * (blockHeight + blockSpace))};
    }
};

namespace PuzzleRules {

constexpr int kPointsPerBlock = 10;

// A press released within this time and distance of its slot is a tap (it may turn the shape).
constexpr float kTapTime = 0.3f;        // seconds
constexpr float kTapDistance = 100.0f;  // layout units
constexpr bool IsTap(float distance, float heldSeconds) {
    return distance <= kTapDistance && heldSeconds < kTapTime;
}

// Points never wrap: a sum is held within [0, INT_MAX], so a score at the limit stays there.
int AddPoints(int a, int b);
// A stored score read back into that range (a negative one is 0).
constexpr int ClampPoints(long long v) {
    return v < 0 ? 0 : v > 2147483647LL ? 2147483647 : static_cast<int>(v);
}

// Bonus for lines cleared by one placement: 100, 300, 600, 1000, then 300 per line.
int LineBonus(int lines);
// Points of one placement of `placedBlocks` blocks that completed `lines` lines.
int PlacementPoints(int placedBlocks, int lines);

// The ten values a count-up from last to current shows, one per frame (any two ints).
std::array<int, 10> CountUpValues(int last, int current);

}  // namespace PuzzleRules

// The spawn bag: shape IDs still to draw, front first.
namespace ShapeBag {

struct Entry {
    int id;
    int weight;
};

// Every entry's id weight x poolCount times, in list order.
std::vector<int> Weighted(const std::vector<Entry>& entries, int poolCount);
// Fisher-Yates from the back: k in [0, n), n -= 1, swap(k, n); randomInt(n) gives [0, n).
void Shuffle(std::vector<int>& bag, const std::function<int(int)>& randomInt);
// Writes the saved tray over the bag's front (one entry per slot; -1 keeps a slot empty).
void RestoreSaved(std::vector<int>& bag, const std::vector<int>& savedSlots);
// The fixed debug bag for selector 1..7; nullopt for every other value. Bag 7 is drawn
// once per run with randomInt (ids 0..18) and kept.
std::optional<std::vector<int>> DebugBag(int selector, const std::function<int(int)>& randomInt);

}  // namespace ShapeBag
