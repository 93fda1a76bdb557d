// The added models in the plan: their footprints (the plan rectangle of each
// box with both diagonals, in red), picking and dragging a footprint by its
// border, the models in the zoom-to-everything extent, and the placement
// dialog (DLOG 136: translation, rotations, scale, Delete).
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "terrain/survey_tables.h"
#include "platform/qd_types.h"

// The bodies of the plan's DisegnaIngombroModello, AttaccaModelli and
// FaiTrasformaModello (views/pick_hooks.h), given to it at start-up.

// Every footprint into the current port, through the transform of the
// window being drawn (the axonometric view puts the corners at the box's
// lowest elevation).
void DrawModelFootprints();
// One footprint between two pixel corners: the rectangle, then the diagonals.
void DrawIngombro(const Point& a, const Point& b);
// ControllaModelli's body: widens the plan extent by every footprint.
void ModelsExtent(double& maxX, double& maxY, double& minX, double& minY);
// The model whose footprint border (a band of 2 x intcerca) holds the press
// p, tried in table order, dragged while the button is held; -1 for none.
int16_t PickAndDragModel(const puntotBase& p);
// The model picked at p, without dragging; -1 for none.
int16_t ModelUnder(const puntotBase& p);
// Moves model i by the plan displacement (dx, dy): its translation and box
// in scene axes, z unchanged.
void MoveModelInPlan(int16_t i, double dx, double dy);

class TFaiTrasforma : public Tparametri {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void Trasf(int16_t n);
    virtual bool paramTrasf();

    int16_t model = 0;
    double translation[3] = {0, 0, 0};  // metres, scene axes
    double rotation[3] = {0, 0, 0};     // the angle unit while shown, radians once accepted
    double scale[3] = {1, 1, 1};
};

// The placement dialog of model n; opens the 3D window first, beeps when it
// cannot.
void PlaceModelDialog(int16_t n);
