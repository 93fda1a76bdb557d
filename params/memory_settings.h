// Memory settings: the capacities the survey tables are made with at the
// next start, kept only in the parameter file "GMEM".
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"

// Dialog ranges; the maxima are also the built-in capacities.
constexpr int32_t kMinElementiGraf = 10, kMaxElementiGraf = 30000;
constexpr int32_t kMinPunti = 100, kMaxPunti = 500000;
constexpr int32_t kMinRecPol = 100, kMaxRecPol = 4000000;

class Tparammemoria : public Tparametri {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    virtual void pmem();

    int32_t elementiGraf = kMaxElementiGraf;
    int32_t punti = kMaxPunti;
    int32_t recPol = kMaxRecPol;
};

// Start-up (inizio set: loads the file into MaxElementiGraf, MaxPunti and
// maxrecpol) and the dialog (inizio clear: edits the file only).
void ParamMemoria();
