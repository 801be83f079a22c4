/*
 * Shows the log in a fixed set of text rows, with scrolling by drag. Log lines first land in a
 * mutex-guarded inbox, and Update moves them to lines_, the bounded list that the rows draw from.
 * Changes to the lines or the scroll position only set dirty_, so the rows are redrawn at most
 * once per Update.
 */
#include "debug/LogConsole.h"

#include <algorithm>

#include "platform/ui/Text.h"

namespace Tessaloom::UI::Hack {

tl::Color LogConsole::ColorOf(Debug::Level level) {
    switch (level) {
        case Debug::Level::Warning:
            return tl::Color::FromRGBA8(255, 214, 102);
        case Debug::Level::Error:
            return tl::Color::FromRGBA8(255, 110, 130);
        case Debug::Level::Info:
            break;
    }
    return tl::Color::FromRGBA8(222, 226, 255);
}

void LogConsole::Awake() {
    // What was logged before the console existed, then every new line.
    for (const Debug::LogLine& line : Debug::History())
        Take(line);
    // The sink holds the inbox weakly and never touches the console itself, so a line logged after
    // the inbox is gone is dropped.
    std::weak_ptr<Inbox> weak = inbox_;
    sink_ = Debug::AddSink([weak](const Debug::LogLine& line) {
        if (auto inbox = weak.lock()) {
            std::lock_guard lock(inbox->mutex);
            inbox->pending.push_back(line);
            // A hidden console reads nothing: keep only what it could show.
            if (inbox->pending.size() > 2 * kMaxLines)
                inbox->pending.erase(inbox->pending.begin(), inbox->pending.begin() + kMaxLines);
        }
    });
}

void LogConsole::OnDestroy() {
    if (sink_ >= 0) Debug::RemoveSink(sink_);
    // The value -1 means no sink is registered, so a second call removes nothing.
    sink_ = -1;
}

void LogConsole::OnEnable() {
    // Each time the console is enabled it starts at the newest lines.
    scrollBack_ = 0;
    dirty_ = true;
}

void LogConsole::Take(const Debug::LogLine& line) {
    lines_.push_back(line);
    if (lines_.size() > kMaxLines) lines_.pop_front();
    // A view scrolled back stays on the lines it shows.
    if (scrollBack_ > 0) scrollBack_ = std::min(scrollBack_ + 1, int(lines_.size()) - int(rows.size()));
    dirty_ = true;
}

void LogConsole::ScrollBy(int rowsBack) {
    // The furthest scroll puts the oldest line on the top row. With fewer lines than rows it is 0
    // and nothing scrolls.
    int most = std::max(0, int(lines_.size()) - int(rows.size()));
    int next = std::clamp(scrollBack_ + rowsBack, 0, most);
    if (next != scrollBack_) {
        scrollBack_ = next;
        dirty_ = true;
    }
}

void LogConsole::OnBeginDrag(tl::PointerEventData&) {
    dragRest_ = 0;
}

void LogConsole::OnDrag(tl::PointerEventData& eventData) {
    // Dragging down brings older lines into view.
    dragRest_ -= eventData.delta.y;
    // Whole rows scroll and the remainder waits for the next drag event, so slow drags add up.
    // With rows 20 high, a rest of 50 moves two rows and leaves 10.
    int whole = rowHeight > 0 ? int(dragRest_ / rowHeight) : 0;
    if (whole != 0) {
        dragRest_ -= float(whole) * rowHeight;
        ScrollBy(-whole);
    }
}

void LogConsole::Update() {
    std::vector<Debug::LogLine> pending;
    {
        // The lock covers only the swap, so code that logs does not wait while the lines are taken
        // in and drawn.
        std::lock_guard lock(inbox_->mutex);
        pending.swap(inbox_->pending);
    }
    for (const Debug::LogLine& line : pending)
        Take(line);
    if (dirty_) Redraw();
}

void LogConsole::Redraw() {
    dirty_ = false;
    int n = int(rows.size());
    int last = int(lines_.size()) - 1 - scrollBack_;  // the line on the bottom row
    for (int i = 0; i < n; ++i) {
        tl::Text* row = rows[size_t(i)].get();
        if (!row) continue;
        int index = last - (n - 1 - i);
        if (index < 0 || index >= int(lines_.size())) {
            if (!row->text().empty()) row->SetText("");
            continue;
        }
        const Debug::LogLine& line = lines_[size_t(index)];
        if (row->text() != line.text) row->SetText(line.text);
        row->SetColor(ColorOf(line.level));
    }
}

}  // namespace Tessaloom::UI::Hack
