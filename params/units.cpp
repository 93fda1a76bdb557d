/*
 * Holds the factors that turn lengths, areas and volumes into metres, square metres and cubic
 * metres, and lets the user choose units and decimals. The event filter writes each pop-up choice
 * straight into UnitaMCorrente, and inggene then derives the factors from the chosen types.
 * Because the live values are edited, opz keeps a copy for undoing them. A load only reads the
 * file and opens no dialog.
 */
#include "params/units.h"

#include <cmath>

#include "foundation/field_codec.h"
#include "params/params_resources.h"
#include "params/units_dialog_items.h"
#include "terrain/shell_services.h"


namespace {

// Indexed by unit type 1 to 7, in the order of kLabels; entry 0 only fills the place. The foot is
// twelve of these inches: 12 x 0.025400508 = 0.304806096.
constexpr double kLength[8] = {1, 0.001, 0.01, 1, 1000, 0.025400508, 0.304806096, 1609.344};
constexpr double kAreaMetric[5] = {1, 0.000001, 0.0001, 1, 1000000};
constexpr double kVolumeMetric[5] = {1, 0.000000001, 0.000001, 1, 1000000000};
const char* const kLabels[8] = {"", "mm", "cm", "m", "km", "\"", "'", "M"};

bool ValidType(int16_t t) { return t >= 1 && t <= 7; }

// Pop-up items of the units dialog with their menus; the decimals items
// follow each unit item.
struct PopItem {
    int16_t item;
    int16_t menu;
    // A member pointer, so one table serves both the drawing and the filter for all four
    // quantities.
    UnitaT UnitaMisuraT::*unit;
};
constexpr PopItem kPopItems[4] = {{kUnitsLength, 33, &UnitaMisuraT::lunghezza},
                                  {kUnitsElevation, 33, &UnitaMisuraT::quota},
                                  {kUnitsArea, 34, &UnitaMisuraT::area},
                                  {kUnitsVolume, 35, &UnitaMisuraT::volume}};
constexpr int16_t kDecimalsMenu = 36;

}  // namespace

double FattoreLunghezza(int16_t tipo) { return ValidType(tipo) ? kLength[tipo] : 1; }

double FattoreArea(int16_t tipo) {
    if (!ValidType(tipo)) return 1;
    return tipo <= 4 ? kAreaMetric[tipo] : kLength[tipo] * kLength[tipo];
}

double FattoreVolume(int16_t tipo) {
    if (!ValidType(tipo)) return 1;
    return tipo <= 4 ? kVolumeMetric[tipo] : kLength[tipo] * kLength[tipo] * kLength[tipo];
}

// Types 5 to 7 measure the sheet in inches, the metric ones in centimetres.
double FattoreFoglio(int16_t tipoLunghezza) { return tipoLunghezza > 4 ? kInchCm : 1; }

void UnitaDefaults(UnitaMisuraT& u) {
    u.lunghezza = u.quota = u.area = u.volume = UnitaT{1, 3, 2};
    u.fattoreFoglio = 1;
}

// Repairs only what is out of range and returns false if it had to. The type is checked first
// because a bad factor is rebuilt from it. A positive factor that does not match its type is kept.
bool CheckUnits(UnitaMisuraT& u) {
    bool ok = true;
    double (*const kFactor[4])(int16_t) = {FattoreLunghezza, FattoreLunghezza, FattoreArea,
                                           FattoreVolume};
    UnitaT* q[4] = {&u.lunghezza, &u.quota, &u.area, &u.volume};
    for (int i = 0; i < 4; ++i) {
        if (!ValidType(q[i]->tipo)) {
            q[i]->tipo = 3;
            q[i]->fattore = 1;
            ok = false;
        }
        if (!std::isfinite(q[i]->fattore) || q[i]->fattore <= 0) {
            q[i]->fattore = kFactor[i](q[i]->tipo);
            ok = false;
        }
        if (q[i]->decimali < 0 || q[i]->decimali > kMaxDecimali) {
            q[i]->decimali = 2;
            ok = false;
        }
    }
    if (!std::isfinite(u.fattoreFoglio) || u.fattoreFoglio <= 0) {
        u.fattoreFoglio = FattoreFoglio(u.lunghezza.tipo);
        ok = false;
    }
    return ok;
}

void TUnita::opz(uint8_t load) {
    status = 1;
    // Taken before anything can change the units, so that the dialog can put them back.
    copia = UnitaMCorrente;
    itemHit = 0;
    if (load) {
        leggipar();
        return;
    }
    Dialogo();
    if (itemHit == saveItem) scrivipar();
}

