// The polygon input shared by the tools that draw on the plan (the
// calculation polygon here; the measuring polyline and the section line build
// on it): click the vertices, close with a double click, cancel with Z,
// Ctrl-Z or a click outside the view. The rubber band is drawn in XOR and
// always erased; each side is drawn for good in green as it is accepted.
// The calculation polygon and rectangle triangulate only inside.
#pragma once

#include <cstdint>

#include "platform/drawing.h"
#include "platform/qd_types.h"
#include "platform/tracking.h"
#include "terrain/survey_tables.h"

class TDisPolCalc {
public:
    virtual ~TDisPolCalc() = default;
    // Runs the whole input into xpolc/ypolc (restart: the calculation's flag).
    virtual void DisPol(uint8_t restart);
    // Appends a vertex; beep 40 and the input ends when the table is full.
    virtual void AggiungiPunto(const puntotBase& p);
    // Waits for the first vertex; p its world position.
    virtual void primopunto(puntotBase& p);
    // Waits for the next vertex with the rubber band from ancora.
    virtual void AltriPunti(puntotBase& p);

    Point ancora{0, 0};              // the last vertex, plan pixels
    Point corrente{0, 0};            // the mouse at the last poll
    Point ultimoDisegnato{-1000, -1000};  // the band's free end as drawn
    Point ultimoClic{0, 0};          // global position of the last vertex click
    uint32_t tempoClic = 0;          // its time; 0 until the second vertex
    uint8_t evento = 0;
    uint8_t finito = 0;
    uint8_t annullato = 0;
    uint8_t libero = 0;
    uint8_t agganciato = 0;

protected:
    // Set-up on the plan's port, the protocol, the port put back.
    void Run();
    // The vertex loop of the protocol after set-up; descendants call it with
    // their own first and next vertex waits through the virtuals.
    void Protocol();
    // The pattern of the rubber band (dark grey here) and its colour (black).
    virtual const platform::Pattern& BandPattern() const;
    virtual int32_t BandColour() const;
    // The cursor of the input (the cross here).
    virtual int16_t ToolCursor() const;
    // The vertex loop goes on while the tool's table has room for another
    // vertex; a tool that beeps when full says so in AggiungiPunto instead.
    virtual bool Room() const { return true; }
    // The press at local position at: p its world position, pixel where the
    // vertex is drawn; false when the press places nothing. Free here.
    virtual bool Place(Point at, bool option, puntotBase& p, Point& pixel);
    // The wait for a vertex is over. A cancel (annullato) ends it here.
    virtual bool Ended();
    // The first vertex of a tool that places its vertices: the coordinates
    // shown while waiting, a press on nothing beeps 30, a press outside the
    // view cancels (what that does is Ended's). True when a vertex was placed.
    bool PlaceFirstVertex(puntotBase& p);
    // A key that cancels: Z, or z with Ctrl.
    static bool CancelKey(const platform::EventRecord& e);
    // The next queued event; a cancel key, or no more input, sets annullato.
    bool NextInput(platform::EventRecord& e);
    bool InView(Point local) const;
    // One poll: the band follows the mouse when it moved (the plan scrolls
    // under it past the view's edge); corrente is the mouse.
    void FollowMouse();
    // A press within the double-click time and 2 px of the last vertex click.
    bool Closing(const platform::EventRecord& e) const;
    // One band line from ancora in XOR.
    void Band(Point to);

    platform::TrackingSession* session_ = nullptr;
};

// The measuring polyline into xspezz/yspezz: vertices snap to a point or a
// contour vertex, or lie free with Option; registers 9 and 10 of RisCalc take
// the elevation at the first and the latest vertex. A cancel or a click
// outside the view ends the input keeping the vertices placed.
class TDisArea : public TDisPolCalc {
public:
    void DisPol(uint8_t restart) override;
    void AggiungiPunto(const puntotBase& p) override;
    void primopunto(puntotBase& p) override;
    void AltriPunti(puntotBase& p) override;

protected:
    const platform::Pattern& BandPattern() const override;
    // The press at local position at: free with Option, else snapped (its
    // pixel moved onto the point); false when it snapped to nothing.
    bool Place(Point at, bool option, puntotBase& p, Point& pixel) override;
    // A cancel in a wait ends the input.
    bool Ended() override;
};

// The elevation a register takes at a snapped vertex for the surfaces shown.
double ElevationShown(const puntotBase& p);

// The calculation polygon: restart 1 triangulates from scratch, 0 adds to the
// triangulation; beep 30 when cancelled, under 2 vertices or the plan closed.
void DisPolCalc(uint8_t restart);
// The calculation rectangle, dragged on the plan when it is in front.
void SelRettCalc(uint8_t restart);

namespace views {
// The measuring-polygon tool behind DisArea (terrain/view_services.h).
void DisArea();
}  // namespace views
