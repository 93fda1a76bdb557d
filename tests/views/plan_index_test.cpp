#include "views/plan_index.h"

#include <algorithm>
#include <random>

#include "terrain/point_deletion.h"
#include "terrain/view_services.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

constexpr int kWidth = 320, kHeight = 240;

class PlanIndexTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ResetPlanIndexes();
    }
    void TearDown() override {
        gPlanWalk = PlanWalk::kIndexed;
        gCullSlack = 0;
        ViewTest::TearDown();
    }

    // A random survey of n points on 400 x 400 m, a few far out (long
    // triangles), triangulated, the first edges fixed lines, contours traced.
    void RandomSurvey(std::mt19937& rng, int n) {
        std::uniform_real_distribution<double> c(0, 400), z(0, 60);
        for (int i = 0; i < n; ++i) {
            const bool far = i < 3;
            survey_fixture::AddPoint(far ? c(rng) * 5 - 800 : c(rng), far ? c(rng) * 5 - 800 : c(rng),
                                     float(z(rng)), float(z(rng)));
            punto[numpunti]->marker = int16_t(1 + rng() % 7);
            if (rng() % 3 == 0)
                for (int16_t& o : punto[numpunti]->pos) o = int16_t(int(rng() % 601) - 300);
        }
        Triangoli();
        segmfissi = std::min<int32_t>(numsegm, 25);
        isoipse();
    }

    // Every layer, a random fill mode and surfaces, zoomed and scrolled to a
    // random place, with a selection highlight.
    void RandomView(std::mt19937& rng, bool select = true, double zoom = 0) {
        SetSwitches(1);
        okGrigCroci = uint8_t(rng() % 2);
        OKBezier = uint8_t(rng() % 2);
        okretini = uint8_t(rng() % 2);
        OKPendTratteggio = uint8_t(rng() % 4 != 0);
        OKSpigPend = uint8_t(rng() % 2);
        CrossHatch = uint8_t(rng() % 2);
        RetiniPend = uint8_t(rng() % 3);
        VediSup[0] = uint8_t(rng() % 3 != 0);
        VediSup[1] = uint8_t(!VediSup[0] || rng() % 2);
        ResetViews(uint8_t(rng() % 2));
        SetSwitches(1);
        scalavid[0] *= zoom > 0 ? zoom : 1.5 + double(rng() % 100) / 10;
        PlaceSheet(0);
        DerivePlanQuantities();
        std::uniform_real_distribution<double> c(0, 400);
        Point at{0, 0};
        realtovid2(c(rng), c(rng), 0, at);
        pagecorner[0] = Point{int16_t(at.v - kHeight / 2), int16_t(at.h - kWidth / 2)};
        if (select) Select(rng);
    }

    void Select(std::mt19937& rng) {
        for (int32_t i = 1; i <= numpunti; ++i) punto[i]->selected = 0;
        puntoSel = SelezioneT{};
        switch (rng() % 4) {
            case 0:
                break;
            case 1:
                puntoSel = SelezioneT{.selected = 1, .count = 1, .kind = 0,
                                      .index = int32_t(1 + rng() % uint32_t(numpunti))};
                break;
            case 2:
                puntoSel = SelezioneT{.selected = 1, .count = 1, .kind = 2,
                                      .index = int32_t(1 + rng() % uint32_t(numsegm))};
                break;
            default: {
                int32_t count = 0;
                for (int32_t i = 1; i <= numpunti; ++i)
                    if (rng() % 5 == 0) punto[i]->selected = 1, ++count;
                puntoSel = SelezioneT{.selected = 1, .several = 1, .count = count, .index = 1};
                break;
            }
        }
    }

    // The plan drawn into a fresh port, the whole view or the part r of it
    // (as the live drags draw it: erased, with the labels' slack).
    Bitmap Draw(PlanWalk walk, const Rect* part = nullptr) {
        gPlanWalk = walk;
        RasterPort port(kWidth, kHeight);
        SetPort(&port);
        myviewrect[kPlanWindow] = Rect{0, 0, kHeight, kWidth};
        if (!part) {
            drawdisplay(kPlanWindow);
        } else {
            const Point pc = pagecorner[0];
            SetOrigin(pc.h, pc.v);
            ClipRect(Rect{int16_t(part->top + pc.v), int16_t(part->left + pc.h), int16_t(part->bottom + pc.v),
                          int16_t(part->right + pc.h)});
            gCullSlack = 120;
            drawdisp(kPlanWindow);
            gCullSlack = 0;
            SetOrigin(0, 0);
            ClipRect(PortBounds());
        }
        SetPort(nullptr);
        gPlanWalk = PlanWalk::kIndexed;
        return port.Pixels();
    }

    // The indexed drawing against the walk of every entry, whole and in part.
    void ExpectSamePixels(std::mt19937& rng, const std::string& what) {
        Draw(PlanWalk::kIndexed);  // the first drawing after a change builds no grid
        const Bitmap indexed = Draw(PlanWalk::kIndexed), walked = Draw(PlanWalk::kEveryEntry);
        EXPECT_TRUE(indexed == walked) << what;
        EXPECT_FALSE(walked == RasterPort(kWidth, kHeight).Pixels()) << what << ": something is drawn";
        const int16_t l = int16_t(rng() % 200), t = int16_t(rng() % 150);
        const Rect part{t, l, int16_t(t + 20 + rng() % 90), int16_t(l + 20 + rng() % 120)};
        EXPECT_TRUE(Draw(PlanWalk::kIndexed, &part) == Draw(PlanWalk::kEveryEntry, &part)) << what << ", in part";
    }
};

