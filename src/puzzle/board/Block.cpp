/*
 * Keeps a board cell's logical state, its stored record and its look in step. State changes take
 * effect at once, while the look follows through tweens that may start later, so each new look
 * first stops the tweens that could still overwrite it. Tweens hang on three targets: the cell
 * itself for a pending clear sweep, the image's transform for scale, and the image for its fade.
 * Stored content comes in through LoadDataBlock, either at the first start or when the board
 * returns its cells to the pool.
 */
#include "puzzle/board/Block.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/play/GameController.h"
#include "puzzle/progress/BlockData.h"
#include "puzzle/progress/PuzzlePrefs.h"

namespace {

// A graphic fades one way at a time: a new fade replaces the one running on it. Fades are
// linear and start from the alpha shown when their delay ends.
void FadeTo(tl::Graphic* g, float alpha, float duration, float delay = 0) {
    if (!g) return;
    tl::Tween::Kill(g);
    tl::Tween::Fade(g, alpha, duration).SetEase(tl::Ease::Linear).SetDelay(delay);
}

}  // namespace

bool Block::IsHint() const {
    return blockHint && blockHint->enabled();
}

void Block::Start() {
    // The stored content is read once per cell object: a pooled cell keeps what the
    // pool return loaded into it.
    if (loadedOnce_) return;
    // Set before the tutorial check, so a cell that first starts during the tutorial does not load
    // from here on a later start either.
    loadedOnce_ = true;
    if (!PuzzlePrefs::IsShowHelp()) return;
    // The stored record is reset before the load, so a new game does not pick up the previous
    // board.
    if (PuzzlePrefs::IsNewGameDue() && blockData) blockData->ResetBlockData();
    LoadDataBlock();
}

void Block::SetHintImage() {
    if (blockHint && !blockHint->enabled()) blockHint->SetEnabled(true);
}

void Block::StopHintImage() {
    if (blockHint && blockHint->enabled()) blockHint->SetEnabled(false);
}

void Block::SetHighlightImage(const SpritePtr& sprite) {
    if (blockImage) {
        blockImage->SetSprite(sprite);
        blockImage->SetColor(colorActive);
    }
    // The flag is set even without an image, because it records the preview state and not what is
    // drawn.
    isHighlight = true;
}

void Block::StopHighlighting() {
    if (blockImage) {
        blockImage->SetSprite(SpritePtr{});
        blockImage->SetColor(colorDeactive);
    }
    isHighlight = false;
}

void Block::SetDemoBreaking(const SpritePtr& sprite) {
    // Only the sprite changes here; currentBlockImage keeps the real piece, which StopDemoBreaking
    // puts back.
    if (isFilled && blockImage) blockImage->SetSprite(sprite);
}

void Block::StopDemoBreaking() {
    if (isFilled && blockImage) blockImage->SetSprite(currentBlockImage);
}

void Block::SetFaded() {
    if (!isFilled) return;
    // One draw serves both fades, so the piece goes out exactly as the overlay comes in. Cells
    // differ by up to 0.5 s, and the whole board has turned within 1 s.
    float d = tl::Random::Range(0.0f, 0.5f);
    FadeTo(blockImage, 0.0f, 0.5f, d);
    FadeTo(blockFaded, 1.0f, 0.5f, d);
}

void Block::StopFaded() {
    float d = tl::Random::Range(0.0f, 0.5f);
    if (isFilled) FadeTo(blockImage, 1.0f, 0.5f, d);
    // The overlay fades out on empty cells too, since a cell may have been emptied after it was
    // faded.
    FadeTo(blockFaded, 0.0f, 0.5f, d);
}

void Block::SetBlockImage(const SpritePtr& sprite, int id, tl::Color effectColor) {
    // A clear sweep still waiting for its delay would fade the new piece out.
    tl::Tween::Kill(this);
    // Both image tweens must stop before the new look is set: a fade left over from a clear would
    // drag the white colour back to transparent, and an old shrink would fight the pop-in.
    if (blockImage) {
        tl::Tween::Kill(blockImage->transform());
        tl::Tween::Kill(blockImage.get());
        blockImage->SetSprite(sprite);
        blockImage->SetColor(tl::Color::white());
        blockImage->transform()->SetLocalScale({0, 0, 1});
        tl::Tween::Scale(blockImage->transform(), {1, 1, 1}, 0.2f);
    }
    currentBlockImage = sprite;
    blockID = id;
    blockEffect_Color = effectColor;
    isFilled = true;
    StopHintImage();
    isHighlight = false;
    if (blockData) {
        blockData->SetFilled(true, id);
        blockData->SetBlockImage(sprite, id, effectColor);
    }
}

