// The colour dialog (DLOG 137): names, tints, pens, added and deleted
// colours, kept in the parameter file "ParamColor"; and the recolouring of
// the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "params/colour_table.h"
#include "params/parameter_dialog.h"

extern int16_t PennaColorNum[kMaxColori];  // the dialog's working pens
extern int16_t IndiceColore;               // the colour shown in the dialog
extern int16_t OldIndiceColore;            // the one shown before the last pop-up choice

class TSceltaColori : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void AggPopItem();
    virtual void AggiungiColore();
    virtual void CancellaColore();
    virtual void Scelta(uint8_t loadOnly);

    unsigned char nomi[kMaxColori][22] = {};  // working names
    RGBColor colori[kMaxColori] = {};         // working colours
    int16_t conta = 0;                        // working count
    RGBColor offerto{0, 0, 0};                // the colour offered to the picker
    Point posPicker{0, 0};

private:
    // A deletion of the working copy (colour, count before it), applied to
    // the colour indices of points and texts only when the table is.
    struct Cancellazione {
        int16_t indice, conta;
    };
    std::vector<Cancellazione> cancellate_;
    void LoadWorkingCopy();
    void DrawSwatch();
    void RenumberColours() const;
};

// Start-up load (loadOnly 1) or the colour dialog (0).
void SceltaColori(uint8_t loadOnly);
// Return and Enter hit OK; clicks on the colour and pen pop-ups choose.
bool MyFilterColor(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item);
// Gives colour to the selected points (one undo snapshot) or the selected
// text element (no snapshot); invalidates the plan.
void CambiaColoreSelezionati(int16_t colour);
// The colour index a point or text of colour v has after deleting colour
// indice from a table of conta colours.
int16_t ColourAfterDeletion(int16_t v, int16_t indice, int16_t conta);
