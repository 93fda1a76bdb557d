/*
 * Edits a working copy of the colour table and replaces the live one in a single step. Scelta
 * takes one of two paths: at start-up, leggipar fills the working copy from the parameter file and
 * inggene applies it silently; otherwise the live table is copied and Dialogo runs until OK, Save
 * or Cancel. Deletions are logged as they happen, and points and texts are renumbered when the
 * edited table is applied, so Cancel has nothing to undo in the drawing. The working pens and the
 * shown index are globals, because the event filter changes them too; it finds the running dialog
 * through gDialog.
 */
#include "params/colour_dialog.h"

#include <algorithm>
#include <cstring>

#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "params/params_resources.h"
#include "platform/alerts.h"
#include "platform/color_picker.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "terrain/undo.h"
#include "terrain/graphic_elements.h"
#include "terrain/view_services.h"

int16_t PennaColorNum[kMaxColori] = {};
int16_t IndiceColore = 1;
int16_t OldIndiceColore = 1;

namespace {

constexpr const char* kFile = "ParamColor";
constexpr int16_t kSaveItem = 9, kDefaultsItem = 10, kNameItem = 4, kColourPopUp = 7, kPenPopUp = 8, kSwatch = 13, kAdd = 14, kDelete = 15;

TSceltaColori* gDialog = nullptr;  // the dialog the filter serves

// A changed name gets zeros past its end, so that files do not depend on
// the names it replaced; an unchanged one keeps its bytes as read.
void SetName(unsigned char (&dest)[22], const PString& text) {
    // The first of the 22 bytes holds the length, which leaves room for 21 characters; longer text
    // is cut.
    const int n = std::min<int>(text.Lengthp(), 21);
    if (dest[0] == n && std::memcmp(dest + 1, text.Chars(), size_t(n)) == 0) return;
    std::memset(dest, 0, sizeof dest);
    dest[0] = static_cast<unsigned char>(n);
    std::memcpy(dest + 1, text.Chars(), size_t(n));
}

// MENU 103 lists the working names 1..count while the dialog is open.
void ShowWorkingNames(const TSceltaColori& d) {
    // A differing count, as after loading defaults with another number of colours, needs a full
    // rebuild; with equal counts the items are retitled in place.
    if (platform::CountMenuItems(kMenuColori) != d.conta) {
        platform::DeleteAllMenuItems(kMenuColori);
        for (int16_t i = 0; i < d.conta; ++i) platform::AppendMenuItem(kMenuColori, PStr255(d.nomi[i]));
        return;
    }
    for (int16_t i = 1; i <= d.conta; ++i) platform::SetMenuItemText(kMenuColori, i, PStr255(d.nomi[i - 1]));
}

}  // namespace

// The answer depends on whether the deleted colour was the last. Deleting 8 of 10 turns 9 into 8
// and 10 into 9, while 8 stays 8 and so takes the colour that moved into its place. Deleting 10 of
// 10 turns 10 into 9, since nothing moves up to replace it.
int16_t ColourAfterDeletion(int16_t v, int16_t indice, int16_t conta) {
    if (indice == conta) return v == conta ? int16_t(conta - 1) : v;
    return v > indice ? int16_t(v - 1) : v;
}

void TSceltaColori::LoadWorkingCopy() {
    conta = ColoriPresenti;
    for (int i = 0; i < kMaxColori; ++i) {
        std::memcpy(nomi[i], ArrColori[i].nome, 22);
        colori[i] = ArrColori[i].colore;
        PennaColorNum[i] = ArrColori[i].penna;
    }
    cancellate_.clear();
}

void TSceltaColori::Scelta(uint8_t loadOnly) {
    posPicker = {0, 0};
    status = 1;
    itemHit = 0;
    IndiceColore = ColorCorrente;
    if (loadOnly) {
        leggipar();
        inggene(1);
    } else {
        LoadWorkingCopy();
        // The index is used as IndiceColore - 1 into the working arrays, so it must lie within the
        // count before Display runs.
        IndiceColore = std::clamp<int16_t>(IndiceColore, 1, conta);
        Dialogo();
        // scrivipar writes the live table, which inggene has updated by the time Dialogo returns
        // with Save. If the dialog could not open, itemHit is still 0 and nothing is written.
        if (itemHit == saveItem) scrivipar();
    }
    invalfinestre();
    DrawPallette(kPlanWindow);
}

