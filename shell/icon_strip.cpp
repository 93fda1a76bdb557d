/*
 * Draws the icon cells around the drawing area of windows 1 to 3, finds the cell under a click and
 * runs what belongs to it. Drawing and clicking share the same cell rectangles, icon choice and
 * enabled test, so a cell is hit where it is drawn and ignores clicks while greyed. A click passes
 * from Do_Kelvo through StripCellAt and CellEnabled to TrackIcon, except that the grip and the
 * colour swatch act without it. Positions come from myviewrect, which must be up to date before
 * drawing or hit-testing.
 */
#include "shell/icon_strip.h"

#include <algorithm>

#include "foundation/number_format.h"
#include "params/colour_table.h"
#include "platform/drawing.h"
#include "platform/icons.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "shell/command_dispatcher.h"
#include "shell/palette.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"

namespace {

constexpr int16_t kCell = 16;
constexpr int16_t kPressedOffset = 10000;
constexpr RGBColor kBlue{0, 0, 0xDDDD};

// The zoom menu's item of a zoom cell, 0 for none.
int16_t ZoomItem(int16_t window, int16_t k) {
    // Cells 0 to 2 zoom in each of the three windows, but 4 to 6 only in the plan, because the
    // axonometric view uses them for turning. Cell 3, the redraw, gives 0 everywhere, so callers
    // have to handle it apart.
    switch (k) {
        case 0: return 2;   // whole sheet
        case 1: return 7;   // zoom to a rectangle
        case 2: return 1;   // 1:1
        default: break;
    }
    if (window != kPlanWindow) return 0;
    switch (k) {
        case 4: return 8;   // fit the survey
        case 5: return 9;   // zoom in
        case 6: return 10;  // zoom out
        default: return 0;
    }
}

// The hook may be unset, so it is tested before the call; without it text mode counts as off.
bool TextMode() { return Hooks().OperazCorrGraf && Hooks().OperazCorrGraf() == 1; }

// The menu goes in the high half and the item in the low half: Run(4, 7) sends 0x00040007.
void Run(int16_t menu, int16_t item) { docommand(int32_t(menu) << 16 | item); }

// Keeps the state of a port's drawing while the strip draws.
class PortState {
public:
    // Reads the state of the port that is current at this moment. The object must therefore be
    // made after SetPort to the window and destroyed before the port changes again, or the
    // destructor would restore the values into another port.
    PortState() : pen_(platform::GetPenState()), fore_(platform::GetForeColor()),
                  back_(platform::GetBackColor()), clip_(platform::GetClip()) {}
    ~PortState() {
        platform::SetPenState(pen_);
        platform::RGBForeColor(fore_);
        platform::RGBBackColor(back_);
        platform::SetClip(clip_);
    }

private:
    platform::PenState pen_;
    RGBColor fore_, back_;
    platform::Region clip_;
};

void DrawCell(int16_t window, StripCell cell) {
    const Rect r = CellRect(window, cell);
    platform::RGBBackColor(GrigioMoltoChiaro);
    platform::EraseRect(r);
    if (cell.part == StripPart::Side && cell.k == 3) {
        // Two clamps keep the index inside the colour table: the inner one holds the count to 1 to
        // 100, the outer one holds the current colour within that count. With 5 colours and
        // ColorCorrente 9, c is 5 and ArrColori[4] is painted; with ColorCorrente 0, c is 1.
        const int16_t c = std::clamp<int16_t>(ColorCorrente, 1, std::clamp<int16_t>(ColoriPresenti, 1, 100));
        platform::RGBForeColor(ArrColori[c - 1].colore);
        platform::PaintRect(Rect{int16_t(r.top + 2), int16_t(r.left + 2), int16_t(r.bottom - 2), int16_t(r.right - 2)});
        platform::ForeColor(platform::kBlackColor);
        platform::FrameRect(Rect{int16_t(r.top + 2), int16_t(r.left + 2), int16_t(r.bottom - 2), int16_t(r.right - 2)});
        return;
    }
    DrawIcona(r, CellIcon(window, cell));
    if (!CellEnabled(window, cell)) {
        // Greying comes after the icon: a half-tone pattern in the cell's background colour covers
        // part of the pixels already drawn.
        platform::RGBForeColor(GrigioMoltoChiaro);
        platform::PenPat(platform::kGrayPat);
        platform::PenMode(platform::kPatOr);
        platform::PaintRect(r);
        platform::PenNormal();
    }
}

}  // namespace

