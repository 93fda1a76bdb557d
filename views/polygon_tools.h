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
    // The vertex loop of the protocol after set-up; descendants call it with
    // their own first and next vertex waits through the virtuals.
    void Protocol();
    // The pattern of the rubber band (dark grey here).
    virtual const platform::Pattern& BandPattern() const;
    // A key that cancels: Z, or z with Ctrl.
    static bool CancelKey(const platform::EventRecord& e);
    // The next queued event; a cancel key, or no more input, sets annullato.
    bool NextInput(platform::EventRecord& e);
    bool InView(Point local) const;
    // One band line from ancora in XOR.
    void Band(Point to);

    platform::TrackingSession* session_ = nullptr;
};

// The calculation polygon: restart 1 triangulates from scratch, 0 adds to the
// triangulation; beep 30 when cancelled, under 2 vertices or the plan closed.
void DisPolCalc(uint8_t restart);
// The calculation rectangle, dragged on the plan when it is in front.
void SelRettCalc(uint8_t restart);
