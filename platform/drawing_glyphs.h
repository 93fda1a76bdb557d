// The ports' glyph cache over the current text renderer.
#pragma once

#include <cstdint>

#include "platform/drawing.h"
#include "platform/text_renderer.h"

namespace platform {

// The glyph of ch in the text state's font, size and face, outline and shadow
// applied; valid until the renderer changes. The size must be > 0.
const Glyph& CachedGlyph(const TextState& text, uint8_t ch);
// Sum of the advances; 0 when the size is not positive.
int TextWidth(const TextState& text, const uint8_t* chars, int n);

}  // namespace platform