Rect BottomCell(int16_t window, int16_t k) {
    // With the drawing area's bottom at 400, cell 2 is top 401, left 32, bottom 416, right 48. Row
    // 400 is left to the border line, so a cell is 16 pixels wide but 15 high.
    const int16_t v = myviewrect[window].bottom;
    return Rect{int16_t(v + 1), int16_t(kCell * k), int16_t(v + kCell), int16_t(kCell * k + kCell)};
}

Rect SideCell(int16_t window, int16_t k) {
    const int16_t r = myviewrect[window].right;
    return Rect{int16_t(kCell * k), int16_t(r + 1), int16_t(kCell * k + kCell), int16_t(r + kCell)};
}

Rect CellRect(int16_t window, StripCell cell) {
    switch (cell.part) {
        case StripPart::Bottom: return BottomCell(window, cell.k);
        case StripPart::Side: return SideCell(window, cell.k);
        case StripPart::Grip: return Rect{0, 0, kGripHeight, LarghIcone};
        default: return Rect{0, 0, 0, 0};
    }
}

int16_t BottomCells(int16_t window) { return window == kSectionWindow ? 4 : 8; }

StripCell StripCellAt(int16_t window, Point p) {
    if (window < 1 || window > 3) return {};
    // Right and bottom edges count as outside, so a point on the edge between two neighbouring
    // cells belongs to just one of them.
    auto in = [&](const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; };
    for (int16_t k = 0; k < BottomCells(window); ++k)
        if (in(BottomCell(window, k))) return {StripPart::Bottom, k};
    for (int16_t k = 0; k < 4; ++k)
        if (in(SideCell(window, k))) return {StripPart::Side, k};
    // The grip can be hit only while the tool column has a width; OpenPalette sets LarghIcone to
    // 0, and the grip goes with it.
    if (window == kPlanWindow && LarghIcone > 0 && in(Rect{0, 0, kGripHeight, LarghIcone}))
        return {StripPart::Grip, 0};
    return {};
}

int16_t CellIcon(int16_t window, StripCell cell) {
    if (cell.part == StripPart::Grip) return 131;
    if (cell.part == StripPart::Side) {
        switch (cell.k) {
            case 0: return VediSup[0] ? 10040 : 40;
            case 1: return VediSup[1] ? 10041 : 41;
            // The 3D cell looks pressed while the 3D window is there, that is, while its nowindow
            // entry is false.
            case 2: return nowindow[k3DWindow] ? 42 : 10042;
            default: return 0;
        }
    }
    if (cell.part != StripPart::Bottom) return 0;
    static constexpr int16_t kCommon[4] = {34, 35, 36, 37};
    if (cell.k < 4) return kCommon[cell.k];
    if (window == kAxonWindow) return int16_t(70 + cell.k - 4);
    static constexpr int16_t kPlan[3] = {38, 81, 82};
    if (cell.k < 7) return kPlan[cell.k - 4];
    return TextMode() ? 10060 : 60;
}

bool CellEnabled(int16_t window, StripCell cell) {
    switch (cell.part) {
        case StripPart::Grip: return PaletteAvailable();
        case StripPart::Side:
            if (cell.k == 2) return CommandAvailable(kMenu6, 14);
            return true;
        case StripPart::Bottom:
            // The order matters: the redraw cell needs no command, then a zoom item decides if
            // there is one. What remains is the axonometric turning cells, which need their hook,
            // and the plan's cell 7, the text mode.
            if (cell.k == 3) return true;
            if (const int16_t z = ZoomItem(window, cell.k)) return CommandAvailable(kZoomMenu, z);
            if (window == kAxonWindow) return bool(Hooks().TurnAxonometric);
            return CommandAvailable(4, 7);
        default: return false;
    }
}

