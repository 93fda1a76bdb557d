/*
 * Draws the added models' footprints in the plan, drags one picked by its border and edits a
 * model's placement in a dialog. AddModel holds the lasting placement and box, AddModelScenes the
 * group and transforms the 3D view draws. A drag previews by changing the translate transform
 * alone; on release the displacement goes into the record, from which the transform is then set.
 * The dialog gathers its fields in local values before writing them to the record together.
 * Drawing and picking use the stored box, so it has to follow changes of placement.
 */
#include "view3d/model_placement.h"

#include <algorithm>
#include <cmath>

#include "foundation/number_format.h"
#include "params/units.h"
#include "platform/alerts.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "platform/tracking.h"
#include "terrain/shell_services.h"
#include "files/added_models.h"
#include "view3d/engine3d.h"
#include "view3d/model_files.h"
#include "view3d/view3d_resources.h"
#include "files/view3d_records.h"
#include "terrain/view3d_services.h"
#include "views/selection.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

using namespace scene3d;

namespace {

constexpr int16_t kNoDialogBeep = 40;

int Models() { return std::clamp<int>(NumAddModel, 0, kMaxAddModels); }

// A box's plan ranges: scene (x, y) is plan (y, x) with orientcorrente 0.
struct PlanBox {
    double xmin, ymin, xmax, ymax, z;
};
// With orientcorrente 0 a box from scene (10, 20) to (30, 60) becomes plan x 20 to 60 and y 10 to
// 30; otherwise the axes keep their places. Only the lowest elevation is kept, and both corners
// are projected at it.
PlanBox PlanOf(const TQ3BoundingBox& b) {
    if (orientcorrente == 0) return {b.min.y, b.min.x, b.max.y, b.max.x, b.min.z};
    return {b.min.x, b.min.y, b.max.x, b.max.y, b.min.z};
}

// A plan displacement in scene axes.
void SceneDelta(double dx, double dy, float& sx, float& sy) {
    // The same exchange as in PlanOf: with orientcorrente 0 a plan move of (3, 1) is a scene move
    // of (1, 3). If the two disagreed, a footprint would drift away from its model.
    sx = float(orientcorrente == 0 ? dy : dx);
    sy = float(orientcorrente == 0 ? dx : dy);
}

bool Open3D() { return gQuickDraw3DOk && !nowindow[k3DWindow]; }

// The footprint's pixel corners in the plan window (scroll taken away).
void PlanCorners(const PlanBox& b, Point& a, Point& c) {
    const int16_t saved = WindowCorrente;
    WindowCorrente = 1;
    realtovid2(b.xmin, b.ymin, b.z, a);
    realtovid2(b.xmax, b.ymax, b.z, c);
    WindowCorrente = saved;
    // PickAndDragModel draws with the origin at (0, 0), so a corner at h 500 with pagecorner at
    // 120 has to be drawn at 380.
    a.h = int16_t(a.h - pagecorner[0].h), a.v = int16_t(a.v - pagecorner[0].v);
    c.h = int16_t(c.h - pagecorner[0].h), c.v = int16_t(c.v - pagecorner[0].v);
}

// The translate transform of model i at its stored translation plus (dx, dy).
void PlaceTranslate(int16_t i, float dx, float dy) {
    // Built from the stored translation, not from the matrix in place, so repeated calls do not
    // add up and a call with (0, 0) returns the model to its stored position.
    auto& t = AddModelScenes[i].transforms[0];
    if (!AddModelScenes[i].group || !t) return;
    const TQ3Vector3D& v = AddModel[i].translation;
    t->matrix = NewTranslateTransform({double(v.x) + dx, double(v.y) + dy, v.z})->matrix;
}

}  // namespace

void DrawIngombro(const Point& a, const Point& b) {
    platform::MoveTo(a.h, a.v);
    platform::LineTo(a.h, b.v);
    platform::LineTo(b.h, b.v);
    platform::LineTo(b.h, a.v);
    platform::LineTo(a.h, a.v);
    platform::LineTo(b.h, b.v);
    platform::MoveTo(a.h, b.v);
    platform::LineTo(b.h, a.v);
}

void DrawModelFootprints() {
    if (Models() == 0) return;
    platform::ForeColor(platform::kRedColor);
    platform::PenPat(platform::kBlackPat);
    for (int i = 0; i < Models(); ++i) {
        const PlanBox b = PlanOf(AddModel[i].bounds);
        Point a{}, c{};
        realtovid2(b.xmin, b.ymin, b.z, a);
        realtovid2(b.xmax, b.ymax, b.z, c);
        DrawIngombro(a, c);
    }
    platform::ForeColor(platform::kBlackColor);
}

void ModelsExtent(double& maxX, double& maxY, double& minX, double& minY) {
    for (int i = 0; i < Models(); ++i) {
        if (AddModel[i].bounds.isEmpty && !AddModelScenes[i].group) continue;  // never had a box
        const PlanBox b = PlanOf(AddModel[i].bounds);
        maxX = std::max(maxX, b.xmax), maxY = std::max(maxY, b.ymax);
        minX = std::min(minX, b.xmin), minY = std::min(minY, b.ymin);
    }
}