// The defaults go in first and the file is read into a local, so a missing or cut-short file
// leaves metres with two decimals and never a partial set.
void TUnita::leggipar() {
    uscita = 0;
    UnitaDefaults(UnitaMCorrente);
    if (!OpenParameterFile("UnitParC")) return;
    UnitaMisuraT u;
    for (UnitaT* q : {&u.lunghezza, &u.quota, &u.area, &u.volume}) {
        q->fattore = leggir();
        q->tipo = leggii();
        q->decimali = leggii();
    }
    u.fattoreFoglio = leggir();
    if (!uscita) {
        CheckUnits(u);
        UnitaMCorrente = u;
    }
    CloseParameterFile();
    status = 1;
}

// Four records of factor, type and decimals, then the sheet factor: the order leggipar expects.
void TUnita::scrivipar() {
    if (!CreateParameterFile("UnitParC")) return;
    const UnitaMisuraT& u = UnitaMCorrente;
    for (const UnitaT* q : {&u.lunghezza, &u.quota, &u.area, &u.volume}) {
        scrivir(double(q->fattore));
        scrivii(q->tipo);
        scrivii(q->decimali);
    }
    scrivir(double(u.fattoreFoglio));
    CloseParameterFile();
}

void TUnita::AggPopItem() {
    if (!thedialog) return;
    for (const PopItem& p : kPopItems) {
        const UnitaT& u = UnitaMCorrente.*(p.unit);
        DrawPopUpBox(*thedialog, p.item, platform::GetMenuItemText(p.menu, u.tipo));
        // Menu entries count from 1 while decimals start at 0, so two decimals is entry 3.
        DrawPopUpBox(*thedialog, int16_t(p.item + 2),
                     platform::GetMenuItemText(kDecimalsMenu, int16_t(u.decimali + 1)));
    }
}

void TUnita::Display() {
    AggPopItem();
    thedialog->Draw();
}

// Types and decimals are already in place, so only the factors are brought into line and no field
// is parsed. Without this step a new type would keep the old unit's factor.
void TUnita::inggene(uint8_t) {
    UnitaMisuraT& u = UnitaMCorrente;
    if (ValidType(u.lunghezza.tipo)) u.lunghezza.fattore = FattoreLunghezza(u.lunghezza.tipo);
    if (ValidType(u.quota.tipo)) u.quota.fattore = FattoreLunghezza(u.quota.tipo);
    if (ValidType(u.area.tipo)) u.area.fattore = FattoreArea(u.area.tipo);
    if (ValidType(u.volume.tipo)) u.volume.fattore = FattoreVolume(u.volume.tipo);
    u.fattoreFoglio = FattoreFoglio(u.lunghezza.tipo);
}

void TUnita::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    // The last handler restores the copy, since the choices went directly into the live units.
    DialogLoop(
        MyFilterUnita, [](int16_t) { return Reaction::Continue; },
        [this] {
            leggipar();
            Display();
        },
        [this] { UnitaMCorrente = copia; });
    CloseDialog();
}

// Returns true when it has dealt with the event and set item; false leaves the event to the normal
// handling. Mouse clicks on items outside 4 to 18 are passed on.
bool MyFilterUnita(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item) {
    if (ReturnHitsItem1(event, item)) return true;
    if (event.what != platform::mouseDown) return false;
    int16_t hit = dialog.FindItem(Point{event.where.v, event.where.h});
    if (hit < 4 || hit > 18) return false;
    item = hit;
    for (const PopItem& p : kPopItems) {
        UnitaT& u = UnitaMCorrente.*(p.unit);
        if (hit == p.item) {
            PopUp(hit, p.menu, 1, u.tipo);
        } else if (hit == p.item + 2) {
            // Converted to the menu's count and back: entry 3 means two decimals.
            int16_t choice = int16_t(u.decimali + 1);
            PopUp(hit, kDecimalsMenu, 1, choice);
            u.decimali = int16_t(choice - 1);
        }
    }
    return true;
}

// An invalid type leaves the item's text as it was.
void PoniUnitaMisura(platform::Dialog& dialog, int16_t item, int16_t tipo) {
    if (tipo < 1 || tipo > 7) return;
    dialog.SetItemText(item, PStr255(kLabels[tipo]));
}

// Uses the same limit as FattoreFoglio, so the label agrees with the factor.
void PoniUnitaMisuraFoglio(platform::Dialog& dialog, int16_t item) {
    dialog.SetItemText(item, PStr255(UnitaMCorrente.lunghezza.tipo > 4 ? "\"" : "cm"));
}

void OpzioniUnita(uint8_t load) {
    StatusText status(kStrMeasuringUnits);
    TUnita u;
    u.poni(kItemOk, kItemCancel, kUnitsSave, kUnitsDefaults, kDialogUnits);
    u.opz(load);
}
