// The point and section-vertex entry dialogs: one record shown at a time,
// stored when the user moves on, new records past the last, insertion and
// deletion in place.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "terrain/survey_tables.h"

// Base of the two entry dialogs: the walk over the records.
class TIngresso : public Tparametri {
public:
    virtual void inserisciV(int32_t n) {}
    virtual void CancellaV(int32_t n) {}

protected:
    struct RecordItems {
        int16_t next, previous, ok, cancel, remove, insert, revert;
    };
    // Runs the open dialog until OK or Cancel. Next, previous, insert and OK
    // first validate and store the record shown (the wait goes on while that
    // fails); a record past the last is counted only once it was stored.
    void WalkRecords(const RecordItems& items, int32_t capacity);
    virtual int32_t RecordCount() { return 0; }
    virtual int32_t& Current() = 0;
    // Fills the dialog with record Current().
    virtual void FillRecord() {}
    // True when edit item (field) still holds what FillRecord showed; Edited:
    // when one of count items from firstItem (step 2) does not.
    bool Unchanged(int16_t item, int field) const;
    bool Edited(int16_t firstItem, int count) const;
    void Remember(int16_t firstItem, int count);
    // Selects the failed text of item: the bad character, the surplus from
    // inx on (status -1), or all of it.
    void SelectBad(int16_t item);

    PStr255 shownText_[5];
};

// The point dialog (DLOG 2003).
class TIngressoPunti : public TIngresso {
public:
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    void inserisciV(int32_t n) override;
    void CancellaV(int32_t n) override;
    virtual void PoniV(int32_t n);

    int32_t currentIndex = 1;
    puntotNew workPoint;

protected:
    int32_t RecordCount() override { return numpunti; }
    int32_t& Current() override { return currentIndex; }
    void FillRecord() override;
};

// The vertex dialog of one section (DLOG 2010).
class TIngressoSezioni : public TIngresso {
public:
    void Display() override;
    void inggene(uint8_t silent) override;
    void Dialogo() override;
    void inserisciV(int32_t n) override;
    void CancellaV(int32_t n) override;
    virtual void PoniVcorrenti(int32_t section, int32_t vertex);

    int16_t sectionIndex = 1;
    int32_t currentIndex = 1;
    PuntoSezT workVertex{0, 0};

protected:
    int32_t RecordCount() override;
    int32_t& Current() override { return currentIndex; }
    void FillRecord() override;
};

// The point dialog from point n (numpunti + 1: a new point); afterwards, with
// points in the table, the document commands, the views and the selection.
// The caller takes the undo snapshot.
void IngressoPunti(int32_t n);
// The vertex dialog of section SezCorrente from vertex k.
void IngressoSezioni(int16_t k);
