/*
 * Runs the lighting, view, camera and texture dialogs on working copies of the live settings. Run
 * builds a dialog object and calls param, which copies the live values and either finishes
 * silently at start-up or enters the loop in Dialogo. There Display fills the items, React handles
 * clicks, and inggene reads the items back, checks them, stores them in the globals and has the 3D
 * view brought up to date. A refused value sets status to something other than 1, which leaves the
 * globals alone and keeps the dialog open. Apply and reload change the globals at once, so a later
 * Cancel does not undo them.
 */
#include "view3d/dialogs3d.h"

#include <cmath>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "foundation/number_parsing.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/color_picker.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "view3d/camera_plan.h"
#include "view3d/defaults_files_3d.h"
#include "view3d/engine3d.h"
#include "files/texture.h"
#include "view3d/texture_image.h"
#include "terrain/view3d_services.h"

namespace {

bool Window3DOpen() { return !nowindow[k3DWindow]; }

double LengthFactor() { return UnitaMCorrente.lunghezza.fattore; }
double ElevationFactor() { return UnitaMCorrente.quota.fattore; }
int16_t LengthDecimals() { return UnitaMCorrente.lunghezza.decimali; }
int16_t ElevationDecimals() { return UnitaMCorrente.quota.decimali; }

// A colour swatch: the item's rectangle filled with the colour, framed black.
void Swatch(int16_t item, const RGBColor& c) {
    if (!thedialog) return;
    using Op = platform::DialogDrawOp;
    const Rect r = thedialog->ItemRect(item);
    thedialog->SetItemDrawing(item, {Op{Op::Fill, r, c, {}, {}, ""}, Op{Op::Frame, r, {0, 0, 0}, {}, {}, ""}});
}

// The colour picker with prompt item of kStrTexts; the colour changes only when
// the user confirms.
void PickColour(int16_t prompt, RGBColor& c) {
    // The picker writes into a separate variable, so a cancelled choice leaves c as it was.
    RGBColor chosen;
    if (platform::GetColor(platform::GetIndString(kStrTexts, prompt), c, chosen)) c = chosen;
}

// The radio item of a code in first.. (0 when the code is outside 0..count-1).
int16_t ItemOf(int32_t code, int16_t first, int count) {
    // With first 10 and count 3, code 2 gives item 12 and code 3 gives 0. Callers treat 0 as no
    // button checked.
    return code >= 0 && code < count ? int16_t(first + code) : 0;
}

void Rebuild3D() {
    if (!Window3DOpen()) return;
    // The argument 0 keeps the window and builds only its document anew; the picture itself
    // appears with the redraw that InvalWind asks for.
    SubCreaVistaTridimensionale(0);
    InvalWind(k3DWindow);
}

// The status text object lives as long as this call, and so spans the whole dialog. Passing 0 for
// save or reload means the dialog has no such button, as Dialogo tests both for nonzero.
template <typename Dialog>
void Run(int16_t statusItem, int16_t ok, int16_t cancel, int16_t save, int16_t reload, int16_t dialog) {
    StatusText status(statusItem);
    Dialog d;
    d.poni(ok, cancel, save, reload, dialog);
    d.param();
}

}  // namespace

// The shared protocol.

void Tpar3D::param() {
    status = 1;
    itemHit = 0;
    CopyLive();
    if (inizio) {
        // The reader fills the global record, so the working copy taken above is out of date and
        // is copied again. inggene then gets a nonzero argument and must not touch dialog items,
        // as no dialog exists.
        leggipar();
        CopyLive();
        inggene(inizio);
        return;
    }
    Dialogo();
    // The loop ends on the save item only after inggene accepted the values, so the file receives
    // what was just stored in the global. If the dialog could not be opened, itemHit is still 0
    // and nothing is written.
    if (saveItem && itemHit == saveItem) scrivipar();
}

