// The 3D settings dialogs: lighting (DLOG 1077), view (1078), camera (1075)
// and texture (135). They share one protocol: a driver that loads the
// defaults file silently at start-up or runs the dialog, a loop that keeps
// Cancel inactive while a field is invalid, an apply button that keeps the
// dialog open, and a reload button that loads the defaults file into the
// live record at once.
#pragma once

#include <cstdint>

#include "params/parameter_dialog.h"
#include "files/view3d_records.h"
#include "view3d/view3d_resources.h"

class Tpar3D : public Tparametri {
public:
    // The driver: start-up load, or the dialog and then the store.
    virtual void param();
    void Dialogo() override;
    virtual void azzerabutton() {}
    virtual void aggiornaColori() {}

protected:
    Tpar3D() = default;
    ~Tpar3D() = default;
    // Copies the live record into the working copy.
    virtual void CopyLive() = 0;
    // An item of the dialog's own (not OK, Cancel, store or reload).
    virtual void React(int16_t item) = 0;
    virtual bool InvalidatesPlan() const { return true; }
    // Parses field into v (display units times factor) while status is 1.
    bool Field(int field, int16_t item, double min, double max, double factor, double& v);
    // A refused cross-field value: the too-small alert, the text selected.
    void Refuse(int16_t item);
};

class TparIlluminazione : public Tpar3D {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void azzerabutton() override;
    void aggiornaColori() override;

    int16_t modelItem = 0;
    IlluminazioneT lighting{};

protected:
    void CopyLive() override { lighting = Illuminazione; }
    void React(int16_t item) override;
};

class TparVista3D : public Tpar3D {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void azzerabutton() override;
    void aggiornaColori() override;

    int16_t fillItem = 0, interpolationItem = 0, backfacingItem = 0, geometryItem = 0;
    Vista3DT view{};

protected:
    void CopyLive() override { view = Vista3D; }
    void React(int16_t item) override;
};

class TparCamera : public Tpar3D {
public:
    void leggipar() override;
    void scrivipar() override;
    void Display() override;
    void inggene(uint8_t silent) override;
    void azzerabutton() override;

    int16_t cameraTypeItem = 14;
    Camera3DT camera{};

protected:
    void CopyLive() override { camera = CameraKelvo; }
    void React(int16_t item) override;

private:
    int16_t shownTypeItem_ = 14;  // the kind item 13's text was shown for
};

class TparTexture : public Tpar3D {
public:
    void param() override;
    void Display() override;
    void inggene(uint8_t silent) override;

    float scale = 0, offsetX = 0, offsetY = 0;

protected:
    void CopyLive() override;
    void React(int16_t item) override;
    bool InvalidatesPlan() const override { return false; }
};

// The menu commands (menu 5 items 15 to 18) and, with inizio set, the
// start-up loads of the three defaults files. In a namespace: the plan's
// click handler has a forwarding paramCamera of its own (views/pick_hooks.h).
namespace view3d {
void paramIlluminazione();
void paramVista3D();
void paramCamera();
void paramTexture();
}  // namespace view3d
