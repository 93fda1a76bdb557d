/*
 * Holds the column format of XYZ files as global settings and lets a dialog edit the layout and
 * columns through working copies. Formato drives both paths: at start-up it reads the parameter
 * file, otherwise it runs the dialog and writes the file when Save was hit, and afterwards it sets
 * the import and export menu items to match. Display copies the settings into TipoFormNum and
 * DatoPNum, the dialog's clicks work on those, and inggene checks them before copying them back.
 */
#include "params/xyz_format.h"

#include "foundation/field_codec.h"
#include "foundation/menu_items.h"
#include "params/params_resources.h"
#include "platform/alerts.h"
#include "terrain/shell_services.h"

int16_t TipoForm = kFormRiga;
int16_t DatoP[16] = {kColX, kColY, kColZ, kColNessuna};
uint8_t ImpSupCorrente = 0;
uint8_t EspDivid = 0;
int16_t TipoFormNum = kFormRiga;
int16_t DatoPNum[4] = {kColX, kColY, kColZ, kColNessuna};

namespace {

constexpr const char* kFile = "FormParC5";
constexpr int16_t kKindsMenu = 31;
constexpr int16_t kDefaultsItem = 15, kSaveItem = 16;
// The column pop-ups are items 7 to 10, so item minus kFirstPopUp is the index into DatoPNum: item
// 9 shows column 3, DatoPNum[2].
constexpr int16_t kFirstPopUp = 7;
constexpr int16_t kMergeCheck = 20;
constexpr int16_t kFixedLinesCheck = 21;

bool ValidKind(int16_t k) { return k >= 0 && k <= kColNessuna; }

}  // namespace

void XyzFormatDefaults() {
    TipoForm = kFormRiga;
    DatoP[0] = kColX;
    DatoP[1] = kColY;
    DatoP[2] = kColZ;
    DatoP[3] = kColNessuna;
    ImpSupCorrente = 0;
    EspDivid = 0;
}

void TFormatoXYZ::Formato(uint8_t load) {
    status = 1;
    itemHit = 0;
    firstDisplay = 1;
    if (load) {
        leggipar();
        inggene(load);
    } else {
        Dialogo();
        // OK leaves the new format in memory for this run; Save also writes it to the file.
        if (itemHit == saveItem) scrivipar();
    }
    columnInUse = 0;
    for (int i = 0; i < 4; ++i)
        if (DatoP[i] != kColNessuna) columnInUse = 1;
    if (columnInUse) {
        EnableItem(kImportMenu, kItemImportXyz);
        // With columns in use but nowindow set for the plan window, the export item keeps whatever
        // state it had.
        if (!nowindow[kPlanWindow]) EnableItem(kExportMenu, kItemExportXyzAll);
    } else {
        DisableItem(kImportMenu, kItemImportXyz);
        DisableItem(kExportMenu, kItemExportXyzAll);
    }
}

void TFormatoXYZ::leggipar() {
    bool read = OpenParameterFile(kFile);
    // Seven values in the order scrivipar writes them: layout, four column kinds, merge, fixed
    // lines. The file carries no labels, so both methods must change together.
    int16_t v[7] = {};
    if (read) {
        for (int16_t& f : v) f = leggii();
        CloseParameterFile();
    }
    // A damaged file (a layout or kind the reader does not know) gives the
    // defaults, like a missing one.
    bool valid = read && !uscita && (v[0] == kFormRiga || v[0] == kFormTab);
    // Kinds sit one place further on than in DatoP, because v[0] is the layout. The first bad kind
    // ends the loop.
    for (int i = 1; i <= 4 && valid; ++i) valid = ValidKind(v[i]);
    if (valid) {
        TipoForm = v[0];
        for (int i = 0; i < 4; ++i) DatoP[i] = v[i + 1];
        // Any value other than 1 reads as off, so a strange option does not reject the whole file.
        ImpSupCorrente = v[5] == 1;
        EspDivid = v[6] == 1;
    } else {
        XyzFormatDefaults();
    }
    status = 1;
}