// Fills the working copy from the file, or with the seven built-in colours if the file cannot be
// opened, has a bad count or ends in a read error. Slots past the count are black. ArrColori stays
// untouched until inggene copies the result.
void TSceltaColori::leggipar() {
    const ColoreT black = ColoreFisso(1);
    for (int i = 0; i < kMaxColori; ++i) {
        std::memcpy(nomi[i], black.nome, 22);
        colori[i] = black.colore;
        PennaColorNum[i] = black.penna;
    }
    cancellate_.clear();
    bool read = OpenParameterFile(kFile);
    if (read) {
        // A count outside 7..100 refuses the file: it cannot be the table.
        const int16_t n = leggii();
        // Setting uscita reuses the read-error path: the loop is skipped and the built-in colours
        // are loaded below.
        if (uscita || n < kColoriFissi || n > kMaxColori) uscita = 1;
        const int16_t penne = NumeroPenne();
        for (int16_t i = 0; i < n && !uscita; ++i) {
            unsigned char raw[22];
            for (unsigned char& b : raw) b = leggib();
            // The length byte is capped so that a name can never claim more than the 21 characters
            // stored after it.
            raw[0] = std::min<unsigned char>(raw[0], 21);
            RGBColor c;
            // Tints are unsigned but travel as signed 16-bit numbers: 65535 is written as -1 and
            // this cast restores 65535.
            c.red = static_cast<uint16_t>(leggii());
            c.green = static_cast<uint16_t>(leggii());
            c.blue = static_cast<uint16_t>(leggii());
            int16_t pen = leggii();
            if (uscita) break;
            std::memcpy(nomi[i], raw, 22);
            colori[i] = c;
            // A pen the menu does not offer becomes pen 1, so the number can be used as a menu
            // item.
            PennaColorNum[i] = pen >= 1 && pen <= penne ? pen : int16_t(1);
        }
        conta = n;
        // The state is noted before closing and uscita is tested again afterwards, so an error at
        // either point refuses the whole file.
        const bool failed = uscita;
        CloseParameterFile();
        read = !failed && !uscita;
    }
    if (!read) {
        conta = kColoriFissi;
        for (int16_t i = 0; i < kColoriFissi; ++i) {
            const ColoreT c = ColoreFisso(int16_t(i + 1));
            std::memcpy(nomi[i], c.nome, 22);
            colori[i] = c.colore;
            PennaColorNum[i] = c.penna;
        }
        // Wipes entries that were read before a failure.
        for (int16_t i = kColoriFissi; i < kMaxColori; ++i) {
            std::memcpy(nomi[i], black.nome, 22);
            colori[i] = black.colore;
            PennaColorNum[i] = black.penna;
        }
    }
    // The failure has been dealt with here and must not stop later file work that tests the same
    // flag.
    uscita = 0;
    RebuildColourMenu();
}

// Writes the live table, so inggene has to run first. The order is the one leggipar reads: the
// count, then for each colour 22 name bytes, red, green, blue and pen.
void TSceltaColori::scrivipar() {
    if (!CreateParameterFile(kFile)) return;
    scrivii(ColoriPresenti);
    for (int16_t i = 0; i < ColoriPresenti && !uscita; ++i) {
        for (unsigned char b : ArrColori[i].nome) scrivib(b);
        scrivii(static_cast<short>(ArrColori[i].colore.red));
        scrivii(static_cast<short>(ArrColori[i].colore.green));
        scrivii(static_cast<short>(ArrColori[i].colore.blue));
        scrivii(ArrColori[i].penna);
    }
    CloseParameterFile();
}

void TSceltaColori::Display() {
    stdato[0] = PStr255(nomi[IndiceColore - 1]);
    ShowField(0, kNameItem);
    offerto = colori[IndiceColore - 1];
    AggPopItem();
}

// The menu is brought up to date first, because the name shown in the pop-up box and the edit
// field is read back from it.
void TSceltaColori::AggPopItem() {
    ShowWorkingNames(*this);
    if (!thedialog) return;
    const PStr255 name = platform::GetMenuItemText(kMenuColori, IndiceColore);
    DrawPopUpBox(*thedialog, kColourPopUp, name);
    thedialog->SetItemText(kNameItem, name);
    DrawPopUpBox(*thedialog, kPenPopUp, platform::GetMenuItemText(kMenuPenne, PennaColorNum[IndiceColore - 1]));
    DrawSwatch();
}

void TSceltaColori::DrawSwatch() {
    if (!thedialog) return;
    using Op = platform::DialogDrawOp;
    const Rect r = thedialog->ItemRect(kSwatch);
    thedialog->SetItemDrawing(kSwatch, {{Op::Fill, r, colori[IndiceColore - 1], {}, {}, ""},
                                        {Op::Frame, r, RGBColor{0, 0, 0}, {}, {}, ""}});
}

