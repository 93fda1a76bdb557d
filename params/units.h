// Measuring units: every length, elevation, area and volume is held in metres
// (square, cubic metres) and every sheet measure in centimetres; the units
// record decides how values are shown, typed, imported and exported: shown as
// value / factor with the quantity's decimals, typed values times the factor.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "terrain/settings.h"  // UnitaMisuraT, UnitaMCorrente

constexpr double kInchCm = 2.5400508;
constexpr int16_t kMaxDecimali = 8;  // the decimals menu offers 0 to 8

// Metres (m2, m3) per unit of type 1 to 7; 1 for any other type.
double FattoreLunghezza(int16_t tipo);
double FattoreArea(int16_t tipo);
double FattoreVolume(int16_t tipo);
// Centimetres per sheet unit for a length type.
double FattoreFoglio(int16_t tipoLunghezza);

// Metres, 2 decimals, sheet in centimetres.
void UnitaDefaults(UnitaMisuraT& u);
// Makes a record read from a file usable: a type outside 1 to 7 gives the
// metre with factor 1; a factor that is zero, negative, infinite or not a
// number is taken from its type; decimals outside 0 to 8 become 2. Factors
// that are valid but do not match their types are kept. True when nothing
// had to change.
bool CheckUnits(UnitaMisuraT& u);

class TUnita : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void AggPopItem();
    virtual void opz(uint8_t load);

    UnitaMisuraT copia;  // the record when the dialog started
};

// Menu command (load 0) and start-up load (load = inizio).
void OpzioniUnita(uint8_t load);
// The units dialog's filter: Return and Enter hit 1; a click on a pop-up
// chooses from its menu straight into UnitaMCorrente.
bool MyFilterUnita(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item);

// The label of unit type 1 to 7 ("mm", "cm", "m", "km", '"', "'", "M") into
// item; other types leave it unchanged.
void PoniUnitaMisura(platform::Dialog& dialog, int16_t item, int16_t tipo);
// '"' when the length unit is imperial, else "cm".
void PoniUnitaMisuraFoglio(platform::Dialog& dialog, int16_t item);
