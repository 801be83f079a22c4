/*
 * Adds the timer and bomb widgets to objects that already exist and wires them into the puzzle
 * classes through their fields. BuildTimerBar links the bar and the game both ways, so play must
 * not be null; AddBombCounter gives one cell's Block its label. Both leave what they build
 * inactive, to be switched on by the game.
 */
#include "scenes/game/ModesArt.h"

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/board/Block.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GamePlay.h"
#include "ui/UiBuild.h"

using namespace tl;
using namespace UiBuild;

void BuildTimerBar(Transform* playArea, GamePlay* play, float y, float width) {
    constexpr float kHeight = 26, kClock = 44, kSeconds = 56;
    GameObject* bar = GameObject::Create("TimeBar", playArea);
    bar->transform()->SetAnchoredPosition({0, y});
    bar->transform()->SetSizeDelta({width, kHeight});
    // The track fills what the clock and the seconds leave free, so its centre shifts by half
    // their difference, -6. For a width of 900 it is 800 wide and runs from -406 to 394.
    float trackWidth = width - kClock - kSeconds;
    float trackX = (kClock - kSeconds) / 2;
    Image* back =
        Picture("Track", bar->transform(), "art/modes/timer-back.svg", {trackX, 0}, {trackWidth, kHeight});
    back->SetType(Image::Type::Sliced);
    if (auto s = back->sprite()) s->SetBorder({19, 19, 19, 19});
    // Three units of track show on each side of the fill. With its origin at the left, a falling
    // amount empties it from the right end towards the clock.
    Image* fill =
        Picture("Fill", back->transform(), "art/modes/timer-fill.svg", {0, 0}, {trackWidth - 6, kHeight - 6});
    fill->SetType(Image::Type::Filled);
    fill->SetFillMethod(Image::FillMethod::Horizontal);
    fill->SetFillOrigin(Image::Origin::Left);
    Picture("Clock", bar->transform(), "art/modes/timer-clock.svg", {-width / 2 + kClock / 2, 2},
            {kClock, kClock});
    Text* seconds = Label("Seconds", bar->transform(), {width / 2 - kSeconds / 2 + 4, 0}, {kSeconds, 40},
                          "60", 30, kGold);
    seconds->SetOutlineWidth(2);

    auto* timer = bar->AddComponent<Timer>();
    timer->imageProgress = fill;
    timer->txtSeconds = seconds;
    timer->gamePlay = play;
    play->timeSlider = timer;
    play->BombSprite = Sprite::Load("art/modes/bomb.svg");
    bar->SetActive(false);
}

void AddBombCounter(GameObject* cell, Block* block, float cellSize) {
    // The font follows the cell size: a cell of 90 gets a counter of 45.
    Text* counter = Label("Counter", cell->transform(), {0, -3}, {cellSize, cellSize}, "", cellSize * 0.5f,
                          Color::white());
    counter->SetOutlineWidth(3);
    counter->gameObject()->SetActive(false);
    block->txtCounter = counter;
}