void Tpar3D::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    do {
        // 255 dims the button and 0 makes it active. It is set again on each pass, after OK, save
        // or reload has changed status.
        thedialog->Hilite(cancelItem, status > 0 ? 0 : 255);
        for (;;) {
            // Only OK, Cancel, save and reload leave this inner loop. Other items, Apply among
            // them, go to React and the dialog simply goes on.
            itemHit = thedialog->ModalStep(MyMovableFilter);
            if (itemHit == okItem || itemHit == cancelItem || (saveItem && itemHit == saveItem) ||
                (defaultsItem && itemHit == defaultsItem))
                break;
            if (itemHit) React(itemHit);
        }
        if (itemHit == okItem || (saveItem && itemHit == saveItem)) {
            inggene(0);
        } else if (defaultsItem && itemHit == defaultsItem) {
            // The old radio buttons must be unchecked while the dialog still knows their items.
            // Display then sets new item numbers from the reloaded record and only checks buttons,
            // so without this step two in a group could stay checked.
            azzerabutton();
            leggipar();
            CopyLive();
            Display();
            status = 1;
        }
    } while (status <= 0 || (defaultsItem && itemHit == defaultsItem));
    if (InvalidatesPlan()) InvalWind(kPlanWindow);
    CloseDialog();
}

// Once status is 0 or less nothing more is parsed. Callers join the calls with && or a loop on
// status, so reading ends at the first bad field and they test status afterwards.
bool Tpar3D::Field(int field, int16_t item, double min, double max, double factor, double& v) {
    if (status <= 0) return false;
    return ParseReal(field, item, min, max, factor, v);
}

void Tpar3D::Refuse(int16_t item) {
    // A status below 1 makes inggene return before it stores anything and keeps Dialogo in its
    // loop.
    status = -2;
    sbaglio(status);
    inx = 0;
    SelectFailed(item);
}

// Lighting.

void TparIlluminazione::leggipar() { LeggiIllumPar(); }
void TparIlluminazione::scrivipar() { ScriviIllumPar(); }

// x and y are shown in the length unit but z in the elevation unit; inggene must use the same
// factors in reverse. Model code 1 checks item 11, and a code outside 0 to 2 checks none.
void TparIlluminazione::Display() {
    const double lf = LengthFactor(), ef = ElevationFactor();
    ShowReal(0, 5, lighting.ambientBrightness, 1, 2);
    ShowReal(1, 6, lighting.directionalBrightness, 1, 2);
    ShowReal(2, 7, lighting.direction.x, lf, LengthDecimals());
    ShowReal(3, 8, lighting.direction.y, lf, LengthDecimals());
    ShowReal(4, 9, lighting.direction.z, ef, ElevationDecimals());
    modelItem = ItemOf(lighting.illuminationModel, 10, 3);
    if (modelItem) SetCheck(modelItem, 1);
    SetCheck(13, lighting.ambientOn ? 1 : 0);
    SetCheck(14, lighting.directionalOn ? 1 : 0);
    SetCheck(32, lighting.castsShadows ? 1 : 0);
    aggiornaColori();
    thedialog->Draw();
}

void TparIlluminazione::aggiornaColori() {
    Swatch(20, lighting.ambientColor);
    Swatch(26, lighting.directionalColor);
}

void TparIlluminazione::azzerabutton() {
    if (modelItem) SetCheck(modelItem, 0);
}

void TparIlluminazione::React(int16_t item) {
    if (item >= 10 && item <= 12) {
        // Only the group's current item is passed; the clicked one is already in itemHit.
        RadioBoxItem(modelItem);
    } else if (item == 13 || item == 14 || item == 32) {
        CambiaCheck(item);
    } else if (item == 20 || item == 26) {
        // The colour goes into the working copy and reaches the live record with the next accepted
        // inggene.
        PickColour(item == 20 ? kStrAmbientColourPrompt : kStrDirectionalColourPrompt, item == 20 ? lighting.ambientColor : lighting.directionalColor);
        aggiornaColori();
    } else if (item == kLightApply) {
        inggene(0);
    }
}

