/*
 * Measures texts for the dump and reports those larger than their box. Registration hands over the
 * function itself, so the figures are gathered when the field is produced.
 */
#include "ui/TextFitHooks.h"

#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/ui/Text.h"

namespace {

// Each parent's name is put in front, giving a path from the root such as "Canvas/Popup/Title".
// Siblings with equal names get equal paths.
std::string PathOf(tl::GameObject* go) {
    std::string path = go->name;
    for (tl::Transform* t = go->transform()->parent(); t; t = t->parent())
        path = t->gameObject()->name + "/" + path;
    return path;
}

nlohmann::json Texts() {
    nlohmann::json overflowing = nlohmann::json::array();
    nlohmann::json fonts = nlohmann::json::object();
    int checked = 0;
    // One layout unit a pixel: the sizes the screens are authored at.
    for (tl::Text* t : tl::FindObjectsOfType<tl::Text>(true)) {
        // Empty texts are left out of both counts, so the numbers per font add up to checked.
        if (t->text().empty()) continue;
        ++checked;
        fonts[t->font()] = fonts.value(t->font(), 0) + 1;
        tl::Text::Fit fit = t->FitAt(1.0f);
        if (!fit.overflows) continue;
        const tl::Rect r = t->transform()->rect();
        // The entry sets the space the text needs against the box it has, next to its authored and
        // fitted font sizes.
        overflowing.push_back({{"path", PathOf(t->gameObject())},
                               {"text", t->text()},
                               {"font", t->font()},
                               {"size", t->fontSize()},
                               {"fitted", fit.pixelSize},
                               {"needs", {fit.size.x, fit.size.y}},
                               {"box", {r.width, r.height}}});
    }
    return {{"checked", checked}, {"fonts", fonts}, {"overflowing", overflowing}};
}

}  // namespace

void RegisterTextFitHooks() {
    tl::script::Dump::RegisterField("texts", Texts);
}