// The cell counts as empty as soon as this returns, so game rules need not wait for the sweep;
// only the look is delayed. A second call before a refill does nothing, because isFilled is
// already false.
void Block::ClearBlock(float delay) {
    if (!isFilled) return;
    blockID = -1;
    isFilled = false;
    StopHintImage();
    isHighlight = false;
    if (isBomb || GameController::gameMode == GameMode::BLAST ||
        GameController::gameMode == GameMode::CHALLENGE)
        ClearBomb();
    if (blockData) blockData->ResetBlockData();

    // The sweep may run after the cell is destroyed, so it holds a Ref and checks it instead of
    // using this.
    tl::Ref<Block> self(this);
    auto sweep = [self] {
        Block* b = self.get();
        if (!b) return;
        if (b->frameImage) {
            b->frameImage->SetColor(tl::Color(1, 1, 1, 0));
            FadeTo(b->frameImage, 1.0f, 0.35f, 0.3f);
        }
        if (b->blockImage) {
            tl::Ref<Block> cell(b);
            tl::Transform* piece = b->blockImage->transform();
            tl::Tween::Kill(piece);
            tl::Tween::Scale(piece, {0, 0, 1}, 0.5f).SetEase(tl::Ease::InOutQuad).OnComplete([cell] {
                Block* c = cell.get();
                if (!c || !c->blockImage) return;
                // The scale goes back to 1 even though the piece has gone, because the highlight
                // preview draws on the same image without setting a scale.
                c->blockImage->transform()->SetLocalScale({1, 1, 1});
                // A refill during the sweep may have filled the cell again: keep its piece.
                if (c->isFilled) return;
                c->blockImage->SetSprite(SpritePtr{});
                c->currentBlockImage = nullptr;
            });
            // The fade takes 0.3 s and the shrink 0.5 s, so the piece is already invisible when
            // the shrink's end drops its sprite.
            FadeTo(b->blockImage, 0.0f, 0.3f);
        }
        if (b->onCleared) b->onCleared(b);
    };
    if (delay > 0) {
        // One pending sweep per cell: a newer delayed one replaces it.
        tl::Tween::Kill(this);
        // Making the cell the target is what lets SetBlockImage and ConvertToBomb cancel a sweep
        // that is still waiting.
        tl::Sequence::Create().SetDelay(delay).OnComplete(sweep).SetTarget(this);
    } else {
        sweep();
    }
}

void Block::LoadDataBlock() {
    if (!blockData) return;
    isFilled = blockData->IsFilled();
    bool known = blockData->LoadDataBlockImage();
    if (!isFilled) return;
    if (!known) {
        // Unreadable stored content: the cell stays filled and keeps the look it has.
        Debug::LogWarning("Block: cell {0} holds unknown shape {1}; its look stays", blockData->IDData(),
                          blockData->blockID());
        blockID = blockData->blockID();
        return;
    }
    currentBlockImage = blockData->currentBlockImage;
    blockEffect_Color = blockData->blockEffect_Color;
    blockID = blockData->blockID();
    if (blockImage) {
        blockImage->SetSprite(currentBlockImage);
        blockImage->transform()->SetLocalScale({1, 1, 1});
        // A cell returning to the pool has just begun fading to 0 in ResetBlock; this fade
        // replaces that one, so a restored piece becomes visible again.
        FadeTo(blockImage, 1.0f, 0.5f);
    }
}

void Block::ConvertToBomb(int counterValue, const SpritePtr& bombSprite) {
    // As in SetBlockImage, a pending sweep and the image's tweens are stopped first, or they would
    // wipe the bomb.
    tl::Tween::Kill(this);
    if (blockImage) {
        tl::Tween::Kill(blockImage->transform());
        tl::Tween::Kill(blockImage.get());
        blockImage->SetSprite(bombSprite);
        blockImage->SetColor(tl::Color::white());
        blockImage->transform()->SetLocalScale({0, 0, 1});
        tl::Tween::Scale(blockImage->transform(), {1, 1, 1}, 0.3f).SetEase(tl::Ease::OutBack);
    }
    currentBlockImage = bombSprite;
    isFilled = true;
    StopHintImage();
    isHighlight = false;
    isBomb = true;
    SetCounter(counterValue);
}

void Block::SetCounter(int counterValue) {
    bombCounter = counterValue;
    if (txtCounter) {
        txtCounter->gameObject()->SetActive(true);
        txtCounter->SetText(std::to_string(counterValue));
    }
    if (blockData) blockData->SetBombCounter(counterValue);
}

// True only on the step from 1 to 0. A further call goes to -1 and returns false, so the end is
// reported once.
bool Block::DecreaseCounter() {
    SetCounter(bombCounter - 1);
    return bombCounter == 0;
}

// Writes the label directly, because SetCounter(0) would show it again and also store a counter.
void Block::ClearBomb() {
    bombCounter = 0;
    isBomb = false;
    if (txtCounter) {
        txtCounter->SetText("");
        txtCounter->gameObject()->SetActive(false);
    }
}

// Clears the live state and look but leaves the stored record alone, which is why PutBackToPool
// can load the cell from it afterwards.
void Block::ResetBlock() {
    isHighlight = false;
    ClearBomb();
    isFilled = false;
    StopHintImage();
    currentBlockImage = nullptr;
    if (blockImage) {
        blockImage->gameObject()->SetActive(true);
        FadeTo(blockImage, 0.0f, 0.5f);
    }
    FadeTo(blockFaded, 0.0f, 0.5f);
    blockEffect_Color = tl::Color::white();
}