// Works in two stages. A typed name is checked and stored in the working copy for any action that
// leaves the shown colour; then OK, Save or a silent load goes on to replace the live table. A
// refused name sets status to -5, which keeps Dialogo running.
void TSceltaColori::inggene(uint8_t silent) {
    status = 1;
    const bool pick = itemHit == kColourPopUp || itemHit == kAdd || itemHit == kDelete;
    const bool apply = itemHit == okItem || itemHit == saveItem;
    // The filter has already moved IndiceColore to the new choice, so the typed name belongs to
    // the previous one: with colour 3 shown and 5 chosen, it goes to nomi[2].
    const int16_t edited = itemHit == kColourPopUp ? OldIndiceColore : IndiceColore;
    if (!silent && !pick && !apply) return;
    if (!silent) {
        const PStr255 text = thedialog ? thedialog->GetItemText(kNameItem) : PStr255("");
        if (text.Lengthp() > kLungNomeColore) {
            status = -5;
            platform::SysBeep(30);
            if (thedialog) thedialog->SelectText(kNameItem, kLungNomeColore, 100);
            // Goes back to the colour whose name was refused, so the text on screen still belongs
            // to the index.
            if (itemHit == kColourPopUp) IndiceColore = OldIndiceColore;
            return;
        }
        SetName(nomi[edited - 1], text);
    }
    if (!silent) ShowWorkingNames(*this);
    ChkOnOffItem(kMenuColori, IndiceColore, 1, ColoriPresenti);
    // Choosing, adding or deleting a colour ends here with the live table unchanged, which is what
    // lets Cancel drop the edits.
    if (!silent && pick) return;
    // This must happen once for each log, as a second pass would shift the indices again; Dialogo
    // leaves right after a successful OK or Save.
    if (!silent) RenumberColours();
    ColoriPresenti = conta;
    for (int16_t i = 0; i < conta; ++i) {
        ArrColori[i].penna = PennaColorNum[i];
        std::memcpy(ArrColori[i].nome, nomi[i], 22);
        ArrColori[i].colore = colori[i];
    }
    ColorCorrente = std::clamp<int16_t>(IndiceColore, 1, conta);
    colorCorrenteLinea = ColorCorrente;
    RebuildColourMenu();
}

// Replays the deletions in the order they were made, since each index refers to the table as it
// stood then. Deleting 8 of 10 and then 8 of 9 takes colour 10 to 9 and then to 8.
void TSceltaColori::RenumberColours() const {
    if (cancellate_.empty()) return;
    auto renumber = [this](int16_t& v) {
        for (const Cancellazione& c : cancellate_) v = ColourAfterDeletion(v, c.indice, c.conta);
    };
    for (int32_t i = 1; i <= numpunti; ++i) renumber(punto[i]->colore);
    for (int32_t i = 0; i < IndElemGraf; ++i)
        if (ArrElemGraf[i]->tipo == kElemTesto) renumber(ArrElemGraf[i]->testo.colore);
}

// Appends a black colour with pen 1 and makes it the shown one. The caller makes sure conta is
// below 100, otherwise the writes would pass the end of the arrays.
void TSceltaColori::AggiungiColore() {
    ++conta;
    IndiceColore = conta;
    const PStr255 name = platform::GetIndString(kStrTexts, kStrNewColour);
    SetName(nomi[conta - 1], name);
    platform::AppendMenuItem(kMenuColori, PStr255(nomi[conta - 1]));
    colori[conta - 1] = RGBColor{0, 0, 0};
    PennaColorNum[conta - 1] = 1;
}

void TSceltaColori::CancellaColore() {
    if (IndiceColore <= kColoriFissi) {
        platform::StopAlert(kAlertFixedColours);
        return;
    }
    if (platform::CautionAlert(kAlertDeleteColour) != kAnswerDelete) return;
    const int16_t gone = IndiceColore;
    // Logged before conta drops, because ColourAfterDeletion compares the index with the count
    // before the deletion.
    cancellate_.push_back({gone, conta});
    if (gone == conta) {
        --conta;
        // With the last colour gone, the new last one is shown. In the other case the index stays
        // and shows the colour that moved into the gap.
        IndiceColore = conta;
    } else {
        for (int16_t i = gone; i < conta; ++i) {
            PennaColorNum[i - 1] = PennaColorNum[i];
            std::memcpy(nomi[i - 1], nomi[i], 22);
            colori[i - 1] = colori[i];
        }
        --conta;
    }
    platform::DeleteMenuItem(kMenuColori, gone);
}

