// The plan of a small survey on a raster port for the picking tests: three
// points, a fixed line, a contour line with its label, at 1:1000 on A4
// (2.8346 pixels a metre, sheet origin at 0, 0; x upward).
#pragma once

#include <initializer_list>
#include <utility>

#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"
#include "terrain/contours.h"
#include "tests/views/view_fixture.h"
#include "views/pick_hooks.h"
#include "views/pick_index.h"
#include "views/selection.h"

namespace pick_fixture {

using namespace platform;

// Appends a contour line of surface s (1 or 2) to its buffer.
inline void AddContourLine(int16_t s, float level, std::initializer_list<std::pair<double, double>> vertices) {
    unsigned char* at = PuntaInizPol[s - 1] + size_t(NumReCPol[s - 1]) * SizeRecPol;
    auto* h = reinterpret_cast<TestaIsoT*>(at);
    *h = TestaIsoT{};
    h->quota = level;
    h->numvert = int16_t(vertices.size());
    h->spessore = 1;
    auto* v = reinterpret_cast<PuntoIsoT*>(at + SizeRecPol);
    for (auto [x, y] : vertices) *v++ = PuntoIsoT{x, y};
    Pol[s - 1][++NumCurve[s - 1]] = at;
    NumReCPol[s - 1] += int32_t(vertices.size()) + 1;
    ScrittaIso[s - 1][NumCurve[s - 1] - 1] = TestoPolT();
    ScrittaIso[s - 1][NumCurve[s - 1] - 1].testo = "";
    ScrittaIso[s - 1][NumCurve[s - 1] - 1].dx = ScrittaIso[s - 1][NumCurve[s - 1] - 1].dy = 0;
}

// The pixel of a world point on the plan's window (scroll offset applied).
inline Point PixelOf(double x, double y) {
    Point p{0, 0};
    WindowCorrente = 1;
    realtovid2(x, y, 0, p);
    return Point{int16_t(p.v - pagecorner[0].v), int16_t(p.h - pagecorner[0].h)};
}

class PickTest : public view_fixture::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        survey_fixture::AddPoint(250, 50, 10);   // 1
        survey_fixture::AddPoint(250, 100, 11);  // 2
        survey_fixture::AddPoint(200, 150, 12);  // 3
        survey_fixture::AddFixed(1, 3);
        okgrafcoord = okgrafz = okRiferimento = 0;  // labels: the number only
        okTestiPunti = 1;
        VediSup[0] = 1;
        VediSup[1] = 0;
        AddContourLine(1, 105, {{170, 20}, {175, 30}, {180, 40}});
        ScrittaIso[0][0].testo = "105";
        Tempo = 0;
        OperazCorrGraf = 0;
        myviewrect[kPlanWindow] = Rect{0, 0, 400, 600};
        ShellRecorder().ports[kPlanWindow] = &port;
        ShellRecorder().scrollMax[kPlanWindow][0] = 600;
        ShellRecorder().scrollMax[kPlanWindow][1] = 842;
        headless::Tracking().Reset();
        headless::Dialogs().Reset();
        ModelHooks() = ModelPlanHooks{};  // the stand-ins, whatever start-up filled in
        ResetPickIndexes();
        TablesChanged();
        SetPort(&port);
        drawdisplay(kPlanWindow);
        ViewServiceCalls().clear();
    }
    void TearDown() override {
        headless::Tracking().Reset();
        ViewTest::TearDown();
    }
    // A mouse-down at pixel p with the modifiers and time given.
    void Click(Point p, uint16_t modifiers = 0, uint32_t when = 1000) {
        eventpoint = p;
        EventRecord e{mouseDown, 0, when, Point16{p.v, p.h}, modifiers};
        headless::Tracking().mouse = MouseState{Point16{p.v, p.h}, true, modifiers};
        CercaSelezione(kPlanWindow, e);
    }
    RasterPort port{600, 400};
};

}  // namespace pick_fixture
