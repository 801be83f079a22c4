/*
 * Turns the shape file's JSON text into a checked table, all or nothing: the first problem ends
 * the parse with one reason. Parse tests the nesting depth, then reads the figures, then the
 * shapes, which take their look from the figure they name, and last checks the "next" links. The
 * DataField readers share one convention: false means a reason was reported, and an absent
 * optional field keeps the default already in its target. Default loads the file once and serves
 * an empty table when that fails.
 */
#include "puzzle/tray/ShapeTable.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace {

using nlohmann::json;

// The constant false lets a check report and leave in one expression; a null error pointer just
// drops the reason.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// A value as the file has it, cut short for a message.
std::string Shown(const json& v) {
    // At most 40 bytes come out: a dump of 50 is cut to its first 37 and three dots.
    std::string s = v.dump();
    return s.size() > 40 ? s.substr(0, 37) + "..." : s;
}

std::string Quoted(const char* name) {
    return "\"" + std::string(name) + "\"";
}

bool IsHexColour(const std::string& s) {
    // The lengths count the '#'. The lambda takes an unsigned char because isxdigit is undefined
    // for negative values, which a plain char can hold.
    return (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
           std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

struct Figure {
    tl::Color color, clearColor;
    std::string mark, art;
};

// One figure's look; every field is optional, a colour is "#RRGGBB" or "#RRGGBBAA".
bool ReadFigure(const json& fig, Figure* out, std::string* error) {
    if (!fig.is_object()) return Fail(error, "not an object, but " + Shown(fig));
    // White is preset because Text leaves an absent field alone; the colour check below then
    // passes for it.
    std::string color = "#FFFFFF", clear = "#FFFFFF";
    if (!DataField::Text(fig, "color", false, &color, error) ||
        !DataField::Text(fig, "clear", false, &clear, error) ||
        !DataField::Text(fig, "mark", false, &out->mark, error) ||
        !DataField::Text(fig, "art", false, &out->art, error))
        return false;
    for (auto [name, hex] : {std::pair{"color", &color}, std::pair{"clear", &clear}})
        if (!IsHexColour(*hex))
            return Fail(error, Quoted(name) + " must be a colour #RRGGBB or #RRGGBBAA, not \"" + *hex + "\"");
    out->color = tl::Color::FromHex(color.c_str(), tl::Color::white());
    out->clearColor = tl::Color::FromHex(clear.c_str(), tl::Color::white());
    return true;
}

// "blocks": a non-empty list of [row, column], each within the board.
bool ReadBlocks(const json& shape, std::vector<BlockOffset>* out, std::string* error) {
    auto blocks = shape.find("blocks");
    if (blocks == shape.end()) return Fail(error, "\"blocks\" is missing");
    if (!blocks->is_array() || blocks->empty())
        return Fail(error, "\"blocks\" must be a list of [row, column], not " + Shown(*blocks));
    const int hi = ShapeTable::kMaxOffset;
    for (size_t k = 0; k < blocks->size(); ++k) {
        const json& b = (*blocks)[k];
        int row = -1, column = -1;
        // The pair is wrapped in an object so that Int can check type and range. Any other value
        // becomes null, in which no field is found, so the required "row" fails. [2, 9] fails on
        // the column, as 9 is above 7; the inner reason is dropped for one that shows the whole
        // entry.
        json pair = b.is_array() && b.size() == 2 ? json{{"row", b[0]}, {"column", b[1]}} : json();
        std::string ignored;
        if (!DataField::Int(pair, "row", 0, hi, true, &row, &ignored) ||
            !DataField::Int(pair, "column", 0, hi, true, &column, &ignored))
            return Fail(error, "\"blocks\"[" + std::to_string(k) +
                                   "] must be [row, column], each from 0 to " + std::to_string(hi) +
                                   ", not " + Shown(b));
        out->push_back({row, column});
    }
    return true;
}

}  // namespace

namespace DataField {

bool Int(const json& entry, const char* name, int lo, int hi, bool required, int* out, std::string* error) {
    auto it = entry.find(name);
    if (it == entry.end()) return !required || Fail(error, Quoted(name) + " is missing");
    // Whole numbers are held as signed or unsigned 64 bits: compare before narrowing.
    bool fits = false;
    int64_t v = 0;
    // The unsigned test must come first, as is_number_integer is true for unsigned values too. A
    // value written 2.0 is a float, matches neither branch and is refused.
    if (it->is_number_unsigned()) {
        // With hi 7, 4294967297 is refused here; narrowed to 32 bits first it would turn into 1
        // and pass. A negative hi admits no unsigned value.
        uint64_t u = it->get<uint64_t>();
        fits = hi >= 0 && u <= static_cast<uint64_t>(hi);
        v = fits ? static_cast<int64_t>(u) : 0;
    } else if (it->is_number_integer()) {
        v = it->get<int64_t>();
        fits = true;
    }
    if (!fits || v < lo || v > hi)
        return Fail(error, Quoted(name) + " must be an integer from " + std::to_string(lo) + " to " +
                               std::to_string(hi) + ", not " + Shown(*it));
    *out = static_cast<int>(v);
    return true;
}

bool Text(const json& entry, const char* name, bool required, std::string* out, std::string* error) {
    auto it = entry.find(name);
    if (it == entry.end()) return !required || Fail(error, Quoted(name) + " is missing");
    if (!it->is_string()) return Fail(error, Quoted(name) + " must be a text, not " + Shown(*it));
    *out = it->get<std::string>();
    return true;
}

bool Flag(const json& entry, const char* name, bool* out, std::string* error) {
    auto it = entry.find(name);
    if (it == entry.end()) return true;
    if (!it->is_boolean()) return Fail(error, Quoted(name) + " must be true or false, not " + Shown(*it));
    *out = it->get<bool>();
    return true;
}

// One pass with a counter, so deep input costs no stack here. {"a":["]"]} reaches depth 2: the
// bracket in the string is not counted, and an escaped quote does not end a string. Unbalanced
// text can pass, and is left to the JSON parser.
bool NestedWithin(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

}  // namespace DataField

std::optional<ShapeTable> ShapeTable::Parse(std::string_view text, std::string* error) {
    if (!DataField::NestedWithin(text, DataField::kMaxDepth)) {
        Fail(error, "nested deeper than " + std::to_string(DataField::kMaxDepth) + " levels");
        return std::nullopt;
    }
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // tested next.
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(error, "not a JSON object");
        return std::nullopt;
    }
    auto figures = doc.find("figures");
    auto list = doc.find("shapes");
    if (figures == doc.end() || !figures->is_object()) {
        Fail(error, "\"figures\" must be an object of figures");
        return std::nullopt;
    }
    if (list == doc.end() || !list->is_array()) {
        Fail(error, "\"shapes\" must be a list of shapes");
        return std::nullopt;
    }
    std::map<std::string, Figure, std::less<>> looks;
    for (const auto& [name, fig] : figures->items()) {
        std::string why;
        if (!ReadFigure(fig, &looks[name], &why)) {
            Fail(error, "figures.\"" + name + "\": " + why);
            return std::nullopt;
        }
    }
    ShapeTable table;
    std::set<int> ids;
    for (size_t i = 0; i < list->size(); ++i) {
        const json& s = (*list)[i];
        std::string where = "shapes[" + std::to_string(i) + "]", why;
        // Reads `where` at the time of the call, so a message says "shapes[3]" until the id is
        // known and "shapes[3] (id 3)" afterwards.
        auto fail = [&](const std::string& what) {
            Fail(error, where + ": " + what);
            return std::nullopt;
        };
        if (!s.is_object()) return fail("not an object, but " + Shown(s));
        ShapeDef def;
        if (!DataField::Int(s, "id", 0, kMaxId, true, &def.id, &why)) return fail(why);
        where += " (id " + std::to_string(def.id) + ")";
        // insert returns false for an id already present; the same set later answers whether a
        // "next" id exists.
        if (!ids.insert(def.id).second) return fail("the id is used twice");
        // The chain stops at the first reader that fails, so `why` holds that field's reason and
        // no later one overwrites it.
        if (!DataField::Text(s, "figure", true, &def.figure, &why) ||
            !DataField::Int(s, "next", -1, kMaxId, false, &def.next, &why) ||
            !DataField::Int(s, "weight", 0, kMaxWeight, false, &def.weight, &why) ||
            !ReadBlocks(s, &def.blocks, &why))
            return fail(why);
        auto fig = looks.find(def.figure);
        if (fig == looks.end()) return fail("\"figure\" names no figure: \"" + def.figure + "\"");
        // The look is copied into the shape because the figures map ends with this call.
        def.color = fig->second.color;
        def.clearColor = fig->second.clearColor;
        def.mark = fig->second.mark;
        def.art = fig->second.art;
        table.shapes_.push_back(std::move(def));
    }
    // Every entry was kept, so the index in the list is the index in the table.
    for (size_t i = 0; i < table.shapes_.size(); ++i) {
        const ShapeDef& def = table.shapes_[i];
        // Links wait for the full id set: in a cycle such as 4 to 5 to 4, the first one points to
        // a shape further down the list. -1 means no link and is skipped.
        if (def.next >= 0 && !ids.count(def.next)) {
            Fail(error, "shapes[" + std::to_string(i) + "] (id " + std::to_string(def.id) +
                            "): \"next\" is the unknown id " + std::to_string(def.next));
            return std::nullopt;
        }
    }
    return table;
}

const ShapeTable& ShapeTable::Default() {
    // A static local is initialised once, so a failed load is kept as well: the empty table stays
    // for the rest of the run.
    static const ShapeTable table = [] {
        auto text = tl::Resources::LoadText("data/shapes.json");
        if (!text) {
            Debug::LogError("ShapeTable: data/shapes.json is missing");
            return ShapeTable{};
        }
        std::string why;
        auto parsed = Parse(*text, &why);
        if (!parsed) {
            Debug::LogError("ShapeTable: data/shapes.json: {0}", why);
            return ShapeTable{};
        }
        return std::move(*parsed);
    }();
    return table;
}

// A linear search; the pointer leads into the table and must not outlive it.
const ShapeDef* ShapeTable::Find(int id) const {
    for (const ShapeDef& s : shapes_)
        if (s.id == id) return &s;
    return nullptr;
}
