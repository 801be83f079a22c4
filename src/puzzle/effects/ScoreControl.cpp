#include "puzzle/effects/ScoreControl.h"

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "ui/NumberFont.h"

ScoreControl* ScoreControl::Copy() const {
    if (templatePath.empty()) {
        Debug::LogError("ScoreControl: '{0}' has no template path", gameObject()->name);
        return nullptr;
    }
    tl::GameObject* go = tl::Resources::Instantiate(templatePath, transform()->parent());
    ScoreControl* copy = go ? go->GetComponent<ScoreControl>() : nullptr;
    if (go && !copy) {
        Debug::LogError("ScoreControl: template '{0}' has no ScoreControl", templatePath);
        tl::Destroy(go);
    }
    return copy;
}

void ScoreControl::SetScore(int score) {
    tl::Transform* t = transform();
    tl::Vector2 finger = tl::Camera::PixelToWorld(tl::Input::pointerPixel);
    tl::Vector3 at{finger.x, finger.y + kRaise, 0};
    t->SetPosition(at);
    NumberFont* number = txtAnimatedText.get();
    if (number) {
        number->SetNumber(score);
        number->transform()->SetLocalScale({0.2f, 0.2f, 1});
    }
    gameObject()->SetActive(true);

    tl::Sequence s = tl::Sequence::Create();
    s.Insert(0, tl::Tween::Move(t, {at.x, at.y + kRise, 0}, 0.5f));
    if (number) {
        s.Insert(0, tl::Tween::Scale(number->transform(), scaleTaget, 0.7f));
        for (const auto& ref : number->imgTexts()) {
            tl::Image* digit = ref.get();
            if (!digit || !digit->gameObject()->activeSelf()) continue;
            digit->SetColor(tl::Color::white());
            s.Insert(0.7f, tl::Tween::Fade(digit, 0, 0.5f));
        }
    }
    tl::Ref<tl::GameObject> self(gameObject());
    s.SetTarget(t).OnComplete([self] {
        if (self) tl::Destroy(self.get());
    });
}
