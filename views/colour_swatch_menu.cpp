/*
 * Lays out, draws and tracks a pop-up list of the colours in ArrColori. mymenuCDef takes a message
 * and passes it to the function that sizes, places, draws or tracks the list. Drawing, hit-testing
 * and highlighting all take their rows from GetMCItemRect, so they agree on where a row lies. Rows
 * count from 0, while items and ColorCorrente count from 1, with 0 for no item.
 */
#include "views/colour_swatch_menu.h"

#include <algorithm>

#include "params/colour_table.h"
#include "platform/dialogs.h"
#include "platform/drawing.h"
#include "terrain/survey_tables.h"

namespace {

constexpr unsigned char kCheckMark[] = {1, 0xC3};  // the check mark of the menus (Mac Roman)

// Menu text width: the widest item plus the margins of a standard menu.
int16_t ColourMenuWidth() {
    int16_t widest = 0;
    for (int16_t i = 0; i < ColoriPresenti; ++i)
        widest = std::max(widest, platform::StringWidth(ArrColori[i].nome));
    return int16_t(widest + 30);
}

}  // namespace

SwatchMenuSize DoSizeCMessage() {
    return {int16_t(ColourMenuWidth() + kSwatchWidth), int16_t(kSwatchRow * ColoriPresenti)};
}

Rect GetMCItemRect(const Rect& r, int16_t i) {
    const int16_t top = int16_t(r.top + kSwatchRow * i);
    return Rect{top, r.left, int16_t(top + kSwatchRow), r.right};
}

Rect SwatchHighlight(const Rect& r, int16_t i) {
    Rect h = GetMCItemRect(r, i);
    // The swatch column is cut off so that inverting leaves the swatch in its true colour. With r
    // at 0, 0 and 135 wide, row 0 gives 37 to 133 across and 2 to 12 down.
    h.left = int16_t(h.left + kSwatchWidth);
    return Rect{int16_t(h.top + 2), int16_t(h.left + 2), int16_t(h.bottom - 2), int16_t(h.right - 2)};
}

void DoDrawCMessage(const Rect& r) {
    const RGBColor saved = platform::GetForeColor();
    for (int16_t i = 0; i < ColoriPresenti; ++i) {
        const Rect row = GetMCItemRect(r, i);
        // This colour also serves the row's check mark, name and dividing line.
        platform::RGBForeColor(ArrColori[i].colore);
        platform::PaintRect(Rect{int16_t(row.top + 2), int16_t(row.left + 1), int16_t(row.bottom - 1),
                                 int16_t(row.left + kSwatchWidth - 1)});
        if (i + 1 == ColorCorrente) {
            platform::MoveTo(int16_t(row.left + 36), int16_t(row.top + 12));
            platform::DrawString(kCheckMark);
        }
        platform::MoveTo(int16_t(row.left + 48), int16_t(row.top + 12));
        platform::DrawString(ArrColori[i].nome);
        platform::MoveTo(row.left, row.bottom);
        platform::LineTo(row.right, row.bottom);
    }
    platform::RGBForeColor(saved);
}

Rect CalcRectC(int16_t top, int16_t left, const Rect& screen) {
    const SwatchMenuSize s = DoSizeCMessage();
    Rect r{top, int16_t(left - s.width), int16_t(top + s.height), left};
    // Kept on the screen: the list may open by the screen's left edge.
    const int16_t dh = r.left < screen.left ? int16_t(screen.left - r.left)
                       : r.right > screen.right ? int16_t(screen.right - r.right) : 0;
    // A list that runs off the bottom moves up, but not past the screen's top. With a screen from
    // 0 to 100 and a list from 40 to 180, max(-80, -40) moves it to 0 to 140, so the first rows
    // stay visible.
    const int16_t dv = r.bottom > screen.bottom ? int16_t(std::max(screen.bottom - r.bottom, screen.top - r.top))
                       : r.top < screen.top ? int16_t(screen.top - r.top) : 0;
    return Rect{int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom + dv), int16_t(r.right + dh)};
}

int16_t DoChooseCMessage(const Rect& r, Point mouse, int16_t current) {
    int16_t found = 0;
    for (int16_t i = 0; i < ColoriPresenti && !found; ++i) {
        const Rect row = GetMCItemRect(r, i);
        if (mouse.h >= row.left && mouse.h < row.right && mouse.v >= row.top && mouse.v < row.bottom)
            found = int16_t(i + 1);
    }
    if (found != current) {
        // Inverting a row twice restores it, so current must be the item highlighted now.
        if (current > 0) platform::InvertRect(SwatchHighlight(r, int16_t(current - 1)));
        if (found > 0) platform::InvertRect(SwatchHighlight(r, int16_t(found - 1)));
    }
    return found;
}

void mymenuCDef(int16_t message, Rect& r, Point point, int16_t& item) {
    switch (message) {
        case kMenuDrawMsg: DoDrawCMessage(r); break;
        case kMenuSizeMsg: {
            const SwatchMenuSize s = DoSizeCMessage();
            r = Rect{r.top, r.left, int16_t(r.top + s.height), int16_t(r.left + s.width)};
            break;
        }
        // The full 16-bit range stands for the screen, so CalcRectC leaves the rectangle unshifted
        // here.
        case kMenuPopUpMsg: r = CalcRectC(point.h, point.v, Rect{-32768, -32768, 32767, 32767}); break;
        case kMenuChooseMsg: item = DoChooseCMessage(r, point, item); break;
        default: break;
    }
}
