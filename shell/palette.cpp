/*
 * Moves the plan's tools between the column inside the window and a floating palette, and keeps
 * the palette's state in a parameter file. Opening and closing keep three things in step:
 * palette.isOpen, the width LarghIcone and the left edge of the plan's drawing area. Dragging the
 * grip goes through StripPalette to OpenPalette and MovePalette; ReadPalette takes the same two
 * steps from the saved bytes. The palette itself is reached through the PaletteWindow interface.
 */
#include "shell/palette.h"

#include "foundation/field_codec.h"
#include "params/parameter_dialog.h"
#include "platform/drawing.h"
#include "platform/files.h"
#include "platform/tracking.h"
#include "shell/icon_strip.h"
#include "terrain/shell_services.h"
#include "shell/tool_column.h"

tPalette palette;

namespace {

constexpr const char* kFile = "palettePar";
constexpr int16_t kOutlineHeight = 406;

PaletteWindow* gWindow = nullptr;

// Until SetPaletteWindow installs a window, calls go to the recorder, so callers never meet a null
// pointer.
PaletteWindow& Window() { return gWindow ? *gWindow : PaletteRecorder(); }

void XorOutline(const Rect& r) {
    platform::PenNormal();
    platform::PenPat(platform::kGrayPat);
    // Exclusive-or drawing makes a second call with the same rectangle erase the first.
    platform::PenMode(platform::kPatXor);
    platform::FrameRect(r);
    platform::PenNormal();
}

}  // namespace

bool PaletteRecord::Create() {
    if (refuseCreate) return false;
    created = true;
    return true;
}

void PaletteRecord::Move(Point global) {
    position = global;
    moves.push_back(global);
}

bool PaletteRecord::OnScreen(Point g) {
    return g.h >= screen.left && g.h < screen.right && g.v >= screen.top && g.v < screen.bottom;
}

PaletteRecord& PaletteRecorder() {
    static PaletteRecord record;
    return record;
}

void SetPaletteWindow(PaletteWindow* window) { gWindow = window; }

bool PaletteAvailable() { return true; }

bool PaletteOpen() { return palette.isOpen; }

bool OpenPalette() {
    if (palette.isOpen) return true;
    if (!Window().Create()) return false;
    palette.isOpen = true;
    // The old width must be taken off before LarghIcone becomes 0: with a column of 40, a left
    // edge of 40 moves to 0. ClosePalette adds the column width back.
    if (!nowindow[kPlanWindow]) myviewrect[kPlanWindow].left = int16_t(myviewrect[kPlanWindow].left - LarghIcone);
    LarghIcone = 0;
    SetToolButtonsVisible(false);
    RefreshToolButtons();
    // isOpen has to be true by now, since both functions do nothing while the palette is closed.
    CercaWindowFront() == kPlanWindow ? EnablePaletteTools() : DisablePaletteTools();
    InvalWind(kPlanWindow);
    return true;
}

void ClosePalette() {
    if (!palette.isOpen) return;
    palette.isOpen = false;
    Window().Dispose();
    LarghIcone = kToolColumnWidth;
    if (!nowindow[kPlanWindow])
        myviewrect[kPlanWindow].left = int16_t(myviewrect[kPlanWindow].left + kToolColumnWidth);
    SetToolButtonsVisible(true);
    InvalWind(kPlanWindow);
}

void MovePalette(Point global) {
    if (!palette.isOpen || !Window().Placeable()) return;
    Window().Move(Window().OnScreen(global) ? global : Window().DefaultPosition());
}

void EnablePaletteTools() {
    if (palette.isOpen) Window().SetEnabled(true);
}

void DisablePaletteTools() {
    if (palette.isOpen) Window().SetEnabled(false);
}

bool StripPalette() {
    if (nowindow[kPlanWindow] || LarghIcone <= 0) return false;
    platform::Port* port = WindowPort(kPlanWindow);
    platform::Port* before = platform::GetPort();
    if (port) platform::SetPort(port);
    Rect outline{0, 0, kOutlineHeight, LarghIcone};
    platform::Point16 last{};
    bool first = true, drawn = false;
    platform::Point16 release{};
    {
        platform::TrackingSession session(thewindow[kPlanWindow]);
        for (;;) {
            const platform::MouseState m = session.Poll();
            // The first poll only sets the reference point, so the outline moves by the mouse's
            // steps and does not jump to the pointer.
            if (first) last = m.where, first = false;
            if (m.where.h != last.h || m.where.v != last.v) {
                if (drawn) XorOutline(outline);
                const int16_t dh = int16_t(m.where.h - last.h), dv = int16_t(m.where.v - last.v);
                outline = Rect{int16_t(outline.top + dv), int16_t(outline.left + dh), int16_t(outline.bottom + dv),
                               int16_t(outline.right + dh)};
                XorOutline(outline);
                drawn = true;
                last = m.where;
            }
            if (!m.down) {
                release = m.where;
                break;
            }
        }
    }
    // One last exclusive-or removes the outline still on screen; without a movement there is none
    // to remove.
    if (drawn) XorOutline(outline);
    InvalWind(kPlanWindow);
    bool opened = false;
    // Only a release to the right of the column tears the palette off. LarghIcone must be read,
    // and the corner converted in the plan's port, before OpenPalette sets the width to 0.
    if (release.h > LarghIcone) {
        const Point corner = platform::LocalToGlobal(Point{outline.top, outline.left});
        opened = OpenPalette();
        if (opened) MovePalette(corner);
    }
    platform::SetPort(before);
    return opened;
}

PaletteFile DecodePalette(const uint8_t* b, int32_t count, bool readable) {
    PaletteFile f;
    if (!readable || count < 1) return f;
    if (b[0] == 0) {
        f.open = false;
        return f;
    }
    if (count < 5) return f;
    f.hasPosition = true;
    // High byte first: the bytes 1, 0x01, 0x2C, 0x00, 0x50 give h 300 and v 80.
    f.position.h = int16_t(uint16_t(b[1]) << 8 | b[2]);
    f.position.v = int16_t(uint16_t(b[3]) << 8 | b[4]);
    return f;
}

void ReadPalette() {
    uint8_t bytes[5] = {};
    int32_t count = 0;
    bool readable = false;
    if (OpenParameterFile(kFile)) {
        count = 5;
        const platform::OSErr e = platform::FSReadBytes(RefNum, count, bytes);
        // End of file is accepted because a file saved with the palette closed is shorter than the
        // five bytes asked for.
        readable = e == platform::noErr || e == platform::eofErr;
        platform::FSCloseFile(RefNum);
        RefNum = 0;
    }
    uscita = 0;
    const PaletteFile f = DecodePalette(bytes, count, readable);
    if (!f.open || !OpenPalette()) return;
    // The default place comes first, so a file without a position still leaves the palette placed.
    if (Window().Placeable()) Window().Move(Window().DefaultPosition());
    if (f.hasPosition) MovePalette(f.position);
}

void SavePalette() {
    if (!CreateParameterFile(kFile)) return;
    scrivib(palette.isOpen ? 1 : 0);
    if (palette.isOpen) {
        const Point p = Window().Position();
        // h goes before v, the order DecodePalette reads them in.
        scrivii(p.h);
        scrivii(p.v);
    }
    CloseParameterFile();
}
