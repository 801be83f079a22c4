// Art choices shared by the game scene's builders: the score digits.
#pragma once

#include "platform/core/Math.h"
#include "ui/NumberFont.h"

enum class DigitStyle { White, Gold };

// A NumberFont object under parent at pos (layout units), digits `height` units tall.
NumberFont* MakeNumberFont(const char* name, tl::Transform* parent, tl::Vector2 pos, int height,
                           DigitStyle style, NumberFont::Alignment alignment);
