/*
 * Keeps one look per shape ID in a list created on first use; a pointer from Find lasts only until
 * Register adds a look, which may move the list.
 */
#include "puzzle/tray/ShapeLooks.h"

namespace {
std::vector<ShapeLook>& Looks() {
    static std::vector<ShapeLook> looks;
    return looks;
}
}  // namespace

namespace ShapeLooks {

void Register(ShapeLook look) {
    for (ShapeLook& l : Looks()) {
        if (l.shapeID == look.shapeID) {
            l = std::move(look);
            return;
        }
    }
    Looks().push_back(std::move(look));
}

const ShapeLook* Find(int shapeID) {
    for (const ShapeLook& l : Looks())
        if (l.shapeID == shapeID) return &l;
    return nullptr;
}

}  // namespace ShapeLooks
