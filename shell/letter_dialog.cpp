/*
 * Runs the modal dialog that asks for a section letter, with the text field as the one source of
 * the answer. A click in the list copies its row into the field, and a double click does the same
 * and then goes through the check that OK uses. The drawing state is saved first and restored on
 * each return.
 */
#include "shell/letter_dialog.h"

#include <string>
#include <vector>

#include "platform/alerts.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "shell/shell_resources.h"
#include "terrain/view_services.h"

namespace {

constexpr int16_t kOK = 1, kCancel = 2, kField = 6, kList = 7, kDoubleClick = 21, kClick = 22;
constexpr int16_t kLetters = 20;

std::string Letter(int n) { return std::string(1, char('A' + n - 1)); }

void CopySelectedRow(platform::Dialog& d) {
    const int16_t row = d.SelectedRow(kList);
    if (row >= 0) d.SetItemText(kField, platform::FromUtf8(Letter(row + 1)));
}

}  // namespace

bool D_SCELTA_OPE(const PStr255& title, int16_t count, int16_t maxPreset, int16_t current, int16_t& chosen) {
    chosen = 0;
    SaveRecord state;
    SaveStato(state);
    platform::ParamText(title, PStr255(""), PStr255(""), PStr255(""));
    std::unique_ptr<platform::Dialog> d = platform::GetNewDialog(kDialogSectionLetter);
    if (!d) {
        RestoreStato(state);
        return false;
    }
    d->SetDefaultItem(kOK);
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i) rows.push_back(Letter(i));
    d->SetListRows(kList, rows, kClick, kDoubleClick);
    // A current letter above maxPreset selects no row, though the field below is still preset to
    // it.
    if (current > 0 && current <= maxPreset) d->SelectRow(kList, int16_t(current - 1));
    d->SetItemText(kField, platform::FromUtf8(current > 0 ? Letter(current) : "A"));
    bool ok = false;
    for (;;) {
        const int16_t item = d->ModalStep(nullptr);
        if (item == kCancel) break;
        if (item == kClick) {
            CopySelectedRow(*d);
            continue;
        }
        if (item != kOK && item != kDoubleClick) continue;
        if (item == kDoubleClick) CopySelectedRow(*d);
        const PStr255 text = d->GetItemText(kField);
        const int n = text.Lengthp();
        char c = n >= 1 ? char(text[1]) : 0;
        // Only a to t are raised, so u stays lower case and fails the range test. An accepted C
        // gives chosen 3.
        if (c >= 'a' && c <= 't') c = char(c - 'a' + 'A');
        if (n == 1 && c >= 'A' && c < 'A' + kLetters) {
            chosen = int16_t(c - 'A' + 1);
            ok = true;
            break;
        }
        platform::SysBeep(100);
        // With two or more characters the selection covers the second one; otherwise it takes in
        // the whole field.
        if (n >= 2)
            d->SelectText(kField, 1, 2);
        else
            d->SelectText(kField, 0, 100);
    }
    d.reset();
    RestoreStato(state);
    return ok;
}
