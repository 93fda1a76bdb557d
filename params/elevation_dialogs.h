// Edit dialogs of the selected points and of the cut-and-fill tool: how the
// tool moves elevations (MovimentoZ), an elevation difference added to the
// selected points, and a plan shift of the selected points.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"

struct MovimentoZT {
    int16_t which = 1;     // 1 surface 1, 2 surface 2
    uint8_t mode = 1;      // 0 elevation dZ, 1 first vertex + dZ, 2 own elevation + dZ, 3 slope only
    float dZ = 0;          // metres
    double slope = 0;      // percent, rising along direction
    double direction = 0;  // radians
};

extern MovimentoZT MovimentoZ;  // read by the cut-and-fill tool
extern double deltaZ;           // the elevation difference last confirmed, metres

// The elevation-move dialog (DLOG 130); no parameter file.
class TScegliMovimento : public Tparametri {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void sceglimov();
    virtual void azzerabutton();

    int16_t modeItem = 5;  // 4, 5, 6, 26 for modes 0 to 3
    int16_t elevItem = 7;  // 7 surface 1, 8 surface 2
    MovimentoZT copia;
};

// The elevation-change dialog (DLOG 156); no parameter file.
class TCambiaZeta : public Tparametri {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    // 1, 2 or 3 (both) after OK, negative after Cancel.
    virtual int16_t CambiaZ();
    virtual void azzerabutton();

    int16_t elevItem = 7;  // 7 surface 1, 8 surface 2, 9 both; 0 after Cancel
    double valore = 0;     // metres
};

// Sets MovimentoZ for the cut-and-fill tool; retraces existing contours and
// refreshes the 3D window. True after OK, false after Cancel.
bool ScegliMovimento();
// Adds deltaZ to the chosen elevations of the selected points after an undo
// snapshot, then contours and ControTria. Nothing after Cancel or with
// nothing selected.
void CambiaZetaDialog();
// Shows the offset (metres) measured by the move tool; after OK dX and dY
// hold the confirmed offset and the selected points have moved by it (undo
// snapshot, contours, ControTria). An offset confirmed as shown keeps its
// exact value. After Cancel nothing has changed. True after OK.
bool SpostaPuntiDialog(double& dX, double& dY);
