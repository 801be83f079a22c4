/*
 * Writes the translation for a tag into a text or image and flips objects for right-to-left
 * reading. A text refresh lets LocalizationExtention put the tag's string on the Text, reads it
 * back, fills in the values and then changes case. The components listen to OnLanguageChangedEvent
 * between OnEnable and OnDisable and keep the listener's id for its removal. Localize and
 * MirrorForRtl attach the components from code and apply them within the call.
 */
#include "ui/LocalizedText.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"

using namespace tl;

namespace {

constexpr float kRefreshDelay = 0.01f;

// An empty string is blank too, since all_of holds for an empty range. The lambda takes unsigned
// char because isspace is undefined for the negative values a plain char can give for UTF-8 bytes.
bool Blank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// Upper or lower case of ASCII and of the Latin, Greek and Cyrillic letters of our tables.
std::string ChangeCase(const std::string& utf8, bool upper) {
    std::u32string s;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length, the mask keeps its payload bits and each
        // following byte adds six more. For é, bytes C3 A9: 0xC3 & 0x1F is 3, shifted by 6 it is
        // 0xC0, and 0x29 from the second byte makes 0xE9.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        // The bound on i + k stops a sequence cut off by the end of the string from being read
        // past it.
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(n);
        s.push_back(cp);
    }
    for (char32_t& cp : s) {
        // The else-if chain shifts a letter at most once. Here é, 0xE9, becomes 0xC9 and Cyrillic
        // ё, 0x451, becomes 0x401. The division sign 0xF7 lies among the letters and is left out.
        if (upper) {
            if (cp >= 'a' && cp <= 'z')
                cp -= 32;
            else if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
                cp -= 32;
            else if (cp >= 0x430 && cp <= 0x44F)
                cp -= 32;
            else if (cp >= 0x450 && cp <= 0x45F)
                cp -= 80;
            else if (cp >= 0x100 && cp <= 0x17F && cp != 0x131 && (cp & 1))
                cp -= 1;
            else if (cp >= 0x1EA0 && cp <= 0x1EF9 && (cp & 1))
                cp -= 1;  // Vietnamese
        } else {
            if (cp >= 'A' && cp <= 'Z')
                cp += 32;
            else if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7))
                cp += 32;
            else if (cp >= 0x410 && cp <= 0x42F)
                cp += 32;
            else if (cp >= 0x400 && cp <= 0x40F)
                cp += 80;
            else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && !(cp & 1))
                cp += 1;
            else if (cp >= 0x1EA0 && cp <= 0x1EF9 && !(cp & 1))
                cp += 1;
        }
    }
    std::string out;
    for (char32_t cp : s) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Applied twice this gives the first anchor back, so RtlMirror::Apply uses it both to mirror and
// to undo. Centred anchors stay as they are.
TextAnchor Mirrored(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
            return TextAnchor::UpperRight;
        case TextAnchor::UpperRight:
            return TextAnchor::UpperLeft;
        case TextAnchor::MiddleLeft:
            return TextAnchor::MiddleRight;
        case TextAnchor::MiddleRight:
            return TextAnchor::MiddleLeft;
        case TextAnchor::LowerLeft:
            return TextAnchor::LowerRight;
        case TextAnchor::LowerRight:
            return TextAnchor::LowerLeft;
        default:
            return a;
    }
}

}  // namespace

