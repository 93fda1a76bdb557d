// A triangulated lattice on the plan for the model-editing tools: n x n
// points 20 m apart from (180, 60) (x upward on the sheet), surface 1 the plane z = 100 + 0.1 x +
// 0.05 y and surface 2 at 50, at 1:1000 on A4 (2.83 pixels a metre). Clicks
// and drags are scripted on the virtual clock.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_system.h"
#include "platform/headless/headless_tracking.h"
#include "terrain/undo.h"
#include "tests/views/pick_fixture.h"
#include "tests/views/view_fixture.h"
#include "views/pick_index.h"

namespace edit_fixture {

using namespace platform;

inline float Plane(double x, double y) { return float(100 + 0.1 * x + 0.05 * y); }

class EditToolTest : public view_fixture::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        headless::System().Reset();
        headless::System().ticks = 1000;
        headless::Tracking().Reset();
        headless::Dialogs().Reset();
        VediSup[0] = 1;
        VediSup[1] = 0;
        okgrafcoord = okgrafz = okRiferimento = 0;
        myviewrect[kPlanWindow] = Rect{0, 0, 400, 600};
        ShellRecorder().ports[kPlanWindow] = &port;
        ShellRecorder().scrollMax[kPlanWindow][0] = 600;
        ShellRecorder().scrollMax[kPlanWindow][1] = 842;
        SetPort(&port);
    }
    void TearDown() override {
        headless::Tracking().Reset();
        ViewTest::TearDown();
    }
    // The lattice, triangulated; the picking indexes told.
    void Lattice(int n = 5) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double x = 180 + 20 * j, y = 60 + 20 * i;
                survey_fixture::AddPoint(x, y, Plane(x, y), 50);
            }
        Triangoli();
        Changed();
    }
    static void Changed() {
        ResetPickIndexes();
        TablesChanged();
    }
    // Point number of lattice row i, column j (0-based) of an n x n lattice.
    static int32_t At(int i, int j, int n = 5) { return i * n + j + 1; }
    static Point Pixel(int32_t n) { return pick_fixture::PixelOf(punto[n]->x, punto[n]->y); }
    static Point PixelAt(double x, double y) { return pick_fixture::PixelOf(x, y); }
    static void Click(Point p, uint32_t t, uint16_t modifiers = 0) {
        headless::Tracking().Press(p.h, p.v, modifiers, t);
        headless::Tracking().Release(p.h, p.v, t + 2);
    }
    // Press at from, move through the middle, release at to.
    static void DragScript(Point from, Point to, uint32_t t, uint16_t modifiers = 0) {
        headless::Tracking().Press(from.h, from.v, modifiers, t);
        headless::Tracking().Move(int16_t((from.h + to.h) / 2), int16_t((from.v + to.v) / 2), t + 5);
        headless::Tracking().Move(to.h, to.v, t + 10);
        headless::Tracking().Release(to.h, to.v, t + 12);
    }
    static std::vector<int16_t> Beeps() { return headless::System().beeps; }
    // The break line tools leave the faces beside a new line open until the
    // next triangulation; every other edit keeps the model whole.
    static std::string Planarity(survey_fixture::Holes holes = survey_fixture::Holes::kNone) {
        return survey_fixture::PlanarityFault(holes);
    }
    // An edge between a and b (either way); 0-based index or -1.
    static int32_t EdgeOf(int32_t a, int32_t b) {
        for (int32_t k = 0; k < numsegm; ++k)
            if ((Segm[k].a == a && Segm[k].b == b) || (Segm[k].a == b && Segm[k].b == a)) return k;
        return -1;
    }
    RasterPort port{600, 400};
};

}  // namespace edit_fixture
