/*
 * Keeps three table capacities in a parameter file. With inizio set, pmem copies the file's values
 * into the program's limits; otherwise the dialog edits the file and leaves the running limits
 * alone. Both ways go through leggipar, which supplies checked values or the built-in maxima.
 */
#include "params/memory_settings.h"

#include "foundation/field_codec.h"
#include "params/memory_dialog_items.h"
#include "params/params_resources.h"
#include "platform/alerts.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

// The maxima are declared in two headers; changing one alone stops the build here.
static_assert(kMaxPunti == kMaxPuntiLimite && kMaxRecPol == kMaxRecPolLimit);

namespace {

constexpr const char* kFile = "GMEM";

// An outlier gets hi, not the nearest bound: with 100 to 500000, a stored 50 becomes 500000.
int32_t Checked(long v, int32_t lo, int32_t hi) { return v >= lo && v <= hi ? int32_t(v) : hi; }

}  // namespace

void Tparammemoria::pmem() {
    status = 1;
    itemHit = 0;
    if (inizio) {
        leggipar();
        MaxElementiGraf = elementiGraf;
        MaxPunti = punti;
        maxrecpol = recPol;
        return;
    }
    Dialogo();
}

void Tparammemoria::leggipar() {
    // Set first, so a missing file or a failed read leaves the maxima in place.
    elementiGraf = kMaxElementiGraf;
    punti = kMaxPunti;
    recPol = kMaxRecPol;
    if (OpenParameterFile(kFile)) {
        // The declarators are evaluated left to right, which matches the order written by
        // scrivipar.
        long e = leggilong(), p = leggilong(), r = leggilong();
        if (!uscita) {
            // A damaged file must not size a table: each value out of its
            // dialog range gets the built-in capacity.
            elementiGraf = Checked(e, kMinElementiGraf, kMaxElementiGraf);
            punti = Checked(p, kMinPunti, kMaxPunti);
            recPol = Checked(r, kMinRecPol, kMaxRecPol);
        }
        CloseParameterFile();
    }
    status = 1;
}

void Tparammemoria::scrivipar() {
    if (!CreateParameterFile(kFile)) return;
    scrivilong(elementiGraf);
    scrivilong(punti);
    scrivilong(recPol);
    CloseParameterFile();
}

void Tparammemoria::Display() {
    leggipar();
    ShowInt(0, kMemoryElements, elementiGraf);
    ShowInt(1, kMemoryPoints, punti);
    ShowInt(2, kMemoryContourRecords, recPol);
    thedialog->Draw();
}

void Tparammemoria::inggene(uint8_t silent) {
    if (!silent) {
        // Step 2 fetches items 4, 6 and 8.
        FetchFields(kMemoryElements, 2, 3);
        bool ok = ParseLong(0, kMemoryElements, kMinElementiGraf, kMaxElementiGraf, elementiGraf) &&
                  ParseLong(1, kMemoryPoints, kMinPunti, kMaxPunti, punti) &&
                  ParseLong(2, kMemoryContourRecords, kMinRecPol, kMaxRecPol, recPol);
        if (!ok) thedialog->Draw();
    }
    // OK itself writes the file here, as this dialog has no Save item.
    if (status == 1) scrivipar();
}

void Tparammemoria::Dialogo() {
    // The first three texts repeat the maxima of the header as literals, so change them together.
    platform::ParamText("30000", "500000", "4000000", "");
    if (!OpenDialog()) return;
    status = 1;
    Display();
    DialogLoop(MyMovableFilter, [](int16_t) { return Reaction::Continue; }, [] {});
    CloseDialog();
}

void ParamMemoria() {
    Tparammemoria m;
    m.poni(kItemOk, kItemCancel, 0, 0, kDialogMemory);
    m.pmem();
}
