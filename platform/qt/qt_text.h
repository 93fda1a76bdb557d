// Glyphs from the platform's fonts through Qt, without antialiasing: font
// number 4 is a monospaced family, every other number the default sans.
// Needs a QGuiApplication.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/text_renderer.h"

class QFont;

namespace platform::qt {

// The Qt font of a font number (4 monospaced, any other the default sans),
// a size in pixels and the bold, italic and underline bits of a face.
QFont FontOf(int16_t number, int16_t size, uint8_t face);

class QtText : public TextRenderer {
public:
    QtText();
    ~QtText() override;
    FontMetrics Metrics(const TextStyle& style) override;
    Glyph RenderGlyph(const TextStyle& style, uint8_t ch) override;

private:
    struct Fonts;
    std::unique_ptr<Fonts> fonts_;
};

// Makes the drawing ports use Qt's glyphs (one renderer for the whole run).
void InstallQtText();

}  // namespace platform::qt
