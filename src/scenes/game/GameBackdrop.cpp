/*
 * Covers the gap between two games: the keeper compares the manager's current game with the one it
 * watched last frame and leaves a still copy when that game is replaced or about to be destroyed.
 * The copy's own component removes it once the next board is built.
 */
#include "scenes/game/GameBackdrop.h"

#include "flow/GameManager.h"
#include "platform/ui/Canvas.h"
#include "puzzle/play/GamePlay.h"
#include "ui/ThemeManager.h"
#include "ui/VisualCopy.h"

using namespace tl;

bool BoardBuilt(const GameObject* gamePlay) {
    GamePlay* play = gamePlay ? gamePlay->GetComponent<GamePlay>() : nullptr;
    return play && !play->blockGrid.empty();
}

void GameBackdropKeeper::Leave(GameObject* gamePlay) {
    // Makes a repeated call for the same game do nothing, as when LateUpdate follows a direct
    // call.
    if (!gamePlay || copied_.get() == gamePlay) return;
    copied_ = gamePlay;
    GameObject* copy = VisualCopy::Copy(gamePlay, gamePlay->transform()->parent(), "GameBackdrop");
    if (!copy) return;
    ThemeTags::TagTree(copy);  // a theme switch recolours the still copy as well
    copy->AddComponent<GameBackdrop>()->gameManager = gameManager;
}

void GameBackdropKeeper::LateUpdate() {
    GameManager* gm = gameManager.get();
    GameObject* current = gm ? gm->currentGamePlay.get() : nullptr;
    GameObject* watched = watched_.get();
    // A controller on its way out is still whole until the end of the frame.
    if (watched && (watched != current || watched->IsDestroyPending())) Leave(watched);
    watched_ = current;
}

void GameBackdrop::LateUpdate() {
    GameManager* gm = gameManager.get();
    if (gm && !BoardBuilt(gm->currentGamePlay.get())) return;
    // Destruction waits for the end of the frame, so the copy is switched off first.
    gameObject()->SetActive(false);
    Destroy(gameObject());
}

void ShowWhenBoardBuilt::LateUpdate() {
    if (!BoardBuilt(gameObject()) && ++frames_ < kMaxFrames) return;
    if (auto* group = GetComponent<CanvasGroup>()) group->SetAlpha(1);
    SetEnabled(false);
}
