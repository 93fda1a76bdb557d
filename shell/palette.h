// The floating palette: the twelve tools of the plan's column torn off into
// a small window of their own. While it is open the column is hidden and
// LarghIcone is 0; its state and position are kept between runs in the
// parameter file "palettePar" (byte 0: 1 when open at quit; then, only when
// open, the left and top of its content in global coordinates, i16
// big-endian).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/qd_types.h"

struct tPalette {
    bool isOpen = false;
};
extern tPalette palette;

// The palette window's side. Without one installed a recording stand-in
// answers (tests).
class PaletteWindow {
public:
    virtual ~PaletteWindow() = default;
    virtual bool Create() = 0;              // false when the window cannot be made
    virtual void Dispose() = 0;
    virtual Point Position() = 0;           // its content's top-left, global
    virtual void Move(Point global) = 0;    // without bringing it forward
    virtual Point DefaultPosition() = 0;    // beside the plan's column
    // The platform lets a program place its windows (not under Wayland).
    virtual bool Placeable() = 0;
    // A palette whose content starts at global lies within some screen.
    virtual bool OnScreen(Point global) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

struct PaletteRecord : PaletteWindow {
    bool created = false, refuseCreate = false, enabled = false, placeable = true;
    Point position{0, 0};
    Point defaultPosition{80, 60};
    Rect screen{0, 0, 1080, 1920};
    std::vector<Point> moves;

    bool Create() override;
    void Dispose() override { created = false; }
    Point Position() override { return position; }
    void Move(Point global) override;
    Point DefaultPosition() override { return defaultPosition; }
    bool Placeable() override { return placeable; }
    bool OnScreen(Point global) override;
    void SetEnabled(bool on) override { enabled = on; }
};
PaletteRecord& PaletteRecorder();
void SetPaletteWindow(PaletteWindow* window);  // null: the recording stand-in

bool PaletteAvailable();  // the tools can be torn off
// Opens the palette and takes the column away; false (the column kept)
// when its window cannot be made.
bool OpenPalette();
// Closes it and gives the column back to the plan.
void ClosePalette();
bool PaletteOpen();
// Moves it to global unless that lies off every screen or the platform
// places windows itself.
void MovePalette(Point global);
// The tools are enabled only while the plan is the front document window.
void EnablePaletteTools();
void DisablePaletteTools();

// The tear-off from the column's grip: an outline the size of the column
// follows the mouse; released right of the column, the palette opens at the
// outline's corner. True when it opened.
bool StripPalette();

// "palettePar": read at start-up (a missing, short or unreadable file is a
// first run: the palette opens beside the column), written at quit.
void ReadPalette();
void SavePalette();
// What ReadPalette makes of the file's bytes: open, and the position to put
// it at (only when a position was read).
struct PaletteFile {
    bool open = true;
    bool hasPosition = false;
    Point position{0, 0};
};
PaletteFile DecodePalette(const uint8_t* bytes, int32_t count, bool readable);
