/*
 * Prints the ad networks' state into text rows, entry i of AdNetworkStates::All() in row i. Show
 * fills the rows before the popup opens, so old text isn't seen, and Update polls again while it
 * is shown.
 */
#include "debug/PopupAdNetworks.h"

#include <cstdio>

#include "debug/PopupHack.h"
#include "flow/AudioManager.h"
#include "platform/core/Time.h"
#include "platform/ui/Text.h"
#include "services/AdNetworkState.h"

namespace Tessaloom::UI::Hack {

void PopupAdNetworks::Start() {
    // The ad layer starts with the scene: the screen opens then while the switch is on.
    if (PopupHack::IsShowMediation()) Show();
}

void PopupAdNetworks::Show() {
    Refresh();
    RunShow();
}

void PopupAdNetworks::Hide() {
    RunHide();
}

void PopupAdNetworks::OnClick_Close() {
    if (!IsShow()) return;
    AudioManager::Instance()->PlayButtonClickSound();
    Hide();
}

void PopupAdNetworks::Update() {
    if (!IsShow()) return;
    refresh_ -= tl::Time::unscaledDeltaTime;
    if (refresh_ <= 0) Refresh();
}

// Every call restarts the half-second wait, including the one from Show. States beyond the last
// row are not displayed, and rows beyond the last state are blanked.
void PopupAdNetworks::Refresh() {
    refresh_ = 0.5f;
    std::vector<AdNetworkState> states = AdNetworkStates::All();
    for (size_t i = 0; i < rows.size(); ++i) {
        tl::Text* row = rows[i].get();
        if (!row) continue;
        std::string text;
        if (i < states.size()) {
            const AdNetworkState& s = states[i];
            char buf[256];
            // snprintf cuts the text at 255 characters, so long names or fill text shorten the row
            // and cannot overrun the buffer.
            std::snprintf(buf, sizeof buf, "%s %s: %s%s\nasked %d, failed %d, retries %d, fill: %s",
                          s.network.c_str(), s.format.c_str(), s.loaded ? "loaded" : "not loaded",
                          s.showing ? " (showing)" : "", s.requests, s.failed, s.retries, s.fill.c_str());
            text = buf;
        }
        if (row->text() != text) row->SetText(text);
    }
}

}  // namespace Tessaloom::UI::Hack
