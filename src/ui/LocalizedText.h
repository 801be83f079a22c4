// LocalizedText and LocalizedImage keep a text or a picture in the current language: both
// refresh when enabled (at once, and again a hundredth of a real second later, so a popup
// opened while game time stands still is not left behind) and at every language change.
// RtlMirror puts an object on the other side of its parent while the language reads right to
// left, and turns a text's left alignment into right.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace tl {
class Image;
class Text;
}  // namespace tl

class LocalizedText : public tl::Component {
  public:
    // Configuration.
    std::string txtTag;
    bool isUpper = false;  // wins over isLower
    bool isLower = false;
    // Values for the text's "{0}", "{1}"... (a day's number, a count).
    std::vector<std::string> args;

    tl::Ref<tl::Text> thisText;

    // Sets the tag (and values) and shows its text now.
    void SetTag(std::string tag, std::vector<std::string> values = {});
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    tl::Routine RefreshSoon();
    int listener_ = 0;
};

class LocalizedImage : public tl::Component {
  public:
    std::string txtTag;
    tl::Ref<tl::Image> thisImage;

    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    tl::Routine RefreshSoon();
    int listener_ = 0;
};

class RtlMirror : public tl::Component {
  public:
    // Mirrors the object's x (its position as built) and a text's left or right alignment.
    void Apply();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    bool captured_ = false;
    float builtX_ = 0;
    bool mirrored_ = false;
    int listener_ = 0;
};

// "{0}" and the like replaced by values[0]...
std::string FormatLocalized(std::string text, const std::vector<std::string>& values);

// Gives a built text its tag (LocalizedText) and shows it now; returns the text for chaining.
tl::Text* Localize(tl::Text* text, std::string tag, std::vector<std::string> values = {});
// Mirrors an object (and a text's alignment) for right-to-left languages; returns it.
tl::GameObject* MirrorForRtl(tl::GameObject* go);