// A silent call has nothing to do, because the reader has already filled the global record.
// Otherwise the fields are read into a local copy, so that one bad field leaves both the working
// copy and the live record whole.
void TparIlluminazione::inggene(uint8_t silent) {
    if (silent) return;
    status = 1;
    // Fields 0 to 4 are the dialog's items 5 to 9.
    FetchFields(5, 1, 5);
    IlluminazioneT l = lighting;
    double ambient = l.ambientBrightness, directional = l.directionalBrightness;
    double x = l.direction.x, y = l.direction.y, z = l.direction.z;
    const double lf = LengthFactor(), ef = ElevationFactor();
    Field(0, 5, 0, 1, 1, ambient) && Field(1, 6, 0, 1, 1, directional) && Field(2, 7, -1e30, 1e30, lf, x) &&
        Field(3, 8, -1e30, 1e30, lf, y) && Field(4, 9, -1e30, 1e30, ef, z);
    // A zero direction (or one lost in the float) has no way to shine.
    if (status == 1 && ((float(x) == 0 && float(y) == 0 && float(z) == 0) || !std::isfinite(float(x)) ||
                        !std::isfinite(float(y)) || !std::isfinite(float(z))))
        Refuse(9);
    if (status != 1) {
        thedialog->Draw();
        return;
    }
    l.ambientBrightness = ambient;
    l.directionalBrightness = directional;
    l.direction = {float(x), float(y), float(z)};
    // Item 12 gives code 2. With no button checked, modelItem is 0 and the code in the record is
    // kept.
    if (modelItem >= 10 && modelItem <= 12) l.illuminationModel = modelItem - 10;
    l.directionalOn = GetCheck(14) == 1 ? 1 : 0;
    l.ambientOn = GetCheck(13) == 1 ? 1 : 0;
    l.castsShadows = GetCheck(32) == 1 ? 1 : 0;
    // The working copy is updated too, so that the next Apply or OK in the same dialog starts from
    // the accepted values.
    lighting = l;
    Illuminazione = l;
    Rebuild3D();
}

// View.

void TparVista3D::leggipar() { LeggiVew3DPar(); }
void TparVista3D::scrivipar() { ScriviVew3DPar(); }

void TparVista3D::Display() {
    // Mode 0 is item 23 and mode 1 item 24; with another mode neither is checked, and inggene then
    // keeps the mode.
    geometryItem = view.geometryMode == 0 ? 23 : view.geometryMode == 1 ? 24 : 0;
    // Item 21 can be used only while item 24 is chosen. React repeats this when the choice
    // changes.
    if (gHasAppearence) thedialog->Hilite(21, geometryItem == 24 ? 0 : 255);
    if (geometryItem) SetCheck(geometryItem, 1);
    fillItem = ItemOf(view.fillStyle, 7, 3);
    interpolationItem = ItemOf(view.interpolationStyle, 10, 3);
    backfacingItem = ItemOf(view.backfacingStyle, 13, 3);
    for (int16_t item : {fillItem, interpolationItem, backfacingItem})
        if (item) SetCheck(item, 1);
    SetCheck(6, view.liveUpdate ? 1 : 0);
    // arrotondaSup is a global outside the view record. It is therefore not written to the
    // defaults file, and a reload leaves it unchanged.
    SetCheck(21, arrotondaSup ? 1 : 0);
    aggiornaColori();
    thedialog->Draw();
}

void TparVista3D::aggiornaColori() { Swatch(5, view.backgroundColor); }

void TparVista3D::azzerabutton() {
    // An item of 0 means that no button of that group was checked, so there is nothing to clear.
    for (int16_t item : {fillItem, interpolationItem, backfacingItem, geometryItem})
        if (item) SetCheck(item, 0);
}

void TparVista3D::React(int16_t item) {
    if (item == 5) {
        PickColour(kStrBackgroundPrompt, view.backgroundColor);
        aggiornaColori();
    } else if (item == 6 || item == 21) {
        CambiaCheck(item);
    } else if (item >= 7 && item <= 9) {
        RadioBoxItem(fillItem);
    } else if (item >= 10 && item <= 12) {
        RadioBoxItem(interpolationItem);
    } else if (item >= 13 && item <= 15) {
        RadioBoxItem(backfacingItem);
    } else if (item == kViewApply) {
        inggene(0);
    } else if (item == 23 || item == 24) {
        RadioBoxItem(geometryItem);
        if (gHasAppearence) thedialog->Hilite(21, item == 24 ? 0 : 255);
    }
}

