/*
 * Builds the language buttons on the first Show, lays them out in two columns and passes a tap on
 * to LocalizationManager. A tap travels from ButtonLanguage::OnClick_Select through OnSelect to
 * OnClick_SelectLanguage, which sets the language and then renews the selection marks. Place runs
 * after the list is built and again at each language change.
 */
#include "ui/PopupLanguage.h"

#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"

using namespace tl;

const std::string& ButtonLanguage::LanguageName() const {
    // The function returns a reference, so the fallback must outlive the call; a local string
    // would leave it dangling.
    static const std::string none;
    return txtLanguage ? txtLanguage->text() : none;
}

void ButtonLanguage::Init(const std::string& languageName, const std::string& code, bool isSelect,
                          const std::string& font) {
    languageCode = code;
    if (Text* t = txtLanguage.get()) {
        t->SetText(languageName);
        t->SetFont(font);
    }
    SetSelect(isSelect);
}

void ButtonLanguage::SetSelect(bool isSelect) {
    selected_ = isSelect;
    if (GameObject* mark = imgSelect.get()) mark->SetActive(isSelect);
}

void ButtonLanguage::OnClick_Select() {
    OnSelect.Invoke(this);
}

void PopupLanguage::Awake() {
    // The columns swap sides when the language's reading direction changes.
    Ref<PopupLanguage> ref = this;
    // Registered in Awake and removed in OnDestroy, so the columns also follow a change while the
    // popup is disabled.
    listener_ = LocalizationManager::OnLanguageChangedEvent.AddListener([ref](const std::string&) {
        if (ref) ref->Place();
    });
}

void PopupLanguage::OnDestroy() {
    LocalizationManager::OnLanguageChangedEvent.RemoveListener(listener_);
}

void PopupLanguage::Show() {
    if (!isInit) Init();
    RunShow(0);
}

void PopupLanguage::Hide() {
    RunHide(0);
}

void PopupLanguage::Init() {
    // Set before the checks below, so layoutGroup and buttonTemplate must be in place before the
    // first Show; later calls do not build the list again.
    isInit = true;
    Transform* parent = layoutGroup.get();
    if (!parent || !buttonTemplate) return;
    LocalizationManager* manager = LocalizationManager::Instance();
    const std::string& current = manager->getCurrentLanguageCode();
    Ref<PopupLanguage> ref = this;
    for (const Langauge& lang : manager->LanguageList) {
        if (!lang.isAvailable) continue;
        ButtonLanguage* button = buttonTemplate(parent);
        if (!button) continue;
        button->gameObject()->SetActive(true);
        button->Init(lang.LanguageName, lang.LangaugeCode, lang.LangaugeCode == current, lang.font);
        button->gameObject()->name = "Language-" + lang.LangaugeCode;
        button->OnSelect.AddListener([ref](ButtonLanguage* b) {
            if (ref) ref->OnClick_SelectLanguage(b);
        });
        buttonLanguages.push_back(button);
    }
    Place();
}

void PopupLanguage::Place() {
    bool rtl = LocalizationManager::RightToLeft();
    // Rounded up, so the first column takes the odd button: five buttons give 3 rows, with 0 to 2
    // in the first column and 3 and 4 in the second. With no buttons rows is 0, but the loop that
    // divides by it does not run.
    int rows = (static_cast<int>(buttonLanguages.size()) + 1) / 2;
    for (size_t i = 0; i < buttonLanguages.size(); ++i) {
        ButtonLanguage* b = buttonLanguages[i].get();
        if (!b) continue;
        int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        float side = column == 0 ? -0.5f : 0.5f;
        if (rtl) side = -side;
        b->transform()->SetSizeDelta(cellSize);
        // Rows are centred around y 0. With 3 rows and the default step, button 0 sits at (-195,
        // 136) and button 4 at (195, 0); right to left negates only x.
        b->transform()->SetAnchoredPosition(
            {side * cellStep.x, (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * cellStep.y});
    }
}

void PopupLanguage::OnClick_SelectLanguage(ButtonLanguage* buttonLanguage) {
    if (!IsShow() || !buttonLanguage) return;
    if (playClickSound) playClickSound();
    LocalizationManager* manager = LocalizationManager::Instance();
    manager->SetLanguage(buttonLanguage->LanguageCode());
    // Read back from the manager, so the marks show the language it holds and not merely the one
    // tapped.
    const std::string& current = manager->getCurrentLanguageCode();
    for (auto& b : buttonLanguages)
        if (b) b->SetSelect(b->LanguageCode() == current);
}

void PopupLanguage::OnClick_Close() {
    // Hide clears IsShow at once, so a second tap while the popup is still moving out is ignored,
    // sound included.
    if (!IsShow()) return;
    if (playClickSound) playClickSound();
    Hide();
}
