// A small survey on an open plan window: view state at 1:1000 on an A4
// sheet, a recording or raster port as the plan's port, every switch known.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "params/drawing_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/drawing.h"
#include "tests/support/survey_fixture.h"
#include "views/contour_drawing.h"
#include "views/plan_drawing.h"
#include "views/point_marks.h"
#include "views/transforms.h"
#include "views/triangle_drawing.h"
#include "views/zoom_scroll.h"

namespace view_fixture {

using namespace platform;

inline void SetSwitches(uint8_t on) {
    for (uint8_t* s :
         {&okgrafnum, &okgrafcoord, &okgrafz, &okRiferimento, &oktriangoli, &okisoipse, &okretini,
          &okpunti, &okgriglia, &okGrigCroci, &OKBezier, &OKFisse, &OKNumTria, &OKPendenze,
          &OKSpigPend, &OKPendTratteggio, &OKTestiPend, &oklineasez})
        *s = on;
}

// The view state of an A4 sheet at 1:1000 with its origin at (0, 0), 1:1.
inline void ResetViews(uint8_t orientation = 0) {
    orientcorrente = orientation;
    LarghIcone = 0;
    scaladis[0] = scaladis[1] = scaladis[2] = 1000;
    largfoglio[0] = largfoglio[2] = 21;
    altfoglio[0] = altfoglio[2] = 29.7;
    xfoglio[0] = yfoglio[0] = 0;
    intgriglia = 50;
    UnitaDefaults(UnitaMCorrente);
    DeriveSheet(true);
    for (int k = 0; k < 3; ++k) pagecorner[k] = Point{0, 0};
    RotAng = 0;
    CoefRotV = 0.5;
    CentroXRot = CentroYRot = 0;
    ScalaSezAlt = 10;
    Zrifsez = 0;
    Rotxx = Rotyy = 1;
    Rotxy = Rotyx = 0;
    WindowCorrente = 1;
    okscrap = okstampa = 0;
    puntoSel = SelezioneT{};
    ArrColori[0] = ColoreT{{5, 'B', 'l', 'a', 'c', 'k'}, {0, 0, 0}, 1};
    ColoriPresenti = 1;
    CalcWindow = 0;
    RisCalc.numVertici = 0;
    for (int s = 0; s < kMaxSezioni; ++s) NumVerticiSez(Puntosez[s]) = 0;
    gViewCulling = true;
    for (int w = 1; w <= 4; ++w) myviewrect[w] = Rect{0, 0, 400, 600};
}

// A triangle of points a, b, c appended to the table, of slope class cls on
// both surfaces and facing up.
inline void AddTriangle(int32_t a, int32_t b, int32_t c, int16_t cls = 1) {
    TriangoloT& t = Triangolo[NumTriangoli++];
    std::memset(&t, 0, sizeof t);
    t.v[0] = a, t.v[1] = b, t.v[2] = c;
    t.xc = (punto[a]->x + punto[b]->x + punto[c]->x) / 3;
    t.yc = (punto[a]->y + punto[b]->y + punto[c]->y) / 3;
    t.classe[1] = t.classe[2] = cls;
    t.facing[0] = t.facing[1] = 1;
}

// Four points around a square of 100 m, two triangles, one fixed line.
inline void SquareSurvey() {
    using survey_fixture::AddPoint;
    AddPoint(100, 100, 10, 5);
    AddPoint(100, 200, 20, 5);
    AddPoint(200, 200, 40, 5);
    AddPoint(200, 100, 15, 5);
    survey_fixture::AddFixed(1, 3);
    Triangoli();
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll();
        ResetViews();
        SetSwitches(1);
        okretini = 0;
        OKBezier = 0;
        nowindow[kPlanWindow] = 0;
        ShellRecorder().frontWindow = kPlanWindow;
    }
    void TearDown() override { SetPort(nullptr); }
};

// The comments, and the operations with their states, of a recorded drawing.
inline std::vector<const Picture::Item*> ItemsOf(const Picture& p, Picture::Op op) {
    std::vector<const Picture::Item*> out;
    for (const Picture::Item& i : p.Items())
        if (i.op == op) out.push_back(&i);
    return out;
}

inline std::string TextOf(const Picture& p, const Picture::Item& i) {
    return std::string(reinterpret_cast<const char*>(p.BytesOf(i)), i.count);
}

inline bool SameColour(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace view_fixture
