// The parameter-dialog framework: the base of every settings and data-entry
// dialog, the conventions of the parameter files, and the pop-ups and event
// filter the dialogs share.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/pascal_string.h"
#include "platform/dialogs.h"
#include "platform/qd_types.h"

extern platform::Dialog* thedialog;  // the modal dialog being run
extern PStr255 stdato[18];           // texts of the edit items, by field
extern int16_t stringhd[18];         // the item numbers of those edit items
extern int16_t inx;                  // first bad character of the last parse
extern int16_t kind;                 // kind and rectangle of the last item lookup
extern Rect box;
extern int16_t noitem;               // item hit of the dialogs outside this framework

// One dialog run (or one silent load at start-up); made on the stack by its
// family's entry operation. Objects are never deleted through this class.
class Tparametri {
public:
    virtual void poni(int16_t ok, int16_t cancel, int16_t save, int16_t defaults, int16_t dialog);
    virtual void leggipar() {}
    virtual void scrivipar() {}
    virtual void Display() {}
    virtual void inggene(uint8_t silent) {}
    // Switches off the button group names, stores itemHit into it and
    // switches that one on.
    virtual void RadioBoxItem(int16_t& group);
    // Toggles check box itemHit (1 becomes 0, anything else 1).
    virtual void CambiaCheck(int16_t unused);
    virtual void Dialogo() {}

    int16_t okItem = 0;
    int16_t cancelItem = 0;
    int16_t saveItem = 0;      // applies and saves; 0 none
    int16_t defaultsItem = 0;  // reloads the saved values; 0 none
    int16_t dialogId = 0;
    int16_t itemHit = 0;
    int16_t status = 1;        // > 0 valid; <= 0 the last validation failed

protected:
    Tparametri() = default;
    ~Tparametri() = default;

    // What an item did: an ordinary item (Continue), or an apply or fit
    // button that validated the fields (Repeat). The loop goes on after both.
    enum class Reaction { Continue, Repeat };

    // Makes thedialog from dialogId, item 1 the default button; false when
    // the resource is missing.
    bool OpenDialog();
    void CloseDialog();

    // The common loop of the settings dialogs. react gets every item but OK,
    // Cancel, Save and Defaults; OK and Save run inggene(0) and end the loop
    // when it accepts (status > 0); Defaults runs onDefaults then status = 1.
    // Cancel is always enabled: a refused value never reached its setting,
    // so it ends the loop (status 1 again) and runs onCancel.
    void DialogLoop(platform::ModalFilter filter, const std::function<Reaction(int16_t)>& react,
                    const std::function<void()>& onDefaults, const std::function<void()>& onCancel = {});

    // Check boxes and radio buttons of thedialog.
    void SetCheck(int16_t item, int16_t value);
    int16_t GetCheck(int16_t item);

    // stdato[field] into edit item (remembered in stringhd[field]).
    void ShowField(int field, int16_t item);
    // Shows value / factor with decimals in field and item.
    void ShowReal(int field, int16_t item, double value, double factor, int16_t decimals);
    void ShowInt(int field, int16_t item, int32_t value);
    // The texts of count edit items first, first + step, ... into stdato.
    void FetchFields(int16_t first, int16_t step, int count);

    // True when the text of field differs from what the program showed.
    bool Edited(int field) const;
    // Parses stdato[field] against min..max (display units) and stores
    // value x factor into setting when valid and edited (a text left as shown
    // keeps the setting's full precision); on failure the parser's alert,
    // status <= 0, the bad text selected in item, setting untouched. A
    // dialog parses into copies and stores them once all are valid. A zero
    // outside min..max, or any zero when nonZero, is refused as too small.
    bool ParseReal(int field, int16_t item, double min, double max, double factor, double& setting,
                   bool nonZero = false);
    bool ParseInt(int field, int16_t item, int16_t min, int16_t max, int16_t& setting);
    bool ParseLong(int field, int16_t item, int32_t min, int32_t max, int32_t& setting);
    void SelectFailed(int16_t item);
};

// RadioBoxItem of the dialogs outside the framework, with noitem as the hit.
void RadioBoxItem(int16_t& current);

// Pops up menu slot menu (1-based into the program's menu table) at item,
// its label item - labelOffset; choice holds the marked item and receives
// the chosen one (unchanged when dismissed). Redraws the item's box.
void PopUp2(int16_t item, int16_t menu, int16_t labelOffset, int16_t& choice);
// The same on the dialog pop-up menu menuId (25 to 36).
void PopUp(int16_t item, int16_t menuId, int16_t labelOffset, int16_t& choice);
// Paints a pop-up box: white, black frame, drop shadow, text.
void DrawPopUpBox(platform::Dialog& dialog, int16_t item, const PString& text);

// True with item 1 for a Return or Enter key.
bool ReturnHitsItem1(const platform::EventRecord& event, int16_t& item);
// Return and Enter hit item 1; updates of the windows behind are redrawn.
bool MyMovableFilter(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item);

// Parameter files: in the parameter folder, names matched without regard to
// letter case, type KECP creator KELC, fields big-endian through the codec.
// Opens name for reading: uscita cleared, RefNum set; false when it is
// missing or cannot be opened (no alert).
bool OpenParameterFile(const char* name);
// Opens name for writing its new contents (created when missing); false
// after the file-error alert.
bool CreateParameterFile(const char* name);
// Closes the file of RefNum (result to ioerr2). A file being written is kept
// only when nothing failed (uscita clear); otherwise the old one stays.
void CloseParameterFile();