// The inner loop handles clicks that leave the typed name alone (swatch and pen); other items
// break out to the outer loop, which applies them and redraws.
void TSceltaColori::Dialogo() {
    if (!OpenDialog()) return;
    gDialog = this;
    status = 1;
    Display();
    for (;;) {
        // After a refusal the selection made by inggene is kept; otherwise the whole name is
        // selected.
        if (status > 0) thedialog->SelectText(kNameItem, 0, 100);
        thedialog->Draw();
        AggPopItem();
        for (;;) {
            itemHit = thedialog->ModalStep(MyFilterColor);
            if (itemHit == kSwatch) {
                RGBColor chosen;
                if (platform::GetColor(platform::GetIndString(kStrTexts, kStrChooseColour), offerto, chosen)) {
                    colori[IndiceColore - 1] = chosen;
                    offerto = chosen;
                    DrawSwatch();
                }
                continue;
            }
            // The pen pop-up has drawn its choice; the name being typed stays.
            if (itemHit == kPenPopUp) continue;
            if (itemHit == okItem || itemHit == cancelItem || itemHit == saveItem || itemHit == defaultsItem ||
                itemHit == kColourPopUp || itemHit == kAdd || itemHit == kDelete)
                break;
        }
        if (itemHit == cancelItem) {
            // The table is as it was: so is its menu.
            RebuildColourMenu();
            break;
        }
        if (itemHit == okItem || itemHit == saveItem || itemHit == kColourPopUp || itemHit == kAdd ||
            itemHit == kDelete)
            inggene(0);
        if (itemHit == defaultsItem) {
            // Defaults reads the saved file again, with the built-in colours as fallback, and
            // drops the logged deletions. The live table changes only on OK or Save.
            leggipar();
            IndiceColore = std::clamp<int16_t>(IndiceColore, 1, conta);
            Display();
            status = 1;
        }
        // A refused name keeps the dialog as it is, the excess selected.
        if (status > 0 && (itemHit == kAdd || itemHit == kDelete || itemHit == kColourPopUp)) {
            if (itemHit == kAdd) {
                if (conta > 99)
                    platform::SysBeep(30);
                else
                    AggiungiColore();
            } else if (itemHit == kDelete) {
                CancellaColore();
            }
            Display();
            status = 1;
        }
        if (status > 0 && (itemHit == okItem || itemHit == saveItem)) break;
    }
    gDialog = nullptr;
    CloseDialog();
}

// Returns true when it has dealt with the event and set item, which ends the ModalStep with that
// item. Other clicks are left to the dialog.
bool MyFilterColor(platform::Dialog& dialog, platform::EventRecord& event, int16_t& item) {
    if (ReturnHitsItem1(event, item)) return true;
    if (event.what != platform::mouseDown || !gDialog) return false;
    const int16_t hit = dialog.FindItem(Point{event.where.v, event.where.h});
    if (hit == kColourPopUp) {
        // Must be saved before PopUp2 can change IndiceColore; inggene uses it to file the typed
        // name.
        OldIndiceColore = IndiceColore;
        PopUp2(kColourPopUp, 17, 2, IndiceColore);
        IndiceColore = std::clamp<int16_t>(IndiceColore, 1, gDialog->conta);
    } else if (hit == kPenPopUp) {
        PopUp(kPenPopUp, kMenuPenne, 2, PennaColorNum[IndiceColore - 1]);
    } else {
        return false;
    }
    item = hit;
    return true;
}

void SceltaColori(uint8_t loadOnly) {
    TSceltaColori d;
    d.poni(kItemOk, kItemCancel, kSaveItem, kDefaultsItem, kDialogColours);
    d.Scelta(loadOnly);
}

void CambiaColoreSelezionati(int16_t colour) {
    if (!puntoSel.selected) return;
    if (puntoSel.several) {
        SetUndo(1);
        for (int32_t i = numpunti; i >= 1; --i)
            if (punto[i]->selected) punto[i]->colore = colour;
    } else if (puntoSel.kind == 0) {
        // A stale index returns before SetUndo, so no snapshot is taken for a change that does not
        // happen.
        if (puntoSel.index < 1 || puntoSel.index > numpunti) return;
        SetUndo(1);
        punto[puntoSel.index]->colore = colour;
    } else if (puntoSel.kind == 3) {
        if (puntoSel.index < 1 || puntoSel.index > IndElemGraf) return;
        // The selection counts elements from 1, the array from 0. Elements other than texts are
        // left as they are.
        ElemGrafT& e = *ArrElemGraf[puntoSel.index - 1];
        if (e.tipo == kElemTesto) e.testo.colore = colour;
    }
    InvalWind(kPlanWindow);
}