int16_t StripTagItem(int16_t window, StripCell cell) {
    switch (cell.part) {
        case StripPart::Bottom:
            // Each cell takes two items, hence the step of 2. Bottom cells use 25 to 39 and side
            // cells 41 to 47, while axonometric cells 4 to 7 use 49 to 55 in place of 33 to 39.
            if (window == kAxonWindow && cell.k >= 4) return int16_t(49 + 2 * (cell.k - 4));
            return int16_t(25 + 2 * cell.k);
        case StripPart::Side: return int16_t(41 + 2 * cell.k);
        default: return 0;
    }
}

void DrawIcona(const Rect& r, int16_t id) {
    const bool pressed = id >= kPressedOffset;
    platform::Bitmap icon;
    if (!platform::GetIcon(pressed ? int16_t(id - kPressedOffset) : id, icon)) return;
    // An icon larger than r is cropped about its centre, a smaller one is centred, and neither is
    // scaled. A 32-pixel-wide icon in a 16-pixel cell gives w 16 and sl 8, so its middle half
    // shows; a 12-pixel one starts 2 pixels in.
    const int16_t w = int16_t(std::min<int>(icon.Width(), r.right - r.left));
    const int16_t h = int16_t(std::min<int>(icon.Height(), r.bottom - r.top));
    const int16_t left = int16_t(r.left + (r.right - r.left - w) / 2);
    const int16_t top = int16_t(r.top + (r.bottom - r.top - h) / 2);
    const int16_t sl = int16_t((icon.Width() - w) / 2), st = int16_t((icon.Height() - h) / 2);
    if (pressed) {
        platform::RGBForeColor(GrigioChiaro);
        platform::PaintRect(r);
        platform::RGBForeColor(RGBColor{0x6000, 0x6000, 0x6000});
        platform::FrameRect(r);
        platform::ForeColor(platform::kBlackColor);
    }
    platform::DrawBitmap(icon, Rect{st, sl, int16_t(st + h), int16_t(sl + w)},
                         Rect{top, left, int16_t(top + h), int16_t(left + w)}, platform::kTransparent);
}

void DrawIconStrip(int16_t window) {
    if (window < 1 || window > 3 || nowindow[window]) return;
    platform::Port* port = WindowPort(window);
    if (!port) return;
    platform::Port* before = platform::GetPort();
    platform::SetPort(port);
    {
        PortState keep;
        platform::ClipRect(platform::PortBounds());
        platform::PenNormal();
        const int16_t v = myviewrect[window].bottom, r = myviewrect[window].right;
        if (window == kPlanWindow && LarghIcone > 0) {
            // Ends at v + 1 so that the lower edge of its frame falls on row v, where the border
            // line is drawn later.
            const Rect column{0, 0, int16_t(v + 1), LarghIcone};
            platform::RGBForeColor(GrigioChiaro);
            platform::PaintRect(column);
            platform::RGBForeColor(kBlue);
            platform::FrameRect(column);
            platform::ForeColor(platform::kBlackColor);
            DrawIcona(Rect{0, 0, kGripHeight, LarghIcone}, 131);
        }
        for (int16_t k = 0; k < BottomCells(window); ++k) DrawCell(window, {StripPart::Bottom, k});
        for (int16_t k = 0; k < 4; ++k) DrawCell(window, {StripPart::Side, k});
        platform::PenNormal();
        platform::ForeColor(platform::kBlackColor);
        platform::MoveTo(0, v);
        // 3000 only has to overshoot the window, as the clip cuts the line at the port's edge. The
        // vertical line ends at 64, the foot of the four side cells.
        platform::LineTo(3000, v);
        platform::MoveTo(r, 0);
        platform::LineTo(r, 64);
    }
    platform::SetPort(before);
}

