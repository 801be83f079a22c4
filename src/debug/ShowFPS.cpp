/*
 * Smooths the frame time, turns it into a rate and writes that with the lowest rate so far. The
 * second label has its own half-second timer and reads the engine's frame statistics.
 */
#include "debug/ShowFPS.h"

#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"

namespace Tessaloom::UI::Hack {

// Pads to four digits: 7 gives "0007", 60 gives "0060", and 1000 or more gets no zeros.
std::string ShowFPS::GetFPS(int n) {
    const char* format = n <= 9     ? FORMAT_FPS_1
                         : n <= 99  ? FORMAT_FPS_2
                         : n <= 999 ? FORMAT_FPS_3
                                    : FORMAT_FPS_4;
    return Debug::FormatIndexed(format, {std::to_string(n)});
}

std::string ShowFPS::Label(int fps, int lowest) {
    return Debug::FormatIndexed(FORMAT_TEXT_FPS, {GetFPS(fps), std::to_string(lowest)});
}

void ShowFPS::Update() {
    // Moves a tenth of the way to the newest frame time. Starting from 0, a first frame of 0.02 s
    // gives 0.002, about 500 fps, so the reading starts high and settles downwards.
    deltaTime += (tl::Time::deltaTime - deltaTime) * 0.1f;
    int fps = IntFPS();
    if (fps < minFps) minFps = fps;
    if (txtFPS) {
        std::string text = Label(fps, minFps);
        if (txtFPS->text() != text) txtFPS->SetText(text);
    }
    // The work time changes every frame; twice a second is enough to read it.
    workRefresh_ -= tl::Time::unscaledDeltaTime;
    if (!txtWork || workRefresh_ > 0) return;
    workRefresh_ = 0.5f;
    if (tl::Engine* e = tl::Engine::Current()) {
        const tl::FrameStats& s = e->frameStats();
        char buf[96];
        std::snprintf(buf, sizeof buf, "Work: %.2f ms - p99 %.2f ms", s.median(), s.p99());
        if (txtWork->text() != buf) txtWork->SetText(buf);
    }
}

}  // namespace Tessaloom::UI::Hack
