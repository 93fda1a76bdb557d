/*
 * Shared machinery of the parameter dialogs: opening, event loop, text fields, radio buttons,
 * pop-ups and parameter files. A derived class shows its values with ShowReal or ShowInt, runs
 * DialogLoop, and on OK fetches and parses the fields in its own inggene. status links these
 * steps: the parsers set it, and the loop ends on OK or Save only while it is positive. File
 * access shares RefNum and the error flag uscita between open, transfer and close.
 */
#include "params/parameter_dialog.h"

#include <string>

#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "platform/alerts.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/view_services.h"

platform::Dialog* thedialog = nullptr;
// Indexed by field number, not dialog item; stringhd keeps the item of each field.
PStr255 stdato[18];
int16_t stringhd[18] = {};
int16_t inx = 0;
int16_t kind = 0;
Rect box = {0, 0, 0, 0};
int16_t noitem = 0;

namespace {

std::unique_ptr<platform::Dialog> gOpenDialog;
PStr255 gShown[18];  // the text each edit field was given by the program
std::string gWritingPath;  // the parameter file being written, empty when none

// Resource number of each entry of the program's menu table (index 0 first).
int16_t MenuOfSlot(int16_t index) {
    // Zero marks a slot without a menu, and PopUpOn ignores it. PopUp2 counts from 1, so its menu
    // 13 reads index 12 and gets resource 41.
    static const int16_t kMenus[21] = {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 41, 42, 0, 44, 103, 0, 0, 0, 0};
    return index >= 0 && index < 21 ? kMenus[index] : 0;
}

}  // namespace

void Tparametri::poni(int16_t ok, int16_t cancel, int16_t save, int16_t defaults, int16_t dialog) {
    okItem = ok;
    cancelItem = cancel;
    saveItem = save;
    defaultsItem = defaults;
    dialogId = dialog;
}

// group is the caller's own field and must still name the lit button on entry; the new one comes
// from itemHit.
void Tparametri::RadioBoxItem(int16_t& group) {
    SetCheck(group, 0);
    group = itemHit;
    SetCheck(group, 1);
}

void Tparametri::CambiaCheck(int16_t) { SetCheck(itemHit, GetCheck(itemHit) == 1 ? 0 : 1); }

bool Tparametri::OpenDialog() {
    // gOpenDialog owns the dialog and thedialog merely points to it. Opening a second one through
    // here destroys the first.
    gOpenDialog = platform::GetNewDialog(dialogId);
    thedialog = gOpenDialog.get();
    if (!thedialog) return false;
    if (gHasAppearence) thedialog->SetDefaultItem(1);
    return true;
}

void Tparametri::CloseDialog() {
    gOpenDialog.reset();
    thedialog = nullptr;
}

// Returns after an accepted OK or Save, or after Cancel; the caller tells them apart by itemHit.
// Cancel skips inggene, sets status back to 1 and then runs onCancel if there is one.
void Tparametri::DialogLoop(platform::ModalFilter filter, const std::function<Reaction(int16_t)>& react,
                            const std::function<void()>& onDefaults, const std::function<void()>& onCancel) {
    for (;;) {
        itemHit = thedialog->ModalStep(filter);
        if (itemHit == cancelItem) break;
        // A zero saveItem means there is no such button. Without that test, the item 0 that
        // MyMovableFilter reports after an update would count as Save.
        if (itemHit == okItem || (saveItem && itemHit == saveItem)) {
            inggene(0);
        } else if (defaultsItem && itemHit == defaultsItem) {
            onDefaults();
            // Clears a failure left by an earlier refused field.
            status = 1;
        } else if (itemHit) {
            react(itemHit);
        }
        if (status > 0 && (itemHit == okItem || (saveItem && itemHit == saveItem))) return;
    }
    status = 1;
    if (onCancel) onCancel();
}

void Tparametri::SetCheck(int16_t item, int16_t value) {
    if (thedialog && item > 0) thedialog->SetValue(item, value);
}

int16_t Tparametri::GetCheck(int16_t item) { return thedialog ? thedialog->GetValue(item) : 0; }