int16_t ModelUnder(const puntotBase& p) {
    const double tol = intcerca;
    for (int i = 0; i < Models(); ++i) {
        const PlanBox b = PlanOf(AddModel[i].bounds);
        // With tol 1 and a box from 0 to 10 both ways, (0.5, 5) is near but not inside, so it
        // picks; (5, 5) is inside and does not. A footprint no wider than twice tol has no inside
        // and picks over its whole area.
        const bool near = b.xmin - tol < p.x && p.x < b.xmax + tol && b.ymin - tol < p.y && p.y < b.ymax + tol;
        const bool inside = b.xmin + tol < p.x && p.x < b.xmax - tol && b.ymin + tol < p.y && p.y < b.ymax - tol;
        if (near && !inside) return int16_t(i);
    }
    return -1;
}

void MoveModelInPlan(int16_t i, double dx, double dy) {
    float sx, sy;
    SceneDelta(dx, dy, sx, sy);
    // Only the record changes here; with the 3D window open the caller still has to renew the
    // translate transform and redraw. The box moves along so that the next pick finds the model at
    // its new place.
    AddModelT& m = AddModel[i];
    m.translation.x += sx, m.translation.y += sy;
    m.bounds.min.x += sx, m.bounds.max.x += sx;
    m.bounds.min.y += sy, m.bounds.max.y += sy;
}

int16_t PickAndDragModel(const puntotBase& p) {
    ScriviSempreCoord = 0;
    const int16_t i = ModelUnder(p);
    if (i < 0) return -1;
    SaveRecord state;
    SaveStato(state);
    platform::System().SetCursor(platform::kMoveCursor);
    platform::SetOrigin(0, 0);
    platform::PenMode(platform::kPatXor);
    platform::ForeColor(platform::kBlackColor);
    platform::PenPat(platform::kBlackPat);
    platform::PenSize(1, 1);
    platform::ClipRect(myviewrect[kPlanWindow]);
    Point a{}, c{};
    PlanCorners(PlanOf(AddModel[i].bounds), a, c);
    platform::TrackingSession session(thewindow[kPlanWindow]);
    Point s{0, 0}, last{0, 0};
    GetMouseQD3D(s);
    last = s;
    const Rect& view = myviewrect[kPlanWindow];
    // A press outside the plan view skips the tracking: from and to are then equal, the move is
    // zero and the model still counts as picked.
    const bool runs = s.h >= view.left && s.h < view.right && s.v >= view.top && s.v < view.bottom;
    puntotBase from{}, to{};
    vidToReal(kPlanWindow, s, from);
    if (runs) {
        DrawIngombro(a, c);
        while (session.StillDown()) {
            Point m{0, 0};
            GetMouseQD3D(m);
            if (m.h == last.h && m.v == last.v) continue;
            // The outline is on the screen when a step begins; xor drawing at the old corners
            // removes it before it is drawn at the new ones. The calls have to stay paired or a
            // ghost would be left.
            DrawIngombro(a, c);
            const int16_t dh = int16_t(m.h - last.h), dv = int16_t(m.v - last.v);
            a.h = int16_t(a.h + dh), a.v = int16_t(a.v + dv), c.h = int16_t(c.h + dh), c.v = int16_t(c.v + dv);
            last = m;
            if (Open3D() && Vista3D.liveUpdate) {
                // One render a step: the translate transform moves, nothing is rebuilt.
                vidToReal(kPlanWindow, m, to);
                float sx, sy;
                // Measured from the press point, not from the last step, because PlaceTranslate
                // adds to a translation that stays unchanged until the button is released.
                SceneDelta(to.x - from.x, to.y - from.y, sx, sy);
                PlaceTranslate(i, sx, sy);
                InvalWind(kPlanWindow);
                VisualizzaDocumento3D(&gDocumento3D);
            }
            DrawIngombro(a, c);
        }
        DrawIngombro(a, c);
    }
    to = from;
    if (runs) vidToReal(kPlanWindow, last, to);
    // The record has to take the move before PlaceTranslate(i, 0, 0) reads it. With the 3D window
    // open the shifted box is then measured again; otherwise the shifted box stands.
    MoveModelInPlan(i, to.x - from.x, to.y - from.y);
    if (Open3D()) {
        PlaceTranslate(i, 0, 0);
        MyGetBoundingBox(i, AddModel[i].bounds);
        AggiornaFinestraQD3D();
    }
    platform::PenNormal();
    InvalWind(kPlanWindow);
    RestoreStato(state);
    platform::System().SetCursor(platform::kArrowCursor);
    return i;
}

// The placement dialog.

