// Frames drawn only where they changed, through a real game: at every checked moment the
// frame on screen must be the same state drawn whole, pixel for pixel.
#include <fstream>
#include <sstream>

#include "PlayHarness.h"

namespace e2e {
namespace {

// The stored board of the line-clear screenshot script (its lines before the game starts).
std::string LineClearBoard() {
    std::ifstream in(fs::path(TL_TEST_RESOURCES).parent_path() / "tests" / "e2e" / "scripts" /
                     "line-clear.txt");
    std::string board;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pref ", 0) == 0) board += line + "\n";
    return board;
}

// Loading, mid-drag, mid-clear, a popup opening, a new window shape: at each, a frame check.
std::string CheckedMoments(const std::string& board) {
    return board +
           // The loading screen's bar moving.
           "frames 20\nredrawcheck\nframes 40\nredrawcheck\nwait 4.5\nredrawcheck\n"
           // Mid-drag over the settled board, the shape growing as it lifts.
           "down 540 1430\nredrawcheck\nmove 540 1300\nredrawcheck\nmove 545 1000\nmove 550 800\n"
           "redrawcheck\nmove 300 700\nredrawcheck\nup 300 700\nframes 20\nredrawcheck\n"
           // Mid-clear: the row sweeps, bursts fly, the score counts up.
           "place 2 6 7\nredrawcheck\nframes 4\nredrawcheck\nframes 8\nredrawcheck\n"
           "frames 20\nredrawcheck\nframes 60\nredrawcheck\n"
           // A popup opening and open, then a new window shape.
           "tap PauseButton\nframes 3\nredrawcheck\nframes 30\nredrawcheck\n"
           "resize 700 600\nredrawcheck\nframes 10\nredrawcheck\nquit\n";
}

}  // namespace

TEST_F(Play, AFrameDrawnWhereItChangedIsTheWholeFrame) {
    const std::string board = LineClearBoard();
    ASSERT_FALSE(board.empty());
    RunResult r = Tessaloom(CheckedMoments(board));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// In a real window: the frame kept where it changed is the whole frame at every check, and a
// window drawn offscreen (Display's openWindowLater) also shows the same pixels as that frame.
TEST_F(Play, AWindowShowsTheFrameAsDrawn) {
    const std::string board = LineClearBoard();
    ASSERT_FALSE(board.empty());
    windowed = true;
    RunResult r = Tessaloom(CheckedMoments(board));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Display: first frame shown"), std::string::npos) << r.output;
}

}  // namespace e2e
