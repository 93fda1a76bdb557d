/*
 * Keeps the installed text renderer, with the headless one as fallback, and a generation number
 * whose change tells glyph caches that their contents are stale.
 */
#include "platform/text_renderer.h"

#include "platform/headless/headless_text.h"

namespace platform {
namespace {
TextRenderer* gRenderer = nullptr;
uint32_t gGeneration = 1;
}  // namespace

TextRenderer& Text() { return gRenderer ? *gRenderer : headless::Text(); }

void SetTextRenderer(TextRenderer* renderer) {
    gRenderer = renderer;
    ++gGeneration;
}

void TextFontsChanged() { ++gGeneration; }

uint32_t TextRendererGeneration() { return gGeneration; }

}  // namespace platform