// Random surveys, every layer and fill mode, zoomed and scrolled to random
// places, with the selection highlights: the indexed drawing gives the very
// pixels of the one that walks every table.
TEST_F(PlanIndexTest, IndexedDrawingMatchesTheWalkOfEveryEntry) {
    std::mt19937 rng(17);
    const int64_t answered = PlanIndexAnswers();
    for (int round = 0; round < 12; ++round) {
        survey_fixture::ResetAll();
        // Every third a dense one seen from afar: small triangles whose slope
        // values reach into the view from outside it.
        const bool dense = round % 3 == 0;
        RandomSurvey(rng, dense ? 1800 : 300 + round * 40);
        RandomView(rng, true, dense ? 0.5 : 0);
        ExpectSamePixels(rng, "round " + std::to_string(round));
    }
    EXPECT_GT(PlanIndexAnswers(), answered + 12 * 4);  // the index answered most layers
}

// The index kept across random edits: points moved as the live drags move
// them (and put back unannounced), moved and invalidated, added, deleted,
// elevations changed, triangles reordered, the model triangulated again.
TEST_F(PlanIndexTest, TheIndexFollowsEdits) {
    std::mt19937 rng(18);
    RandomSurvey(rng, 400);
    RandomView(rng);
    ExpectSamePixels(rng, "start");
    std::uniform_real_distribution<double> c(0, 400), d(-30, 30), far(-200, 200);
    std::vector<puntotNew> saved;
    std::vector<int32_t> dragged;
    for (int step = 0; step < 30; ++step) {
        const std::string what = "step " + std::to_string(step);
        switch (rng() % 7) {
            case 0: {  // a live drag's frame: put back, then shifted through the selection
                if (dragged.empty()) {
                    for (int32_t i = 1; i <= numpunti; ++i) punto[i]->selected = 0;
                    for (int k = 0; k < 12; ++k) dragged.push_back(int32_t(1 + rng() % uint32_t(numpunti)));
                    std::sort(dragged.begin(), dragged.end());
                    dragged.erase(std::unique(dragged.begin(), dragged.end()), dragged.end());
                    for (int32_t n : dragged) punto[n]->selected = 1, saved.push_back(*punto[n]);
                    puntoSel = SelezioneT{.selected = 1, .several = 1, .count = int32_t(dragged.size()), .index = 1};
                }
                for (size_t k = 0; k < dragged.size(); ++k) *punto[dragged[k]] = saved[k];
                double dx = far(rng), dy = far(rng);
                CambiaCoordSelezionati(dx, dy);
                // The view where one of them went.
                const puntotNew& p = *punto[dragged[rng() % dragged.size()]];
                Point at{0, 0};
                realtovid2(p.x, p.y, 0, at);
                pagecorner[0] = Point{int16_t(at.v - kHeight / 2), int16_t(at.h - kWidth / 2)};
                break;
            }
            case 1: {  // the drag's end: put back without a word, then drawn
                for (size_t k = 0; k < dragged.size(); ++k) *punto[dragged[k]] = saved[k];
                break;
            }
            case 2: {  // moved, then the windows invalidated
                const int32_t n = int32_t(1 + rng() % uint32_t(numpunti));
                punto[n]->x += d(rng), punto[n]->y += d(rng);
                invalfinestre();
                break;
            }
            case 3:  // points added, the model triangulated again
                for (int k = 0; k < 5; ++k) survey_fixture::AddPoint(c(rng), c(rng), 10, 5);
                Triangoli();
                isoipse();
                invalfinestre();
                dragged.clear(), saved.clear();
                break;
            case 4:  // a point deleted
                CancellaPunto(int32_t(1 + rng() % uint32_t(numpunti)));
                invalfinestre();
                dragged.clear(), saved.clear();
                break;
            case 5: {  // elevations of the selection
                double dz = d(rng);
                CambiaAltezzaSelezionati(dz, 3);
                break;
            }
            default:  // the triangles renumbered
                views::OrdinaTria();
                break;
        }
        if (rng() % 3 == 0) {
            // Another place and zoom, the selection kept.
            const SelezioneT sel = puntoSel;
            RandomView(rng, false);
            puntoSel = sel;
        }
        ExpectSamePixels(rng, what);
    }
}

}  // namespace