// There are only buttons and a colour here, so nothing can be refused and status is left alone.
// Each chosen item is turned back into a code by subtracting the group's first item, for example
// fill item 9 to code 2; an item outside the group leaves the code unchanged.
void TparVista3D::inggene(uint8_t silent) {
    if (silent) return;
    if (geometryItem == 23 || geometryItem == 24) view.geometryMode = geometryItem - 23;
    if (fillItem >= 7 && fillItem <= 9) view.fillStyle = fillItem - 7;
    if (interpolationItem >= 10 && interpolationItem <= 12) view.interpolationStyle = interpolationItem - 10;
    if (backfacingItem >= 13 && backfacingItem <= 15) view.backfacingStyle = backfacingItem - 13;
    view.liveUpdate = GetCheck(6) == 1 ? 1 : 0;
    arrotondaSup = GetCheck(21) == 1 ? 1 : 0;
    Vista3D = view;
    Rebuild3D();
}

// Camera.

void TparCamera::leggipar() { LeggiCameraPar(); }
void TparCamera::scrivipar() { ScriviCameraPar(); }

void TparCamera::Display() {
    const double lf = LengthFactor(), ef = ElevationFactor();
    const int16_t ld = LengthDecimals(), ed = ElevationDecimals();
    ShowReal(0, 5, camera.cameraLocation.x, lf, ld);
    ShowReal(1, 6, camera.cameraLocation.y, lf, ld);
    ShowReal(2, 7, camera.cameraLocation.z, ef, ed);
    ShowReal(3, 8, camera.pointOfInterest.x, lf, ld);
    ShowReal(4, 9, camera.pointOfInterest.y, lf, ld);
    ShowReal(5, 10, camera.pointOfInterest.z, ef, ed);
    ShowReal(6, 11, camera.hither, lf, ld);
    ShowReal(7, 12, camera.yon, lf, ld);
    // Item 13 serves two quantities: the view angle in degrees, or the width in the length unit. A
    // camera type other than kCameraVana is shown as a width.
    if (camera.cameraType == kCameraVana) {
        ShowReal(8, 13, radtoang(double(camera.fieldOfView)), 1, 2);
        cameraTypeItem = 14;
    } else {
        ShowReal(8, 13, camera.orthoWidth, lf, ld);
        cameraTypeItem = 15;
    }
    // Remembered apart from cameraTypeItem, which changes with a click while the number in item 13
    // stays the same.
    shownTypeItem_ = cameraTypeItem;
    SetCheck(cameraTypeItem, 1);
    SetCheck(35, camera.showClipLines ? 1 : 0);
    SetCheck(36, camera.spareFlag ? 1 : 0);
    SetCheck(37, camera.showCamera ? 1 : 0);
    thedialog->Draw();
}

void TparCamera::azzerabutton() { SetCheck(cameraTypeItem, 0); }

void TparCamera::React(int16_t item) {
    if (item == 14 || item == 15) {
        RadioBoxItem(cameraTypeItem);
        // RadioBoxItem has updated cameraTypeItem by now, so the label and unit follow the new
        // kind. The number is not converted.
        const bool angle = cameraTypeItem == 14;
        thedialog->SetItemText(28, platform::GetIndString(kStrTexts, angle ? kStrViewAngleLabel : kStrWidthLabel));
        // 0xA1 is the degree sign in Mac Roman; a width has no sign after it.
        thedialog->SetItemText(31, PStr255(angle ? "\xA1" : ""));
        thedialog->Draw();
    } else if (item >= 35 && item <= 37) {
        CambiaCheck(item);
    } else if (item == kCameraApply) {
        inggene(0);
    }
}

