/*
 * Gives scripts a way to drive the flow's popups and network state, and gives the state dump a
 * view of what the popups show. One registration call installs small callbacks under string names,
 * and the work happens when a callback is called. The callbacks capture nothing: each one that
 * needs a popup looks it up afresh, so registering does not require the popups to exist and no
 * pointer outlives a scene reload. A command without its popup fails with a message, while a dump
 * field without its object reports null.
 */
#include "flow/FlowHooks.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "flow/PopupLoadScene.h"
#include "flow/PopupLoading.h"
#include "flow/PopupMessage.h"
#include "flow/PopupPause.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "ui/ButtonSwitch.h"
#include "ui/Popup.h"

namespace {

using Json = nlohmann::json;

// The class name without namespaces: the key of a popup in the dump.
std::string ClassName(const std::type_info& type) {
    // __cxa_demangle allocates its result with malloc, so the pointer is released with std::free
    // and not delete. A status other than 0 means no readable name, and the raw type name is used
    // instead.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string s = status == 0 && name ? name.get() : type.name();
    // The cut falls at the last "::", so "tl::ui::Popup" becomes "Popup"; a name without a
    // namespace stays whole.
    if (auto colon = s.rfind("::"); colon != std::string::npos) s = s.substr(colon + 2);
    return s;
}

// Needs a non-null switch; the pause field checks each reference before calling.
Json Switch(const ButtonSwitch* s) {
    return {{"isActive", s->isActive}, {"faceOn", s->ShowsActiveFace()}};
}

// The reachability a `network` word stands for; -1 for detection.
int Reachability(const std::string& word) {
    if (word == "offline") return static_cast<int>(tl::NetworkReachability::NotReachable);
    if (word == "online") return static_cast<int>(tl::NetworkReachability::ReachableViaLocalAreaNetwork);
    // Any word but the two above ends here, so "detect" needs no case of its own. Rejecting
    // unknown words is left to the check registered with the command.
    return -1;
}

}  // namespace

void RegisterFlowHooks() {
    using tl::script::ScriptCall;
    using tl::script::ScriptRunner;
    // The device's network from now on: what the no-connection notice asks.
    ScriptRunner::RegisterCommand("network", {"s",
                                              [](const ScriptCall& c) {
                                                  tl::Device::ForceReachability(Reachability(c.Str(0)));
                                                  return tl::script::CommandResult::Done();
                                              },
                                              [](const ScriptCall& c) -> std::string {
                                                  // An empty string accepts the word; any other result
                                                  // is the message that explains the refusal.
                                                  const std::string& w = c.Str(0);
                                                  return w == "offline" || w == "online" || w == "detect"
                                                             ? ""
                                                             : "network: offline, online or detect";
                                              }});
    // The message and the spinner as the screens that use them will open them.
    ScriptRunner::RegisterCommand("message",
                                  {"s*",
                                   [](const ScriptCall& c) {
                                       PopupMessage* pop = tl::FindObjectOfType<PopupMessage>(true);
                                       if (!pop)
                                           return tl::script::CommandResult::Fail("message: no PopupMessage");
                                       pop->Show(c.Str(0));
                                       return tl::script::CommandResult::Done();
                                   },
                                   nullptr});
    ScriptRunner::RegisterCommand(
        "spinner", {"s",
                    [](const ScriptCall& c) {
                        PopupLoading* pop = tl::FindObjectOfType<PopupLoading>(true);
                        if (!pop) return tl::script::CommandResult::Fail("spinner: no PopupLoading");
                        // Anything but "on" hides the spinner; the check below is what narrows the
                        // other words to "off".
                        if (c.Str(0) == "on")
                            pop->Show();
                        else
                            pop->Hide();
                        return tl::script::CommandResult::Done();
                    },
                    [](const ScriptCall& c) -> std::string {
                        return c.Str(0) == "on" || c.Str(0) == "off" ? "" : "spinner: on or off";
                    }});
    using tl::script::Dump::RegisterField;
    // Keys are class names, so two popups of the same class share one entry and the one visited
    // last decides its value. The loading screen gets a loop of its own because it derives from
    // tl::Component and not from Popup, which leaves it out of the first search.
    RegisterField("popups", [] {
        Json out = Json::object();
        for (Popup* p : tl::FindObjectsOfType<Popup>(true))
            out[ClassName(typeid(*p))] = p->IsShow();
        for (PopupLoadScene* p : tl::FindObjectsOfType<PopupLoadScene>(true))
            out["PopupLoadScene"] = p->IsShow();
        return out;
    });
    // The return type is spelled out because the lambda returns both nullptr and an object.
    RegisterField("pause", []() -> Json {
        PopupPause* pop = tl::FindObjectOfType<PopupPause>(true);
        if (!pop) return nullptr;
        Json out = Json::object();
        // A switch that is not set leaves its key out, whereas an unset badge keeps its key with
        // the value null. A reader can so tell "no badge" from a badge that is false because it is
        // hidden.
        if (ButtonSwitch* m = pop->btnMusic.get()) out["music"] = Switch(m);
        if (ButtonSwitch* s = pop->btnSound.get()) out["sound"] = Switch(s);
        tl::GameObject* badge = pop->newsBadge.get();
        out["badge"] = badge ? Json(badge->activeInHierarchy()) : Json();
        return out;
    });
}
