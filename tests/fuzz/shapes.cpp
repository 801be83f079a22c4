// Fuzz target: the shape table's data file (resources/data/shapes.json), parsed and each
// shape then given to the fit check on the 8 x 8 board, as the spawner does with a dealt
// shape. Besides not crashing: a table that parses has unique ids that are not negative, at
// least one block per shape and every turn leading to a shape of the table; a file that does
// not parse says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "puzzle/rules/BoardRules.h"
#include "puzzle/tray/ShapeTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetEchoToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    std::optional<ShapeTable> table = ShapeTable::Parse(text, &why);
    if (!table) {
        if (why.empty()) std::abort();
        return 0;
    }
    std::set<int> ids;
    const BoardRules::Grid board(8, 8);
    for (const ShapeDef& s : table->shapes()) {
        if (s.id < 0 || !ids.insert(s.id).second || s.blocks.empty()) std::abort();
        if (table->Find(s.id) != &s || (s.next >= 0 && !table->Find(s.next))) std::abort();
        BoardRules::FitsAnywhere(board, s.blocks);
    }
    Debug::ClearHistory();
    return 0;
}
