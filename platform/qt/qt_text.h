// Glyphs from the platform's fonts through Qt, without antialiasing, in the
// family that the font number names (platform/font_table.h). Needs a
// QGuiApplication.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_renderer.h"

class QFont;

namespace platform::qt {

// The Qt font of a font number (its family, platform/font_table.h), a size
// in pixels and the bold, italic and underline bits of a face.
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

// The installed families, the application's default first.
std::vector<std::string> QtFontFamilies();
// Makes the drawing ports use Qt's glyphs (one renderer for the whole run),
// and the Font menu list Qt's families.
void InstallQtText();

}  // namespace platform::qt
