// ShowFPS: the frame counter of the debug panel: frames per second from the smoothed frame
// time, the lowest value seen, and the engine's own work time per frame.
#pragma once

#include <string>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Text;
}

namespace Tessaloom::UI::Hack {

class ShowFPS : public tl::Component {
  public:
    static constexpr const char* FORMAT_TEXT_FPS = "Fps: {0} - MinFps: {1}";
    static constexpr const char* FORMAT_FPS_1 = "000{0}";
    static constexpr const char* FORMAT_FPS_2 = "00{0}";
    static constexpr const char* FORMAT_FPS_3 = "0{0}";
    static constexpr const char* FORMAT_FPS_4 = "{0}";

    // Configuration.
    tl::Ref<tl::Text> txtFPS;
    tl::Ref<tl::Text> txtWork;  // the engine's work time per frame (median and p99)

    float deltaTime = 0;
    int minFps = 2147483647;

    float FPS() const { return deltaTime > 0 ? 1.0f / deltaTime : 0; }
    int IntFPS() const { return int(FPS()); }
    static std::string GetFPS(int n);
    // The counter's label for a frame rate and the lowest seen.
    static std::string Label(int fps, int minFps);

    void Update() override;

  private:
    float workRefresh_ = 0;
};

}  // namespace Tessaloom::UI::Hack
