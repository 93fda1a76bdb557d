// The column format of XYZ coordinate files: one field per line or one point
// per line, what each of the four columns holds, the import's merge option
// and the export of fixed lines; kept in the parameter file "FormParC5".
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"

// Column kinds (items of MENU 31).
enum : int16_t { kColX = 1, kColY = 2, kColZ = 3, kColNome = 4, kColNumero = 5, kColNessuna = 6 };
// Layouts (the item numbers of their radio buttons).
enum : int16_t { kFormRiga = 11, kFormTab = 13 };

extern int16_t TipoForm;        // 11 one field per line, 13 one point per line (TAB-separated)
extern int16_t DatoP[16];       // kinds of columns 1 to 4 (entries 0 to 3)
extern uint8_t ImpSupCorrente;  // an import merges into the current model
extern uint8_t EspDivid;        // an export also writes the fixed lines
// The dialog's working copies.
extern int16_t TipoFormNum;
extern int16_t DatoPNum[4];

// Layout 11, columns X, Y, Z, none, both options off.
void XyzFormatDefaults();

// The XYZ format dialog (DLOG 2017).
class TFormatoXYZ : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void AggPopItem();
    virtual void Formato(uint8_t load);

    uint8_t firstDisplay = 0;
    uint8_t columnInUse = 0;
};

// Menu command (load 0), start-up load (load = inizio); 1 unless cancelled.
uint8_t FormatoXYZ(uint8_t load);
// Return and Enter hit OK; a click on a column pop-up chooses its kind.
bool MyFilterForm(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item);