// Random surveys, every layer and fill mode, zoomed and scrolled, with the
// exclusive-or highlights, whole and in part: drawn in bands on worker
// threads, for any number of threads and bands, the plan has the pixels of
// drawing it straight.
TEST_F(PlanIndexTest, BandedDrawingMatchesDrawingStraight) {
    std::mt19937 rng(19);
    struct Split {
        int threads, bands;
    } splits[] = {{1, 1}, {2, 3}, {3, 7}, {4, 0}, {6, 240}, {-1, 0}};
    for (int round = 0; round < 8; ++round) {
        survey_fixture::ResetAll();
        const bool dense = round % 3 == 0;
        RandomSurvey(rng, dense ? 1800 : 300 + round * 40);
        RandomView(rng, true, dense ? 0.5 : 0);
        const int16_t l = int16_t(rng() % 200), t = int16_t(rng() % 150);
        const Rect part{t, l, int16_t(t + 20 + rng() % 90), int16_t(l + 20 + rng() % 120)};
        const PlanWalk walk = round % 2 ? PlanWalk::kIndexed : PlanWalk::kEveryEntry;
        Draw(walk);  // the first drawing after a change builds no grid
        gDrawingThreads = 0;
        const Bitmap straight = Draw(walk), straightPart = Draw(walk, &part);
        EXPECT_FALSE(straight == RasterPort(kWidth, kHeight).Pixels()) << "round " << round;
        for (const Split& s : splits) {
            gDrawingThreads = s.threads;
            gDrawingBands = s.bands;
            const std::string what = "round " + std::to_string(round) + ", " +
                                     std::to_string(s.threads) + " threads, " +
                                     std::to_string(s.bands) + " bands";
            EXPECT_TRUE(Draw(walk) == straight) << what;
            EXPECT_TRUE(Draw(walk, &part) == straightPart) << what << ", in part";
        }
    }
}