// A silent call skips the dialog part but still runs the second half, because a camera loaded from
// its file needs its up vector and clip marks set as well.
void TparCamera::inggene(uint8_t silent) {
    if (!silent) {
        status = 1;
        FetchFields(5, 1, 9);
        Camera3DT c = camera;
        const double lf = LengthFactor(), ef = ElevationFactor();
        double v[8] = {c.cameraLocation.x, c.cameraLocation.y, c.cameraLocation.z, c.pointOfInterest.x,
                       c.pointOfInterest.y, c.pointOfInterest.z, c.hither, c.yon};
        const double factor[8] = {lf, lf, ef, lf, lf, ef, lf, lf};
        // Index i belongs to item 5 + i, so 6 is the near distance in item 11 and 7 the far
        // distance in item 12. The loop ends as soon as a field is refused.
        for (int i = 0; i < 8 && status == 1; ++i) Field(i, int16_t(5 + i), -1e30, 1e30, factor[i], v[i]);
        // Item 13 as shown (full precision) unless typed; after a switch of
        // the kind the same number is read as the other quantity.
        const bool angle = cameraTypeItem == 14;
        const bool shownAngle = shownTypeItem_ == 14;
        // The width is divided by the unit factor because Field is called with factor 1 for both
        // kinds. With a factor of 0.3048 a stored 304.8 reads as 1000, and is multiplied back
        // below.
        double shown = shownAngle ? radtoang(double(c.fieldOfView)) : c.orthoWidth / lf;
        if (status == 1 && Field(8, 13, angle ? 1 : -1e30, angle ? 179 : 1e30, 1, shown)) {
            // An untouched number of the same kind is not written back, which keeps the record's
            // value free of rounding between radians and degrees. After a switch from 60 degrees
            // to a width, an untouched 60 is taken as a width of 60 units.
            const bool take = Edited(8) || angle != shownAngle;
            if (angle) {
                if (take) c.fieldOfView = angtorad(shown);
                c.cameraType = kCameraVana;
            } else {
                if (take) c.orthoWidth = shown * lf;
                c.cameraType = kCameraOrth;
            }
        }
        if (status == 1) {
            c.cameraLocation = {float(v[0]), float(v[1]), float(v[2])};
            c.pointOfInterest = {float(v[3]), float(v[4]), float(v[5])};
            c.hither = v[6];
            c.yon = v[7];
            // The near plane in front of the camera and before the far one,
            // a width, and numbers the record's floats can hold.
            const TQ3Point3D a = c.cameraLocation, b = c.pointOfInterest;
            const double hither = c.hither, yon = c.yon, width = c.orthoWidth;
            const float coords[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
            int16_t bad = 0;
            for (int i = 0; i < 6 && !bad; ++i)
                if (!std::isfinite(coords[i])) bad = int16_t(5 + i);
            // bad holds the item number of the first failing field. The comparisons are negated so
            // that a value that is not a number fails too. Near 5 with far 5 refuses item 12,
            // since far must be strictly greater.
            if (!bad && !(hither > 0)) bad = 11;
            if (!bad && !(yon > hither)) bad = 12;
            // Only zero is refused, and only for the orthographic kind; a negative width is
            // accepted.
            if (!bad && c.cameraType == kCameraOrth && !(width != 0)) bad = 13;
            if (bad) Refuse(bad);
        }
        // Leaves before the working copy is assigned, so refused input changes neither it nor the
        // live camera.
        if (status != 1) return;
        c.showClipLines = GetCheck(35) == 1 ? 1 : 0;
        c.spareFlag = GetCheck(36) == 1 ? 1 : 0;
        c.showCamera = GetCheck(37) == 1 ? 1 : 0;
        camera = c;
        // The number in item 13 now belongs to the accepted kind, and a second Apply must not take
        // it for a switch.
        shownTypeItem_ = cameraTypeItem;
    }
    if (status != 1) return;
    CameraKelvo = camera;
    // Set on each store, so that an up vector from the file or the working copy does not reach the
    // live camera.
    CameraKelvo.upVector = {0, 0, 1};
    // The marks are renewed even when the 3D window is closed, because the plan draws them.
    CalculateYonLine();
    CalculateMaxLine();
    if (Window3DOpen()) {
        // The camera alone is adjusted, without building the model again. The argument 0 leaves
        // the drawing to the redraw requested next.
        AggiornaCamera3D(0);
        InvalWind(k3DWindow);
    }
}

// Texture.

namespace {
// ^0: "no texture" while there is none; ^1 to ^3 a space.
void SetTextureParams() {
    const PStr255 space(" ");
    platform::ParamText(OKTexture ? space : platform::GetIndString(kStrTexts, kStrNoTexture), space, space, space);
}
}  // namespace

void TparTexture::CopyLive() {
    scale = textureScale;
    // The members have the same names as the globals, so the globals need the leading ::.
    offsetX = ::offsetX;
    offsetY = ::offsetY;
}

// Replaces the shared driver because the texture has no defaults file: the start-up branch loads
// nothing, and no store follows the dialog.
void TparTexture::param() {
    status = 1;
    itemHit = 0;
    CopyLive();
    if (inizio) {
        inggene(inizio);
        return;
    }
    SetTextureParams();  // before the dialog is made: its texts take them then
    Dialogo();
    // Remove sits in the place of the save button, so the loop has already run inggene and the
    // fields were accepted before the picture is dropped.
    if (itemHit == kTextureRemove && OKTexture) {
        ClearTexturePicture();
        // Gone from the 3D view at once, not at its next rebuild.
        AggiornaFinestraQD3D();
    }
}

void TparTexture::Display() {
    const double lf = LengthFactor();
    ShowReal(0, 4, scale, 1, 5);
    ShowReal(1, 5, offsetX, lf, LengthDecimals());
    ShowReal(2, 6, offsetY, lf, LengthDecimals());
    SetTextureParams();
    if (OKTexture)
        DrawTexturePreview(*thedialog, kTexturePreview);
    else
        thedialog->SetItemDrawing(kTexturePreview, {});
    thedialog->Draw();
}

void TparTexture::React(int16_t item) {
    if (item == kTextureApply) inggene(0);
}

void TparTexture::inggene(uint8_t silent) {
    if (!silent) {
        status = 1;
        FetchFields(4, 1, 3);
        // Parsed as doubles and stored as floats only after all three have passed, so a refused
        // field leaves the members unchanged.
        double s = scale, x = offsetX, y = offsetY;
        const double lf = LengthFactor();
        Field(0, 4, -1e30, 1e30, 1, s) && Field(1, 5, -1e30, 1e30, lf, x) && Field(2, 6, -1e30, 1e30, lf, y);
        if (status == 1 && (!std::isfinite(float(s)) || !std::isfinite(float(x)) || !std::isfinite(float(y))))
            Refuse(!std::isfinite(float(s)) ? 4 : !std::isfinite(float(x)) ? 5 : 6);
        if (status != 1) {
            thedialog->Draw();
            return;
        }
        scale = float(s);
        offsetX = float(x);
        offsetY = float(y);
    }
    if (status != 1) return;
    textureScale = scale;
    ::offsetX = offsetX;
    ::offsetY = offsetY;
    // Only marks the document for a rebuild; the work is done at the window's next redraw.
    AggiornaFinestraQD3D();
}

namespace view3d {

void paramIlluminazione() { Run<TparIlluminazione>(kStrLightingStatus, 1, 2, 3, 4, kDlogLighting); }
void paramVista3D() { Run<TparVista3D>(kStrDirectionalColourPrompt, 1, 2, 3, 4, gHasAppearence ? kDlogView3D : kDlogView3DOld); }
void paramCamera() { Run<TparCamera>(kStrCameraStatus, 1, 2, 3, 4, kDlogCamera); }
void paramTexture() { Run<TparTexture>(kStrNoTexture, 1, 2, kTextureRemove, 0, kDlogTexture); }

}  // namespace view3d