void Tparametri::ShowField(int field, int16_t item) {
    stringhd[field] = item;
    // Remembers the text as shown, so that Edited can later tell whether the user changed it.
    gShown[field] = stdato[field];
    if (thedialog) thedialog->SetItemText(item, stdato[field]);
}

void Tparametri::ShowReal(int field, int16_t item, double value, double factor, int16_t decimals) {
    rtostr(value / factor, decimals, stdato[field]);
    ShowField(field, item);
}

void Tparametri::ShowInt(int field, int16_t item, int32_t value) {
    stdato[field] = PStr255(std::to_string(value).c_str());
    ShowField(field, item);
}

// Lets an untouched field keep its full precision: a setting of 10.004 shown as 10.00 stays
// 10.004, where parsing the text back would round it to 10.
bool Tparametri::Edited(int field) const { return stdato[field] != gShown[field]; }

void Tparametri::FetchFields(int16_t first, int16_t step, int count) {
    for (int i = 0; i < count; ++i) stdato[i] = thedialog->GetItemText(int16_t(first + i * step));
}

void Tparametri::SelectFailed(int16_t item) {
    if (!thedialog) return;
    // For these two statuses one character is selected, at the position the parser left in inx;
    // otherwise the whole text is.
    if (status == -3 || status == 0)
        thedialog->SelectText(item, inx, int16_t(inx + 1));
    else
        thedialog->SelectText(item, 0, 100);
}

bool Tparametri::ParseReal(int field, int16_t item, double min, double max, double factor,
                           double& setting, bool nonZero) {
    double value = 0;
    status = strtofp(min, max, stdato[field], value, inx);
    // With bounds 0.1 to 500 a typed 0 becomes status -2; with -5000 to 5000 it is accepted unless
    // nonZero is set.
    if (status == 1 && value == 0 && (nonZero || min > 0 || max < 0)) {
        // The parser lets a zero through unranged; here it would divide by
        // zero or loop.
        status = max < 0 ? -1 : -2;
        sbaglio(status);
    }
    if (status != 1) {
        SelectFailed(item);
        return false;
    }
    // The text is checked even when unedited, but the setting changes only after an edit. min and
    // max apply before the factor, in displayed units.
    if (Edited(field)) setting = value * factor;
    return true;
}

bool Tparametri::ParseInt(int field, int16_t item, int16_t min, int16_t max, int16_t& setting) {
    // The 16-bit parse is the 32-bit one within 16-bit bounds.
    int32_t value = setting;
    if (!ParseLong(field, item, min, max, value)) return false;
    // The narrowing loses nothing: value is either the old 16-bit setting or was parsed within
    // 16-bit bounds.
    setting = int16_t(value);
    return true;
}

bool Tparametri::ParseLong(int field, int16_t item, int32_t min, int32_t max, int32_t& setting) {
    long value = 0;
    status = strtoint(long(min), long(max), stdato[field], value, inx);
    if (status != 1) {
        SelectFailed(item);
        return false;
    }
    if (Edited(field)) setting = int32_t(value);
    return true;
}

// The counterpart of the member function for dialogs that run their own loop; it takes the new
// button from noitem.
void RadioBoxItem(int16_t& current) {
    if (!thedialog) return;
    thedialog->SetValue(current, 0);
    current = noitem;
    thedialog->SetValue(current, 1);
}

void DrawPopUpBox(platform::Dialog& dialog, int16_t item, const PString& text) {
    Rect r = dialog.ItemRect(item);
    using Op = platform::DialogDrawOp;
    const RGBColor white{65535, 65535, 65535}, black{0, 0, 0};
    // The fill comes first so that it does not cover the rest. Points are given as vertical, then
    // horizontal; the two lines below and to the right start 3 pixels in and form a shadow.
    std::vector<Op> ops;
    ops.push_back({Op::Fill, r, white, {}, {}, ""});
    ops.push_back({Op::Frame, r, black, {}, {}, ""});
    ops.push_back({Op::Line, {}, black, {r.bottom, int16_t(r.left + 3)}, {r.bottom, r.right}, ""});
    ops.push_back({Op::Line, {}, black, {r.bottom, r.right}, {int16_t(r.top + 3), r.right}, ""});
    ops.push_back({Op::Text, {}, black, {int16_t(r.bottom - 3), int16_t(r.left + 15)}, {},
                   platform::ToUtf8(text)});
    dialog.SetItemDrawing(item, std::move(ops));
}

