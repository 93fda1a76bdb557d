/*
 * Turns the program's font numbers, sizes and style bits into Qt fonts and renders single
 * characters as one-bit masks. Metrics and RenderGlyph both take their font from one cache, which
 * is emptied when the meaning of the font numbers changes. Each glyph is drawn into a scratch
 * image, cropped to its ink and placed relative to the pen position and baseline.
 */
#include "platform/qt/qt_text.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "platform/font_table.h"
#include "platform/text_encoding.h"

namespace platform::qt {

// A named family wins; otherwise the kind picks a generic one. Face bits 1, 2 and 4 are bold,
// italic and underline, so face 5 is bold underlined.
QFont FontOf(int16_t number, int16_t size, uint8_t face) {
    const FontChoice choice = FontOfNumber(number);
    QFont font;
    if (!choice.family.empty()) {
        font.setFamily(QString::fromStdString(choice.family));
    } else if (choice.kind == FontKind::Mono) {
        font.setFamily("monospace");
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    } else if (choice.kind == FontKind::Serif) {
        font.setFamily("serif");
        font.setStyleHint(QFont::Serif);
    } else {
        font.setStyleHint(QFont::SansSerif);
    }
    // Qt rejects pixel sizes of zero or less, so such sizes become 1.
    font.setPixelSize(std::max<int>(1, size));
    font.setBold(face & 1);
    font.setItalic(face & 2);
    font.setUnderline(face & 4);
    // Without kerning a character's advance does not depend on its neighbours, which suits glyphs
    // measured one by one.
    font.setKerning(false);
    return font;
}

// Fonts already built, by number, size and the bold and italic bits. Underline is masked out, so
// faces 1 and 5 share an entry and the glyphs carry no underline. A returned reference survives
// later insertions but not the clearing on a new generation.
struct QtText::Fonts {
    std::map<std::tuple<int16_t, int16_t, uint8_t>, QFont> byStyle;
    uint32_t generation = 0;

    const QFont& Of(const TextStyle& style) {
        if (generation != TextRendererGeneration()) {  // the numbers name other families now
            byStyle.clear();
            generation = TextRendererGeneration();
        }
        auto key = std::make_tuple(style.font, style.size, uint8_t(style.face & 3));
        auto it = byStyle.find(key);
        if (it != byStyle.end()) return it->second;
        QFont font = FontOf(style.font, style.size, uint8_t(style.face & 3));
        // Unsmoothed, fully hinted outlines fall on whole pixels, which keeps the one-bit masks
        // crisp.
        font.setStyleStrategy(QFont::NoAntialias);
        font.setHintingPreference(QFont::PreferFullHinting);
        return byStyle.emplace(key, font).first->second;
    }
};

QtText::QtText() : fonts_(std::make_unique<Fonts>()) {}
QtText::~QtText() = default;

FontMetrics QtText::Metrics(const TextStyle& style) {
    QFontMetrics fm(fonts_->Of(style));
    return FontMetrics{int16_t(fm.ascent()), int16_t(fm.descent()), int16_t(fm.leading())};
}

// Returns the advance together with a row-by-row mask of 1 for ink, cropped to the smallest box
// that holds it.
Glyph QtText::RenderGlyph(const TextStyle& style, uint8_t ch) {
    const QFont& font = fonts_->Of(style);
    const QFontMetrics fm(font);
    const QString text = QString::fromStdString(MacRomanToUtf8(std::string(1, char(ch))));
    Glyph g;
    g.advance = int16_t(fm.horizontalAdvance(text));
    // Room for overhangs on both sides, the baseline at row `base`.
    const int pad = fm.height() / 2 + 2, base = fm.ascent() + pad;
    // With height 14, ascent 11 and advance 8, pad is 9 and base 20, giving an image 26 wide and
    // 32 high.
    const int w = std::max(1, int(g.advance)) + 2 * pad, h = fm.height() + 2 * pad;
    QImage image(w, h, QImage::Format_Grayscale8);
    image.fill(255);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(pad, base), text);
    }
    // The box starts inside out, so the first ink pixel sets all four sides and x1 stays -1 when
    // there is none.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            if (row[x] < 128) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0) return g;  // no ink: a blank
    // Offsets are from the pen position and baseline: with pad 9 and base 20, ink starting at
    // column 8, row 12 gives left -1 and top -8.
    g.left = int16_t(x0 - pad);
    g.top = int16_t(y0 - base);
    g.width = int16_t(x1 - x0 + 1);
    g.height = int16_t(y1 - y0 + 1);
    g.mask.resize(size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        const uchar* row = image.constScanLine(y0 + y);
        for (int x = 0; x < g.width; ++x)
            g.mask[size_t(y) * g.width + x] = row[x0 + x] < 128 ? 1 : 0;
    }
    return g;
}

// Puts the family Qt really uses by default first, then the others without repeating it; families
// the system marks as private are left out.
std::vector<std::string> QtFontFamilies() {
    const QString first = QFontInfo(QFont()).family();
    std::vector<std::string> out{first.toStdString()};
    for (const QString& f : QFontDatabase::families())
        if (f != first && !QFontDatabase::isPrivateFamily(f)) out.push_back(f.toStdString());
    return out;
}

void InstallQtText() {
    // Static, because the renderer is registered by address and has to outlive this call.
    static QtText text;
    SetTextRenderer(&text);
    SetInstalledFontsService(QtFontFamilies);
}

}  // namespace platform::qt
