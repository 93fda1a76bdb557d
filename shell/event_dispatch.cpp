/*
 * Turns key presses, clicks and switches between programs into actions on the shell. HandleKeyDown
 * routes a key by modifier and front window, and leaves what remains to ProcessaTasto, which flips
 * display switches. ContentClick routes a click by window and by whether it falls inside the view
 * rectangle. SuspendResume maintains gInBackground, which GetSleep reads to choose the waiting
 * time. Switches and hooks may be unset, and are tested before use.
 */
#include "shell/event_dispatch.h"

#include "foundation/menu_items.h"
#include "shell/icon_strip.h"

#include "platform/system.h"
#include "shell/command_dispatcher.h"
#include "shell/icon_strip.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/windows.h"
#include "views/graphic_picking.h"

char thechar = 0;

namespace {

constexpr double kPi = 3.14159265358979323846;

void Toggle(uint8_t* flag) {
    if (flag) *flag = !*flag;
}

// Point labels show only while points are shown and at least one label kind is on. With okpunti on
// and only okgrafz set the result is 1; turning okpunti off makes it 0 and leaves the label
// switches as they were.
void RecomputeTextSwitch() {
    DisplaySwitches& s = Switches();
    if (!s.okTestiPunti || !s.okpunti) return;
    auto on = [](uint8_t* f) { return f && *f; };
    *s.okTestiPunti = *s.okpunti && (on(s.okgrafnum) || on(s.okgrafcoord) || on(s.okgrafz) ||
                                     on(s.okRiferimento));
}

void Zoom(int16_t mode) {
    if (Hooks().FaiZoom) Hooks().FaiZoom(mode);
}

}  // namespace

// Case matters for L and N, where each form flips a different switch; the other letters accept
// both.
void ProcessaTasto(char c) {
    DisplaySwitches& s = Switches();
    switch (c) {
        case '(': Toggle(s.OKBezier); break;
        case '+': Zoom(9); break;
        case '-': Zoom(10); break;
        case '<': Toggle(s.okisoipse); break;
        case 'L': Toggle(s.OKFisse); break;
        case 'l': Toggle(s.oktriangoli); break;
        case 'N': Toggle(s.okRiferimento); break;
        case 'n': Toggle(s.okgrafnum); break;
        case 'O': case 'o': Toggle(s.OKPendTratteggio); break;
        case 'P': case 'p': Toggle(s.okpunti); break;
        case 'Q': case 'q':
            blockedGraphic = !blockedGraphic;
            ChkOnOffItem(kDrawMenu, blockedGraphic ? kItemDrawSelectable : 0, kItemDrawSelectable,
                         kItemDrawSelectable);
            break;
        case 'R': case 'r':
            // Cycles 0, 1, 2 and back to 0.
            if (s.RetiniPend) *s.RetiniPend = static_cast<uint8_t>((*s.RetiniPend + 1) % 3);
            break;
        case 'S': case 's': Toggle(s.OKPendenze); break;
        case 'X': case 'x': Toggle(s.CrossHatch); break;
        case 'Z': case 'z': Toggle(s.okgrafz); break;
        case 8:
        case 127:  // Delete removes the selection as Backspace does
            if (Hooks().CancellaSelezione) Hooks().CancellaSelezione();
            // Returns early because the deletion does its own redrawing.
            return;
        default: break;
    }
    // Lives until the function returns, so it spans the invalidation below.
    ViewOnlyInvalidation shown;
    invalfinestre();
}

// The first matching branch takes the key. A command key without an available item therefore does
// nothing, and Cmd+S cannot also flip the switch on plain s.
void HandleKeyDown(char c, uint16_t modifiers, int16_t front) {
    thechar = c;
    if (modifiers & platform::cmdKey) {
        const int32_t command = MenuKey(c, modifiers & platform::shiftKey);
        const int16_t menu = CommandMenu(command), item = CommandItem(command);
        if (command && Menus().Wanted(menu, item) && CommandAvailable(menu, item)) docommand(command);
    } else if (front == k3DWindow) {
        if (Hooks().MyDoKeyMove) Hooks().MyDoKeyMove(c, modifiers);
    } else if (front == kSectionWindow) {
        // Letters pick a section by position, in either case: a is 1 and t is 20. Other keys do
        // nothing in this window.
        if (c >= 'a' && c <= 't') scegliSezione(static_cast<int16_t>(c - 'a' + 1));
        if (c >= 'A' && c <= 'T') scegliSezione(static_cast<int16_t>(c - 'A' + 1));
    } else if (c >= 28 && c <= 31) {
        const bool option = modifiers & platform::optionKey;
        const double turn = option ? kPi / 2 : kPi / 6;
        const double tilt = option ? 0.5 : 0.25;
        if (Hooks().TurnAxonometric) {
            if (c == 28) Hooks().TurnAxonometric(-turn, 0);
            if (c == 29) Hooks().TurnAxonometric(turn, 0);
            if (c == 30) Hooks().TurnAxonometric(0, -tilt);
            if (c == 31) Hooks().TurnAxonometric(0, tilt);
        }
    } else {
        ProcessaTasto(c);
    }
    // Run after every key, since any branch may have changed a switch it depends on.
    RecomputeTextSwitch();
}

int16_t CursorAfterEvent(int16_t front, bool mouseInPlanView) {
    if (front != kPlanWindow || !mouseInPlanView) return platform::kArrowCursor;
    const int16_t op = Hooks().OperazCorrGraf ? Hooks().OperazCorrGraf() : 0;
    if (op == 0) return platform::kArrowCursor;
    if (op == 1) return 131;
    // Any other operation gives -1, which is not a cursor id.
    return -1;
}

int32_t GetSleep(int16_t front) {
    // The largest 32-bit value: with no front window or in the background there is no reason to
    // wake regularly.
    if (gInBackground || front < 1) return 2147483647;
    return 30;
}

// The range test protects the myviewrect lookup. A click on a window behind only brings it forward
// and is not acted on further.
void ContentClick(int16_t window, int16_t front, int16_t h, int16_t v) {
    if (window < 1 || window > 5) return;
    if (window != front) {
        SelectNFWindow(window);
        ActivateWindow(window);
        return;
    }
    const Rect& r = myviewrect[window];
    // The right and bottom edges are exclusive: with left 0 and right 100, h = 99 is inside and h
    // = 100 outside.
    const bool outside = h < r.left || h >= r.right || v < r.top || v >= r.bottom;
    if (window <= 3 && outside) {
        // Point takes the vertical coordinate first, the reverse of this function's parameters.
        Do_Kelvo(window, Point{v, h}, myevent.modifiers);
        return;
    }
    if (window == kDataWindow && outside) {
        if (Hooks().Do_DatiCorr) Hooks().Do_DatiCorr();
        return;
    }
    // Reached by clicks inside a view, and by any click in the front 3D window, for which outside
    // is not considered.
    if (Hooks().CercaSelezione) Hooks().CercaSelezione(window, h, v, myevent);
}

void SuspendResume(bool resume, int16_t front) {
    gInBackground = resume ? 0 : 1;
    // Skipped when no window is in front, as there is nothing to activate.
    if (resume && front >= 1) ActivateWindow(front);
}
