// The model-editing tools on a 500,000-point triangulated model: a break
// line across some 2,000 edges (the crossed edges deleted in one pass, and
// one at a time for comparison), and the frames of a live move of 1,000
// selected points with the plan zoomed to 5% of the model: the shift and
// slopes, the contours of the moved triangles, the plan drawn in a box.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_survey.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "platform/drawing.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/headless/headless_tracking.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"
#include "views/elevation_tools.h"
#include "views/plan_drawing.h"
#include "views/plan_index.h"
#include "views/transforms.h"
#include "terrain/view_services.h"
#include "views/zoom_scroll.h"

using namespace platform;

namespace {

constexpr int kWidth = 1600, kHeight = 1000;
constexpr int kCols = 800, kRows = 625;  // 500,000 points, 5 m apart

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Follows the order in which StartLatticeSurvey adds the points, column within row and from 1: row
// 10, column 10 is point 8011.
int32_t PointAt(int r, int c) { return r * kCols + c + 1; }

// A copy of the edges and triangles with their counts, so that two ways of editing can start from
// the same model and be compared. The points are not in it.
struct Tables {
    std::vector<SegmentoT> edges;
    std::vector<TriangoloT> triangles;
    int32_t fixed = 0;
    void Save() {
        edges.assign(Segm, Segm + numsegm);
        triangles.assign(Triangolo, Triangolo + NumTriangoli);
        fixed = segmfissi;
    }
    // The counts go back with the entries; entries beyond them may keep old contents, which no
    // longer count.
    void Restore() const {
        std::memcpy(Segm, edges.data(), edges.size() * sizeof(SegmentoT));
        std::memcpy(Triangolo, triangles.data(), triangles.size() * sizeof(TriangoloT));
        numsegm = int32_t(edges.size());
        NumTriangoli = int32_t(triangles.size());
        segmfissi = fixed;
    }
    // Compares byte by byte, so the order of the entries matters too. The counts are tested first,
    // which keeps memcmp within the saved vectors. The number of fixed edges is not compared.
    bool Same() const {
        return numsegm == int32_t(edges.size()) && NumTriangoli == int32_t(triangles.size()) &&
               std::memcmp(Segm, edges.data(), edges.size() * sizeof(SegmentoT)) == 0 &&
               std::memcmp(Triangolo, triangles.data(), triangles.size() * sizeof(TriangoloT)) == 0;
    }
};

void BreakLine() {
    const int32_t a = PointAt(10, 10), b = PointAt(600, 500);
    int32_t crossed = 0;
    // Counted before any deletion, only for the report.
    for (int32_t k = 0; k < numsegm; ++k) crossed += Intersezione(a, b, Segm[k].a, Segm[k].b);
    Tables start;
    start.Save();

    auto t0 = std::chrono::steady_clock::now();
    CancellaIntersecati(a, b);
    const double batch = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    {
        DeferredContours deferred;  // as the tool does: traced once when it ends
        FixedLinePiece(a, b);
        deferred.Traced();
    }
    const double insert = Seconds(t0);
    Tables oneLine;
    oneLine.Save();

    // Back to the uncut model, so that the second way meets the same crossed edges as the first.
    start.Restore();
    t0 = std::chrono::steady_clock::now();
    // Walked from the end, so that entries which move up to fill a gap have been tested already
    // and none is skipped. CancellaLinea counts edges from 1, hence k + 1.
    for (int32_t k = numsegm - 1; k >= 0; --k)
        if (Intersezione(a, b, Segm[k].a, Segm[k].b)) CancellaLinea(k + 1);
    const double plain = Seconds(t0);
    {
        // The line is inserted here as well, untimed, because oneLine was saved after the
        // insertion and the tables could not match without it.
        DeferredContours deferred;
        FixedLinePiece(a, b);
        deferred.Traced();
    }
    std::printf("break line across %d edges: crossed edges deleted in %.1f ms (one at a time: %.0f ms), "
                "line inserted in %.1f ms; same tables: %s\n",
                crossed, batch * 1000, plain * 1000, insert * 1000, oneLine.Same() ? "yes" : "NO");
    // Leaves the edges and triangles as they were before the break line for the move that follows.
    start.Restore();
}

void LiveMove() {
    // The plan zoomed so that 5% of the model's area fills the port.
    LarghIcone = 0;
    scaladis[0] = 20000;
    largfoglio[0] = 29.7, altfoglio[0] = 21;
    xfoglio[0] = 900, yfoglio[0] = 1900;
    DeriveSheet(true);
    nowindow[kPlanWindow] = 0;
    myviewrect[kPlanWindow] = Rect{0, 0, kHeight, kWidth};
    RasterPort port(kWidth, kHeight);
    SetPort(&port);
    okpunti = oktriangoli = okisoipse = OKFisse = 1;
    const double area = (kRows * 5.0) * (kCols * 5.0);
    // The model covers 3125 x 4000 m, 5% of which is 625,000 m2; 1,600,000 pixels over that is
    // 2.56, so the scale is 1.6 pixels per metre and the port shows 1000 x 625 m.
    scalavid[0] = std::sqrt(double(kWidth) * kHeight / (0.05 * area));
    PlaceSheet(0);
    DerivePlanQuantities();
    Point p{0, 0};
    WindowCorrente = 1;
    // Finds the model's centre in plan pixels with the scale just set; half a window is then taken
    // off, so that the centre lands in the middle of the port.
    realtovid2(1000 + kRows * 2.5, 2000 + kCols * 2.5, 0, p);
    pagecorner[0] = Point{int16_t(p.v - kHeight / 2), int16_t(p.h - kWidth / 2)};

    // 1,000 points in a block about the centre, selected.
    std::vector<int32_t> chosen;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 40; ++c) chosen.push_back(PointAt(kRows / 2 + r, kCols / 2 + c));
    // The selection is kept in two places that must agree: this record, with the number of points
    // and the first one, and the flag in each point.
    puntoSel = SelezioneT{1, 1, int32_t(chosen.size()), 0, 0, chosen[0], 0};
    for (int32_t n : chosen) punto[n]->selected = 1;
    std::vector<puntotNew> saved;
    // Every frame starts from these copies, since its shift is measured from the start of the drag
    // and not from the frame before.
    for (int32_t n : chosen) saved.push_back(*punto[n]);