namespace {

void PopUpOn(int16_t item, int16_t menuId, int16_t labelOffset, int16_t& choice) {
    if (!thedialog || menuId == 0) return;
    box = thedialog->ItemRect(item);
    int16_t chosen = thedialog->PopUpMenu(item, menuId, choice);
    // A result of 0 or less keeps the old choice, and the box is redrawn with it.
    if (chosen > 0) choice = chosen;
    DrawPopUpBox(*thedialog, item, platform::GetMenuItemText(menuId, choice));
}

}  // namespace

void PopUp2(int16_t item, int16_t menu, int16_t labelOffset, int16_t& choice) {
    PopUpOn(item, MenuOfSlot(int16_t(menu - 1)), labelOffset, choice);
}

void PopUp(int16_t item, int16_t menuId, int16_t labelOffset, int16_t& choice) {
    // A resource number outside 25 to 36 is turned into 0, so the call does nothing.
    PopUpOn(item, menuId >= 25 && menuId <= 36 ? menuId : 0, labelOffset, choice);
}

bool ReturnHitsItem1(const platform::EventRecord& event, int16_t& item) {
    if ((event.what != platform::keyDown && event.what != platform::autoKey) ||
        ((event.message & 0xFF) != 13 && (event.message & 0xFF) != 3))
        return false;
    item = 1;
    return true;
}

// Keeps the program's other windows drawn while a dialog is up. Return and Enter become item 1,
// other events except updates go back to the dialog, and the message of an update tells which
// window to redraw.
bool MyMovableFilter(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item) {
    if (ReturnHitsItem1(event, item)) return true;
    if (event.what != platform::updateEvt) return false;
    Views().aggtesti();
    int16_t window = int16_t(event.message);
    if (window == k3DWindow) {
        Views().UpdateVistaQD3D();
    } else if (window >= kPlanWindow && window <= kDataWindow) {
        if (window == kDataWindow) DrawDatiCorr();
        if (window == kPlanWindow) DrawOperazCorr();
        if (window <= kAxonWindow) DrawPallette(window);
        Views().drawdisplay(window);
    } else {
        platform::ParamText(PStr255(RisCalc.etichetta), PStr255(""), PStr255(""), PStr255(""));
        dialog.Draw();
    }
    // The update is finished here; item 0 makes DialogLoop go round again without reacting.
    item = 0;
    return true;
}

// Clears uscita, so a caller can test it after its reads. A file that cannot be opened just gives
// false without an error report, and the caller falls back on defaults.
bool OpenParameterFile(const char* name) {
    uscita = 0;
    std::string path = platform::FindFileNoCase(platform::ParameterFolder(false), name);
    int16_t ref = 0;
    if (platform::FSOpenFile(path, platform::FileMode::Read, ref) != platform::noErr) return false;
    RefNum = ref;
    gWritingPath.clear();
    return true;
}

bool CreateParameterFile(const char* name) {
    uscita = 0;
    std::string folder = platform::ParameterFolder(true);
    std::string path = platform::FindFileNoCase(folder, name);
    int16_t ref = 0;
    platform::OSErr e = platform::FSOpenFile(path, platform::FileMode::Replace, ref);
    ioerr2(e);
    if (e != platform::noErr) return false;
    RefNum = ref;
    // A path that is not empty tells CloseParameterFile that the file was opened for writing.
    gWritingPath = path;
    return true;
}

void CloseParameterFile() {
    // A file whose writing failed is discarded instead of closed. Otherwise uscita is tested again
    // after the close, so type and creator are set only if it is still clear.
    if (!gWritingPath.empty() && uscita) {
        platform::FSDiscardFile(RefNum);
    } else {
        ioerr2(platform::FSCloseFile(RefNum));
        if (!gWritingPath.empty() && !uscita)
            platform::SetFileTypeCreator(gWritingPath, "KECP", "KELC");
    }
    gWritingPath.clear();
    RefNum = 0;
}
