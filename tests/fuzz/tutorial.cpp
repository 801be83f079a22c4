// Fuzz target: the tutorial's data file (resources/data/tutorial.json), parsed and then
// checked against the shipped shapes on the 8 x 8 board, as the data check does. Besides not
// crashing: a file that does not parse says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "puzzle/tray/ShapeTable.h"
#include "puzzle/tutorial/TutorialSteps.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Debug::SetEchoToStderr(false);
    if (ShapeTable::Default().empty()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto steps = TutorialSteps::Parse(text, &why);
    if (!steps) {
        if (why.empty()) std::abort();
        return 0;
    }
    TutorialSteps::Check(*steps, ShapeTable::Default(), 8, 8);
    Debug::ClearHistory();
    return 0;
}