std::string FormatLocalized(std::string text, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        std::string mark = "{" + std::to_string(i) + "}";
        // The search resumes behind the inserted value, so a value holding its own mark, such as
        // "{0}" at index 0, cannot loop forever. "Day {0} of {1}" with 3 and 7 becomes "Day 3 of
        // 7"; a mark without a value stays in the text.
        for (size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

void LocalizedText::Awake() {
    if (!thisText) thisText = GetComponent<Text>();
}

void LocalizedText::SetTag(std::string tag, std::vector<std::string> values) {
    txtTag = std::move(tag);
    args = std::move(values);
    Refresh();
}

void LocalizedText::Refresh() {
    // Localize can bring a refresh before Awake has run, so the component is looked up here as
    // well.
    if (!thisText) thisText = GetComponent<Text>();
    Text* text = thisText.get();
    if (!text || Blank(txtTag)) return;
    LocalizationExtention::SetLocalizedTextForTag(text, txtTag);
    std::string shown = FormatLocalized(text->text(), args);
    // Case changes after the values are filled in, so they are changed along with the text.
    if (isUpper)
        shown = ChangeCase(shown, true);
    else if (isLower)
        shown = ChangeCase(shown, false);
    text->SetText(shown);
}

Routine LocalizedText::RefreshSoon() {
    co_await WaitRealtime(kRefreshDelay);
    Refresh();
}

void LocalizedText::OnEnable() {
    Ref<LocalizedText> ref = this;
    listener_ = LocalizationManager::OnLanguageChangedEvent.AddListener([ref](const std::string&) {
        if (ref) ref->Refresh();
    });
    Refresh();
    StartRoutine(RefreshSoon());
}

void LocalizedText::OnDisable() {
    LocalizationManager::OnLanguageChangedEvent.RemoveListener(listener_);
}

void LocalizedImage::Awake() {
    if (!thisImage) thisImage = GetComponent<Image>();
}

void LocalizedImage::Refresh() {
    if (!thisImage) thisImage = GetComponent<Image>();
    if (!thisImage || Blank(txtTag)) return;
    LocalizationExtention::SetLocalizedImageForTag(thisImage.get(), txtTag);
}

Routine LocalizedImage::RefreshSoon() {
    co_await WaitRealtime(kRefreshDelay);
    Refresh();
}

void LocalizedImage::OnEnable() {
    Ref<LocalizedImage> ref = this;
    listener_ = LocalizationManager::OnLanguageChangedEvent.AddListener([ref](const std::string&) {
        if (ref) ref->Refresh();
    });
    Refresh();
    StartRoutine(RefreshSoon());
}

void LocalizedImage::OnDisable() {
    LocalizationManager::OnLanguageChangedEvent.RemoveListener(listener_);
}

void RtlMirror::Awake() {
    if (captured_) return;  // already placed by an Apply before the object woke
    // Set once, so builtX_ keeps the unmirrored x; captured again after a flip it would hold the
    // negated one.
    captured_ = true;
    builtX_ = transform()->anchoredPosition().x;
}

void RtlMirror::Apply() {
    if (!captured_) Awake();
    bool rtl = LocalizationManager::RightToLeft();
    Vector2 p = transform()->anchoredPosition();
    // The x comes from builtX_ and not from the current position, so repeated calls in one
    // language change nothing: built at 120, it is -120 for right to left however often this runs.
    // The alignment has no such stored original, hence mirrored_ lets it swap only when the
    // direction changes.
    p.x = rtl ? -builtX_ : builtX_;
    transform()->SetAnchoredPosition(p);
    if (rtl != mirrored_) {
        if (Text* text = GetComponent<Text>()) text->SetAlignment(Mirrored(text->alignment()));
        mirrored_ = rtl;
    }
}

void RtlMirror::OnEnable() {
    Ref<RtlMirror> ref = this;
    listener_ = LocalizationManager::OnLanguageChangedEvent.AddListener([ref](const std::string&) {
        if (ref) ref->Apply();
    });
    Apply();
}

void RtlMirror::OnDisable() {
    LocalizationManager::OnLanguageChangedEvent.RemoveListener(listener_);
}

tl::Text* Localize(tl::Text* text, std::string tag, std::vector<std::string> values) {
    if (!text) return nullptr;
    LocalizedText* loc = text->GetComponent<LocalizedText>();
    if (!loc) loc = text->gameObject()->AddComponent<LocalizedText>();
    // Set before SetTag, whose refresh then writes to this very text. A component already there is
    // reused and takes the new tag and values.
    loc->thisText = text;
    loc->SetTag(std::move(tag), std::move(values));
    return text;
}

tl::GameObject* MirrorForRtl(tl::GameObject* go) {
    if (go && !go->GetComponent<RtlMirror>()) go->AddComponent<RtlMirror>()->Apply();
    return go;
}
