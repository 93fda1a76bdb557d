/*
 * Tries the survey points first and the contour vertices second, both within intcerca in world
 * units. A hit is written straight into the caller's position; a miss leaves it as it came.
 */
#include "views/snapping.h"

#include <cmath>

#include "params/drawing_settings.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "views/pick_index.h"
#include "terrain/view_state.h"

bool AttaccaPunto(const puntotBase& position, int32_t& number) {
    number = okpunti ? PickFirstPoint(position.x, position.y, intcerca) : 0;
    return number != 0;
}

bool AttaccaPunto2(puntotBase& position) {
    int32_t n = 0;
    if (AttaccaPunto(position, n)) {
        position = *punto[n];
        return true;
    }
    uint8_t found = 0;
    if (okisoipse) AttaccaIsoipse(position, found);
    return found != 0;
}

void AttaccaIsoipse(puntotBase& position, uint8_t& found) {
    for (int16_t s = 1; s <= 2 && !found; ++s) {
        if (!VediSup[s - 1]) continue;
        const int32_t k = PickFirstContourLine(s, position.x, position.y, intcerca);
        if (k == 0) continue;
        const ContourLine line = LineOf(s, k);
        // The search centre is copied because a hit overwrites position: measured from the moved
        // one, later vertices could draw the snap along the line.
        const double px = position.x, py = position.y;
        for (int v = 0; v < line.header->numvert; ++v) {
            const PuntoIsoT& p = line.vertices[v];
            if (std::fabs(p.x - px) < intcerca && std::fabs(p.y - py) < intcerca) {
                position.x = p.x;
                position.y = p.y;
                // Just the elevation of surface s changes; the other keeps the caller's value.
                position.z[s - 1] = line.header->quota;
                found = 1;
            }
        }
    }
}
