#include "puzzle/tray/ShapeTable.h"

#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace {

bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

std::optional<ShapeTable> ShapeTable::Parse(std::string_view text, std::string* error) {
    using nlohmann::json;
    json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(error, "not a JSON object");
        return std::nullopt;
    }
    const json& figures = doc["figures"];
    const json& list = doc["shapes"];
    if (!figures.is_object() || !list.is_array()) {
        Fail(error, "needs \"figures\" and \"shapes\"");
        return std::nullopt;
    }
    ShapeTable table;
    std::set<int> ids;
    for (const json& s : list) {
        ShapeDef def;
        def.id = s.value("id", -1);
        def.figure = s.value("figure", "");
        def.next = s.value("next", -1);
        def.weight = s.value("weight", 1);
        if (def.id < 0 || !ids.insert(def.id).second) {
            Fail(error, "shape id missing or repeated: " + std::to_string(def.id));
            return std::nullopt;
        }
        const json& blocks = s["blocks"];
        if (!blocks.is_array() || blocks.empty()) {
            Fail(error, "shape " + std::to_string(def.id) + " has no blocks");
            return std::nullopt;
        }
        for (const json& b : blocks) {
            if (!b.is_array() || b.size() != 2 || !b[0].is_number_integer() || !b[1].is_number_integer()) {
                Fail(error, "shape " + std::to_string(def.id) + ": a block is not [row, column]");
                return std::nullopt;
            }
            def.blocks.push_back({b[0].get<int>(), b[1].get<int>()});
        }
        auto fig = figures.find(def.figure);
        if (fig == figures.end() || !fig->is_object()) {
            Fail(error, "shape " + std::to_string(def.id) + ": unknown figure " + def.figure);
            return std::nullopt;
        }
        def.color = tl::Color::FromHex(fig->value("color", "#FFFFFF").c_str(), tl::Color::white());
        def.clearColor = tl::Color::FromHex(fig->value("clear", "#FFFFFF").c_str(), tl::Color::white());
        def.mark = fig->value("mark", "");
        def.art = fig->value("art", "");
        table.shapes_.push_back(std::move(def));
    }
    for (const ShapeDef& def : table.shapes_) {
        if (def.next >= 0 && !ids.count(def.next)) {
            Fail(error,
                 "shape " + std::to_string(def.id) + " turns into unknown " + std::to_string(def.next));
            return std::nullopt;
        }
    }
    return table;
}

const ShapeTable& ShapeTable::Default() {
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

const ShapeDef* ShapeTable::Find(int id) const {
    for (const ShapeDef& s : shapes_)
        if (s.id == id) return &s;
    return nullptr;
}
