// The size an SVG document declares on its root element (width, height, viewBox), read
// without rasterising it: loading a sprite needs only its size.
#pragma once

#include <optional>
#include <string_view>

#include "platform/core/Math.h"

namespace tl {

// The size in pixels the rasteriser would give the document: width and height in px (or
// no unit), pt, pc, mm, cm or in at 96 pixels per inch, each rounded up; a side that is
// missing, zero or a percentage takes the viewBox's. Empty when the root's attributes do
// not settle it (no plain <svg> root, em or ex units, a value that is not a plain number,
// no side and no viewBox, a side that is not positive or over 16384): decode it then.
std::optional<Vector2> SvgDeclaredSize(std::string_view svg);

}  // namespace tl