bool TrackIcon(int16_t window, const Rect& r, int16_t normal, int16_t pressed) {
    auto in = [&](platform::Point16 p) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; };
    auto show = [&](int16_t id) {
        platform::RGBBackColor(GrigioMoltoChiaro);
        platform::EraseRect(r);
        DrawIcona(r, id);
    };
    show(pressed);
    bool inside = true;
    platform::TrackingSession session(thewindow[window]);
    for (;;) {
        const platform::MouseState m = session.Poll();
        const bool now = in(m.where);
        // On each way out the normal icon is showing: it is restored here if the pressed one was
        // still up, and was already shown if the mouse had left. The release position decides the
        // result, not the last drawn state.
        if (!m.down) {
            if (inside) show(normal);
            return now;
        }
        if (now != inside) {
            show(now ? pressed : normal);
            inside = now;
        }
    }
}

int16_t Do_Kelvo(int16_t window, Point local, uint16_t modifiers) {
    const StripCell cell = StripCellAt(window, local);
    if (cell.part == StripPart::None || !CellEnabled(window, cell)) return 0;
    const bool option = modifiers & platform::optionKey;
    platform::Port* port = WindowPort(window);
    platform::Port* before = platform::GetPort();
    if (port) platform::SetPort(port);
    int16_t result = 0;
    const Rect r = CellRect(window, cell);
    if (cell.part == StripPart::Grip) {
        result = StripPalette() ? 100 : 0;
    } else if (cell.part == StripPart::Side && cell.k == 3) {
        if (option) {
            Run(4, 12);
            result = -1;
        } else {
            const Point global = platform::LocalToGlobal(Point{local.v, local.h});
            // The colour swatch menu (44): a colour to the selection or the current one.
            const int16_t c = PopUpMenuAt(44, global, ColorCorrente);
            if (c > 0) Run(44, c);
            result = 17;
        }
    } else {
        const int16_t icon = CellIcon(window, cell);
        // A toggle that is on already has a pressed id, so tracking starts from the base id: 10040
        // gives 40 as normal and 10040 as pressed.
        const int16_t normal = icon >= kPressedOffset ? int16_t(icon - kPressedOffset) : icon;
        if (TrackIcon(window, r, normal, int16_t(normal + kPressedOffset))) {
            // Keeps what the command draws in this port off the strips; the clip is opened to the
            // whole port again afterwards.
            platform::ClipRect(myviewrect[window]);
            if (cell.part == StripPart::Side) {
                if (cell.k < 2) {
                    Run(4, int16_t(21 + cell.k));
                    result = 15;
                } else {
                    Run(kMenu6, 14);
                    result = 16;
                }
            } else if (const int16_t z = ZoomItem(window, cell.k)) {
                Hooks().FaiZoom(z);
                if (z == 8) Hooks().FaiZoom(8);
                // Indexed by zoom item, not by cell: cell 0 is item 2 and returns 13, cell 1 is
                // item 7 and returns 12.
                static constexpr int16_t kCodes[] = {0, 11, 13, 0, 0, 0, 0, 12, 12, 16, 16};
                result = kCodes[z];
            } else if (cell.k == 3) {
                // The result stays 0 here, the same value as for a release outside the cell.
                InvalWind(window);
            } else if (window == kAxonWindow) {
                // Option triples the turn and doubles the tilt of one click.
                const double turn = option ? Pig / 2 : Pig / 6, tilt = option ? 0.5 : 0.25;
                switch (cell.k) {
                    case 4: Hooks().TurnAxonometric(-turn, 0), result = 21; break;
                    case 5: Hooks().TurnAxonometric(0, -tilt), result = 20; break;
                    case 6: Hooks().TurnAxonometric(0, tilt), result = 22; break;
                    default: Hooks().TurnAxonometric(turn, 0), result = 21; break;
                }
            } else {
                Run(4, 7);
                result = 15;
            }
            platform::ClipRect(platform::PortBounds());
        }
    }
    // These codes come from cells whose look depends on state: the surface toggles, the text mode
    // and the swatch. Tracking left the unpressed icon, so the strip is drawn again to show the
    // new state.
    if (result == 15 || result == 17) DrawIconStrip(window);
    platform::SetPort(before);
    return result;
}
