// LogConsole: the log drawn over the game for testers. It keeps the last lines of the log
// (warnings and errors coloured), shows the newest at the bottom and scrolls back by a drag.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/EventSystem.h"

namespace tl {
class Text;
}

namespace Tessaloom::UI::Hack {

class LogConsole : public tl::Component, public tl::IBeginDragHandler, public tl::IDragHandler {
  public:
    static constexpr size_t kMaxLines = 300;

    // Configuration: one label per shown row, top row first.
    std::vector<tl::Ref<tl::Text>> rows;
    float rowHeight = 40;  // screen pixels a drag moves for one row (set by the scene)

    // Lines kept, oldest first, and how many rows the view is scrolled back from the newest.
    const std::deque<Debug::LogLine>& lines() const { return lines_; }
    int scrollBack() const { return scrollBack_; }
    void ScrollBy(int rowsBack);
    static tl::Color ColorOf(Debug::Level level);

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;
    void OnBeginDrag(tl::PointerEventData& eventData) override;
    void OnDrag(tl::PointerEventData& eventData) override;

  private:
    void Take(const Debug::LogLine& line);
    void Redraw();
    // Log lines may come from any thread; they wait here for the main thread.
    struct Inbox {
        std::mutex mutex;
        std::vector<Debug::LogLine> pending;
    };
    std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
    std::deque<Debug::LogLine> lines_;
    int sink_ = -1;
    int scrollBack_ = 0;
    float dragRest_ = 0;
    bool dirty_ = true;
};

}  // namespace Tessaloom::UI::Hack
