// The shape set as data: every kind with its blocks, rotation link, weight and look.
// Read from resources/data/shapes.json by the scene; the rules only see IDs and offsets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"

struct BlockOffset {
    int row = 0;
    int column = 0;
    bool operator==(const BlockOffset&) const = default;
};

struct ShapeDef {
    int id = -1;
    std::string figure;               // kinds of one rotation chain share a figure (and its look)
    std::vector<BlockOffset> blocks;  // child order; the first is the anchor
    int next = -1;                    // the kind turned a quarter clockwise, -1 when it does not turn
    int weight = 1;                   // occurrences in one spawn bag
    tl::Color color;                  // block colour
    tl::Color clearColor;             // colour of the clear burst
    std::string mark;                 // inner mark of the block art
    std::string art;                  // block art, resources/art/<art>.svg
};

// Typed reading of one field of a data file's entry (the shape and tutorial tables share it).
// A missing optional field leaves *out as it is; a missing required one, a value of another
// kind or one outside [lo, hi] is false, with *error naming the field and what it must be.
namespace DataField {
bool Int(const nlohmann::json& entry, const char* name, int lo, int hi, bool required, int* out,
         std::string* error);
bool Text(const nlohmann::json& entry, const char* name, bool required, std::string* out, std::string* error);
bool Flag(const nlohmann::json& entry, const char* name, bool* out, std::string* error);
// The text's arrays and objects nest at most maxDepth deep (strings are skipped): a deeper file
// is refused before it is parsed, as a value that deep would exhaust the stack.
bool NestedWithin(std::string_view text, int maxDepth);
inline constexpr int kMaxDepth = 32;
}  // namespace DataField

class ShapeTable {
  public:
    // Bounds of the data: ids, block offsets (a shape lies within the 8 x 8 board) and the
    // weight, the occurrences of a shape in one bag (0: never dealt).
    static constexpr int kMaxId = 999;
    static constexpr int kMaxOffset = 7;
    static constexpr int kMaxWeight = 100;

    // Parses the JSON text; nullopt (and a reason in *error) when malformed or inconsistent.
    // The reason names the entry and the field: `shapes[3] (id 3): "weight" must be ...`.
    static std::optional<ShapeTable> Parse(std::string_view text, std::string* error = nullptr);
    // resources/data/shapes.json; an empty table (and a logged error) when missing or bad.
    static const ShapeTable& Default();

    const std::vector<ShapeDef>& shapes() const { return shapes_; }
    const ShapeDef* Find(int id) const;
    bool empty() const { return shapes_.empty(); }

  private:
    std::vector<ShapeDef> shapes_;
};