void TFormatoXYZ::scrivipar() {
    if (!CreateParameterFile(kFile)) return;
    scrivii(TipoForm);
    for (int i = 0; i < 4; ++i) scrivii(DatoP[i]);
    scrivii(ImpSupCorrente ? 1 : 0);
    scrivii(EspDivid ? 1 : 0);
    CloseParameterFile();
}

void TFormatoXYZ::AggPopItem() {
    if (!thedialog) return;
    for (int16_t item = kFirstPopUp; item < kFirstPopUp + 4; ++item)
        DrawPopUpBox(*thedialog, item, platform::GetMenuItemText(kKindsMenu, DatoPNum[item - kFirstPopUp]));
}

void TFormatoXYZ::Display() {
    // On later calls the other radio button may still be on from before, so it is cleared first.
    if (firstDisplay)
        firstDisplay = 0;
    else
        SetCheck(TipoForm == kFormRiga ? kFormTab : kFormRiga, 0);
    SetCheck(TipoForm, 1);
    SetCheck(kMergeCheck, ImpSupCorrente ? 1 : 0);
    SetCheck(kFixedLinesCheck, EspDivid ? 1 : 0);
    for (int i = 0; i < 4; ++i) DatoPNum[i] = DatoP[i];
    TipoFormNum = TipoForm;
    AggPopItem();
}

void TFormatoXYZ::inggene(uint8_t silent) {
    status = 1;
    if (itemHit != okItem && itemHit != saveItem) return;
    if (!silent) {
        // Two columns may not hold the same kind, but several may be unused. X, Y, X, none fails
        // at i = 0, j = 2; X, Y, none, none passes.
        for (int i = 0; i < 4 && status > 0; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (DatoPNum[i] != kColNessuna && DatoPNum[i] == DatoPNum[j]) status = 0;
    }
    if (status <= 0) {
        platform::StopAlert(kAlertColumnsRepeated);
        // Leaving before the first assignment keeps the old format whole when the choice is
        // refused.
        return;
    }
    for (int i = 0; i < 4; ++i) DatoP[i] = DatoPNum[i];
    TipoForm = TipoFormNum;
    // The check boxes have no working copies: the dialog's controls hold their state until this
    // point.
    ImpSupCorrente = GetCheck(kMergeCheck) == 1;
    EspDivid = GetCheck(kFixedLinesCheck) == 1;
}

void TFormatoXYZ::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    DialogLoop(
        MyFilterForm,
        [this](int16_t item) {
            if (item == kFormRiga || item == kFormTab)
                RadioBoxItem(TipoFormNum);
            else if (item == kMergeCheck || item == kFixedLinesCheck)
                CambiaCheck(0);
            return Reaction::Continue;
        },
        [this] {
            // Rereads the file, so saved values come back; the fixed defaults apply when the file
            // is missing or damaged. Display must follow to refresh the working copies.
            leggipar();
            Display();
        });
    CloseDialog();
}

bool MyFilterForm(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item) {
    // Return as a plain key-down is OK too, not only as an auto-key.
    if (ReturnHitsItem1(event, item)) return true;
    if (event.what != platform::mouseDown) return false;
    int16_t hit = dialog.FindItem(Point{event.where.v, event.where.h});
    if (hit < kFirstPopUp || hit >= kFirstPopUp + 4) return false;
    // The item is reported as hit even though the menu has already been handled here; the dialog's
    // item handler does nothing more for pop-ups.
    item = hit;
    PopUp(hit, kKindsMenu, 4, DatoPNum[hit - kFirstPopUp]);
    return true;
}

uint8_t FormatoXYZ(uint8_t load) {
    StatusText statusText(kStrXyzFormat);
    TFormatoXYZ f;
    f.poni(kItemOk, kItemCancel, kSaveItem, kDefaultsItem, kDialogXyzFormat);
    f.Formato(load);
    if (load) return 1;
    return f.itemHit != f.cancelItem ? 1 : 0;
}
