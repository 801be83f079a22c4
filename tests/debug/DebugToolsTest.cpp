/*
 * Checks the text that the debug tools build from plain numbers: the frame counter's label and the
 * screenshot's file name.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "debug/CaptureScreen.h"
#include "debug/ShowFPS.h"

TEST(DebugTools, FrameCounterPadsToFourDigits) {
    using Tessaloom::UI::Hack::ShowFPS;
    EXPECT_EQ(ShowFPS::Label(60, 42), "Fps: 0060 - MinFps: 42");
    for (auto [n, text] : {std::pair{7, "0007"}, {9, "0009"}, {10, "0010"}, {999, "0999"}, {1000, "1000"}})
        EXPECT_EQ(ShowFPS::GetFPS(n), text);
}

TEST(DebugTools, ScreenshotNamesSortByTime) {
    using Tessaloom::UI::Hack::CaptureScreen;
    std::string a = CaptureScreen::FileName(2026, 2, 9, 23, 59, 59, 999);
    std::string b = CaptureScreen::FileName(2026, 12, 1, 0, 0, 0, 5);
    EXPECT_EQ(b, "FailGame_2026-12-01_00-00-00-005.png");
    // The padding makes text order follow time: "02" sorts before "12", but a bare "2" would sort
    // after it.
    EXPECT_LT(a, b);
    EXPECT_EQ(a.find(' '), std::string::npos);
}
