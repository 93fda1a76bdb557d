// The new point tool: survey points placed by clicks on the plan. A point in
// the triangulation takes the elevations of the triangle under it and joins
// the model at once; a point outside takes the elevations of the last point
// and is drawn, or opened in the point-entry dialog. No undo snapshot.
#pragma once

#include <cstdint>

#include "platform/tracking.h"
#include "terrain/survey_tables.h"

class TDisPunto {
public:
    virtual ~TDisPunto() = default;
    // Places one point as punto[numpunti + 1] (the count unchanged); goOn 0
    // when the user cancelled, and then no point is placed.
    virtual void Dis(uint8_t& goOn);
    // Waits for the click: Z, Ctrl-Z or a click outside the view cancel.
    virtual void Prendipunto(puntotNew& p, uint8_t& goOn);

    uint8_t evento = 0;   // the last poll gave an event
    uint8_t finito = 0;   // the input is over
    uint8_t opzione = 0;  // the last click was made with Option

protected:
    platform::TrackingSession* session_ = nullptr;
};

void DisPunto(uint8_t& goOn);
// The tool. justDraw 1: a point outside the triangulation is only drawn; 0:
// the point-entry dialog opens on it. Beep 40 when the table is full at the
// end, and for a click on an existing point or with no room in the model.
void FaiNuovopunto(uint8_t justDraw);
// The marker and coordinate label of the last point, drawn on the plan now.
void DisegnaNuovoPunto();
