// Sections on the plan: drawing a section anew with the polygon input of the
// measuring polyline (vertices snap to points or contour vertices, or lie
// free with Option), picking a section's vertices and sides, and editing a
// vertex of the selected section (Command inserts, Option deletes, a plain
// press drags it with its sides as a rubber band). Each edit recomputes the
// profile of the current section; sections take no undo snapshot.
#pragma once

#include <cstdint>

#include "platform/events.h"
#include "terrain/survey_tables.h"
#include "views/polygon_tools.h"

class TFaiSezione : public TDisArea {
public:
    // Draws section 1..20 anew: its old vertices go at once, the vertices
    // placed until the input ends make the new section.
    virtual void DisSez(int32_t section);
    // Appends a vertex to the section; beep 40 and the end when it is full.
    void AggiungiPunto(const puntotBase& p) override;

    int16_t sezione = 0;

protected:
    const platform::Pattern& BandPattern() const override;
    int32_t BandColour() const override;
    bool Room() const override;
};

// Draws section 1..20 anew on the plan.
void FaiSezione(int16_t section);

// The first section vertex within intcerca of p in x and y (section lines
// shown); false with section 0 otherwise.
bool AttaccaSez(const puntotBase& p, int16_t& section, int16_t& vertex);
// The first section with a side under p (section lines shown).
bool AttaccaSezione(const puntotBase& p, int16_t& section);
// Whether p hits the side from vertex j to j + 1: p on B's side of A and at
// most intcerca beyond B along each axis, and the side's line through the
// cross of half-size intcerca centred on p.
bool SellLatoSez(const puntotBase& p, int32_t section, int32_t j);

// Edits vertex of section after a press on it: Command inserts a copy and
// drags it, Option deletes it, otherwise it is dragged; a release near a
// point lands on the point. Then the current section's profile is
// recomputed and every window invalidated.
void MuoviVertSez(const platform::EventRecord& event, int16_t section, int16_t vertex);
// Drag the moving vertex with its side to fixed, or with its sides to
// previous and next, in XOR until the release; moving gets the release
// position. Always true.
bool Sposta2Vertice(const puntotBase& fixed, puntotBase& moving);
bool Sposta3Vertice(const puntotBase& previous, puntotBase& moving, const puntotBase& next);