void TFaiTrasforma::Trasf(int16_t n) {
    model = n;
    const std::string index = std::to_string(n);
    platform::ParamText(index.c_str());
    // After Delete slot n may hold the next model or none, and after Cancel nothing has changed,
    // so the box is measured only for an accepted placement.
    if (paramTrasf()) MyGetBoundingBox(n, AddModel[n].bounds);
}

bool TFaiTrasforma::paramTrasf() {
    status = 1;
    itemHit = 0;
    Dialogo();
    return itemHit != cancelItem && itemHit != saveItem;
}

void TFaiTrasforma::Display() {
    const AddModelT& m = AddModel[model];
    const double t[3] = {m.translation.x, m.translation.y, m.translation.z};
    const double r[3] = {m.rotation.x, m.rotation.y, m.rotation.z};
    const double s[3] = {m.scale.x, m.scale.y, m.scale.z};
    const UnitaT& len = UnitaMCorrente.lunghezza;
    const UnitaT& elev = UnitaMCorrente.quota;
    for (int k = 0; k < 3; ++k) {
        translation[k] = t[k];
        rotation[k] = radtoang(r[k]);
        scale[k] = s[k];
        const UnitaT& u = k < 2 ? len : elev;
        // Fields are numbered 0 to 2, 3 to 5 and 6 to 8 and their dialog items lie two apart;
        // inggene has to read them by the same scheme.
        ShowReal(k, int16_t(kItemPlaceTranslation + 2 * k), t[k], FattoreLunghezza(u.tipo), u.decimali);
        ShowReal(3 + k, int16_t(kItemPlaceRotation + 2 * k), rotation[k], 1.0, 4);
        ShowReal(6 + k, int16_t(kItemPlaceScale + 2 * k), s[k], 1.0, 3);
    }
}

void TFaiTrasforma::inggene(uint8_t) {
    // A field that ParseReal refuses ends the call before the record is written, so a model never
    // takes just part of the entries.
    status = 1;
    FetchFields(kItemPlaceTranslation, 2, 9);
    double t[3], r[3], s[3];
    const UnitaT& len = UnitaMCorrente.lunghezza;
    const UnitaT& elev = UnitaMCorrente.quota;
    for (int k = 0; k < 3; ++k) t[k] = translation[k], s[k] = scale[k];
    for (int k = 0; k < 3; ++k) {
        const UnitaT& u = k < 2 ? len : elev;
        if (!ParseReal(k, int16_t(kItemPlaceTranslation + 2 * k), -1e8, 1e8, FattoreLunghezza(u.tipo), t[k])) return;
    }
    for (int k = 0; k < 3; ++k) {
        double shown = rotation[k];
        if (!ParseReal(3 + k, int16_t(kItemPlaceRotation + 2 * k), -400, 400, 1.0, shown)) return;
        // A text left as shown keeps the stored angle to the last bit.
        r[k] = Edited(3 + k) ? angtorad(shown) : double((&AddModel[model].rotation.x)[k]);
    }
    for (int k = 0; k < 3; ++k)
        if (!ParseReal(6 + k, int16_t(kItemPlaceScale + 2 * k), -1e8, 1e8, 1.0, s[k])) return;
    AddModelT& m = AddModel[model];
    m.translation = {float(t[0]), float(t[1]), float(t[2])};
    m.rotation = {float(r[0]), float(r[1]), float(r[2])};
    m.scale = {float(s[0]), float(s[1]), float(s[2])};
    for (int k = 0; k < 3; ++k) translation[k] = t[k], rotation[k] = r[k], scale[k] = s[k];
    // A model without a group has no transforms: only the values are kept.
    if (AddModelScenes[model].group) ModelTrasformCreate();
}

void TFaiTrasforma::Dialogo() {
    if (!OpenDialog()) return;
    status = 1;
    Display();
    for (;;) {
        thedialog->Hilite(cancelItem, status > 0 ? 0 : 255);
        itemHit = thedialog->ModalStep(nullptr);
        if (itemHit == okItem) {
            inggene(0);
            if (status > 0) break;
        } else if (itemHit == cancelItem && status > 0) {
            break;
        } else if (itemHit == saveItem) {
            // The later models move down a slot here, so model no longer names the one being
            // edited; the loop ends without reading the fields.
            AddModelDelete(model);
            break;
        }
    }
    CloseDialog();
}

void PlaceModelDialog(int16_t n) {
    if (n < 0 || n >= NumAddModel) return;
    TFaiTrasforma d;
    if (nowindow[k3DWindow]) ComandoCreaVista3D();
    if (nowindow[k3DWindow]) {
        platform::SysBeep(kNoDialogBeep);
        return;
    }
    d.poni(kItemPlaceOK, kItemPlaceCancel, kItemPlaceDelete, 0, kDialogPlaceModel);
    d.Trasf(n);
    DrawOperazCorr();
    if (d.itemHit == kItemPlaceOK || d.itemHit == kItemPlaceDelete) {
        InvalWind(kPlanWindow);
        AggiornaFinestraQD3D();
    }
}