    auto t0 = std::chrono::steady_clock::now();
    // Listed once for the whole drag, so that each frame refreshes the slopes of these triangles
    // only.
    const std::vector<int32_t> triangles = TrianglesAt(PuntiSelezionati());
    const double setUp = Seconds(t0);
    LocalContours live;
    t0 = std::chrono::steady_clock::now();
    // Takes the contours of the triangles at the chosen points out of the tables; each Update then
    // traces just those again, and End closes the move.
    live.Begin(chosen);
    const double cut = Seconds(t0);
    const int frames = 20;
    // The shift with the selection listed again at each frame, for comparison.
    t0 = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) {
        // Without this the shifts would add up: frame 20 is meant to stand 8 m and -6 m from the
        // start, not at the sum of twenty moves.
        for (size_t k = 0; k < chosen.size(); ++k) *punto[chosen[k]] = saved[k];
        double dx = 0.4 * f, dy = -0.3 * f;
        CambiaCoordSelezionati(dx, dy);
    }
    const double listed = Seconds(t0) / frames;
    double shift = 0, slopes = 0, drawing = 0, local = 0;
    t0 = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) {
        for (size_t k = 0; k < chosen.size(); ++k) *punto[chosen[k]] = saved[k];
        const auto s0 = std::chrono::steady_clock::now();
        ShiftPoints(chosen, 0.4 * f, -0.3 * f);
        shift += Seconds(s0);
        RefreshSlopes(triangles);
        // Measured from s0 again, so this sum includes the shift, as the report says.
        slopes += Seconds(s0);
        const auto c0 = std::chrono::steady_clock::now();
        // Comes after the shift, because it traces from where the points are now.
        live.Update();
        local += Seconds(c0);
        const auto d0 = std::chrono::steady_clock::now();
        drawdisplay(kPlanWindow);
        drawing += Seconds(d0);
    }
    const double frame = Seconds(t0) / frames;
    // The points go back first, so that End works on the model as it was before the drag.
    for (size_t k = 0; k < chosen.size(); ++k) *punto[chosen[k]] = saved[k];
    t0 = std::chrono::steady_clock::now();
    live.End();
    const double putBack = Seconds(t0);
    std::printf("points shifted: %.3f ms a frame (%.2f ms with the selection listed at each frame)\n",
                shift * 1000 / frames, listed * 1000);
    std::printf("contours of the moved triangles: cut out at the press %.1f ms, traced again %.2f ms a frame, "
                "put back at the release %.2f ms (%d lines, %d records of surface 1)\n",
                cut * 1000, local * 1000 / frames, putBack * 1000, NumCurve[0], NumReCPol[0]);
    // The same frames drawing only a 300 x 200 pixel box about the moved points.
    t0 = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) {
        const Point pc = pagecorner[0];
        SetOrigin(pc.h, pc.v);
        // With the origin at the page corner, clipping is in plan pixels, so the corner is added
        // to a window box of 650 to 950 across and 400 to 600 down.
        ClipRect(Rect{int16_t(400 + pc.v), int16_t(650 + pc.h), int16_t(600 + pc.v), int16_t(950 + pc.h)});
        drawdisp(kPlanWindow);
        // The origin goes back before the clip, so that the port's bounds are taken in its own
        // coordinates and the next frame starts with the whole port open.
        SetOrigin(0, 0);
        ClipRect(PortBounds());
    }
    const double boxFrame = Seconds(t0) / frames;
    std::printf("plan drawn in a 300 x 200 box: %.1f ms\n", boxFrame * 1000);

    // The tool itself: a scripted drag of 40 moves, the shift dialog cancelled.
    ShellRecorder().ports[kPlanWindow] = &port;
    auto& script = headless::Tracking();
    script.Reset();
    // The press must fall on a selected point, so the first one is converted to plan pixels and
    // the page corner is taken off to give window pixels.
    const Point at = [&] {
        Point q{0, 0};
        realtovid2(punto[chosen[0]]->x, punto[chosen[0]]->y, 0, q);
        return Point{int16_t(q.v - pagecorner[0].v), int16_t(q.h - pagecorner[0].h)};
    }();
    script.Press(at.h, at.v, 0, 1000);
    const int moves = 40;
    // One pixel to the right at each move and one up at every second: the halving is of whole
    // numbers, so move 1 stays level and move 40 is 20 pixels up.
    for (int k = 1; k <= moves; ++k) script.Move(int16_t(at.h + k), int16_t(at.v - k / 2), 1000 + uint32_t(k));
    script.Release(int16_t(at.h + moves), int16_t(at.v - moves / 2), 1000 + moves + 1);
    // Queued before the tool starts, because the dialog opens inside SpostaPunti.
    headless::Dialogs().Click(2);
    t0 = std::chrono::steady_clock::now();
    SpostaPunti();
    const double tool = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    // Run again on its own to learn what the check costs inside the tool; the report takes it off
    // before dividing by the preview frames.
    ControTria();
    const double check = Seconds(t0);
    std::printf("the move tool, %d preview frames: %.0f ms in all, of which the model check after the "
                "dialog %.0f ms: %.1f ms a frame (%.0f frames/s)\n",
                moves, tool * 1000, check * 1000, (tool - check) * 1000 / moves, moves / (tool - check));
    for (size_t k = 0; k < chosen.size(); ++k) *punto[chosen[k]] = saved[k];
    t0 = std::chrono::steady_clock::now();
    // The whole model traced at once, to set against the local tracing of each frame.
    isoipse();
    const double contours = Seconds(t0);
    std::printf("live move of %zu points (%zu triangles) at 5%% of the model: set-up %.1f ms, frame %.1f ms "
                "(%.0f frames/s; shift and slopes %.2f ms, plan %.1f ms); contours traced in full %.0f ms\n",
                chosen.size(), triangles.size(), setUp * 1000, frame * 1000, 1 / frame, slopes * 1000 / frames,
                drawing * 1000 / frames, contours * 1000);
    t0 = std::chrono::steady_clock::now();
    CalcPendenza();
    std::printf("for comparison, every slope (CalcPendenza): %.1f ms\n", Seconds(t0) * 1000);
    // Contours every 4 m, as many as the buffer holds.
    const double interval = Equidist;
    Equidist = 4;
    t0 = std::chrono::steady_clock::now();
    isoipse();
    const double full = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    // The same object serves again, since End has closed the first move; it cuts from the contours
    // just traced at the new interval.
    live.Begin(chosen);
    const double cut1 = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    for (int f = 1; f <= frames; ++f) {
        for (size_t k = 0; k < chosen.size(); ++k) *punto[chosen[k]] = saved[k];
        // The slopes are left out here, so this figure covers putting the points back, the shift
        // and the contours.
        ShiftPoints(chosen, 0.4 * f, -0.3 * f);
        live.Update();
    }
    const double local1 = Seconds(t0) / frames;
    for (size_t k = 0; k < chosen.size(); ++k) *punto[chosen[k]] = saved[k];
    live.End();
    std::printf("contours every 4 m (%d lines, %d of %d records): traced in full %.0f ms; in the moved triangles: "
                "cut out %.1f ms, shift and traced again %.2f ms a frame\n",
                NumCurve[0], NumReCPol[0], maxrecpol, full * 1000, cut1 * 1000, local1 * 1000);
    Equidist = interval;
    // Traced again so that the contours match the interval just restored.
    isoipse();
    SetPort(nullptr);
}

}  // namespace

int main() {
    if (!bench::StartLatticeSurvey(kRows, kCols, false)) return 1;
    // PLAN_WALK=every: the plan's layers walk every entry (no index), for comparison.
    if (const char* walk = std::getenv("PLAN_WALK"); walk && std::strcmp(walk, "every") == 0)
        gPlanWalk = PlanWalk::kEveryEntry;
    auto t0 = std::chrono::steady_clock::now();
    // The triangles come first, as the contours are traced through them.
    Triangoli();
    isoipse();
    std::printf("model: %d points, %d triangles, %d edges (triangulation and contours %.1f s)\n", numpunti,
                NumTriangoli, numsegm, Seconds(t0));
    // Setting the variable to anything, even to nothing, skips the break line.
    if (!std::getenv("MOVE_ONLY")) BreakLine();
    LiveMove();
    return 0;
}
