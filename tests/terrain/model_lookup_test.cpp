#include "terrain/model_lookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "files/xyz_import.h"
#include "params/drawing_settings.h"
#include "params/xyz_format.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "terrain/geometry.h"
#include "terrain/model_edit.h"
#include "terrain/model_index.h"
#include "../support/survey_fixture.h"
#include "terrain/view_state.h"

namespace {

using survey_fixture::AddPoint;

// Random points over a 100 m square: on a 5 m lattice (shared x and y,
// points on edges, some 0.4 mm off their row) with grid, else anywhere; never two at one place.
void RandomModel(std::mt19937& rng, int n, bool grid, double base) {
    std::uniform_real_distribution<double> c(0, 100);
    std::set<std::pair<int, int>> used;
    for (int i = 0; i < n; ++i) {
        if (!grid) {
            AddPoint(base + c(rng), base + c(rng), float(c(rng)), float(c(rng)));
            continue;
        }
        const int gx = int(c(rng) / 5), gy = int(c(rng) / 5);
        // Some lift a hair off their row: triangles with two ends nearly level.
        const double lift = i % 3 == 0 ? 0.0004 : 0.0;
        if (used.insert({gx, gy}).second) AddPoint(base + 5 * gx, base + 5 * gy + lift, float(c(rng)), float(c(rng)));
    }
}

// Query positions: anywhere, at points, on the midpoints of edges, a hair
// beside vertices and at the y of vertices (where the ray rule is touchy).
std::vector<puntotBase> Queries(std::mt19937& rng, double base) {
    std::uniform_real_distribution<double> c(-5, 105);
    std::vector<puntotBase> q;
    auto add = [&](double x, double y) {
        puntotBase p;
        p.x = x, p.y = y, p.z[0] = p.z[1] = 0;
        q.push_back(p);
    };
    for (int i = 0; i < 150; ++i) add(base + c(rng), base + c(rng));
    for (int i = 0; i < 60 && numpunti > 0; ++i) {
        const puntotNew& v = *punto[1 + rng() % uint32_t(numpunti)];
        const double d[] = {0.0, 0.0004, -0.0009, 0.0011, 0.03};
        add(v.x + d[rng() % 5], v.y + d[rng() % 5]);
        add(base + c(rng), v.y + d[rng() % 3]);
    }
    for (int i = 0; i < 60 && numsegm > 0; ++i) {
        const SegmentoT& s = Segm[rng() % uint32_t(numsegm)];
        const double t = (rng() % 5) / 4.0;
        add(punto[s.a]->x + t * (punto[s.b]->x - punto[s.a]->x), punto[s.a]->y + t * (punto[s.b]->y - punto[s.a]->y));
    }
    return q;
}

struct Answers {
    std::vector<int32_t> v;
    std::vector<float> z;
    bool operator==(const Answers& o) const { return v == o.v && z == o.z; }
};

// Every lookup for every query on the path given (inside an open scope).
Answers Ask(LookupPath path, const std::vector<puntotBase>& queries, std::mt19937 rng) {
    const test_state::ScopedSwitch usePath(gLookupPath, path);
    Answers a;
    for (const puntotBase& q : queries) {
        int32_t t = -1, n = -1, index = -1;
        a.v.push_back(PuntoInTria(q, t));
        a.v.push_back(t);
        for (double cerca : {0.0, 0.2, 3.0}) {
            intcerca = cerca;
            a.v.push_back(AttaccaLinea(q, n));
            a.v.push_back(n);
        }
        // PuntoInLinea sets the elevations of the point it puts on an edge.
        *punto[MaxPunti + 1] = q;
        punto[MaxPunti + 1]->z[0] = punto[MaxPunti + 1]->z[1] = -1;
        int32_t scratch = MaxPunti + 1;
        a.v.push_back(PuntoInLinea(scratch, index));
        a.v.push_back(index);
        const float z0 = punto[MaxPunti + 1]->z[0], z1 = punto[MaxPunti + 1]->z[1];  // packed: by value
        a.z.push_back(z0);
        a.z.push_back(z1);
    }
    for (int i = 0; i < 200 && numpunti > 1; ++i) {
        int32_t v = 1 + int32_t(rng() % uint32_t(numpunti)), w = 1 + int32_t(rng() % uint32_t(numpunti));
        if (i % 2 && numsegm > 0) {
            const SegmentoT& s = Segm[rng() % uint32_t(numsegm)];
            v = i % 4 == 1 ? s.a : s.b;
            w = i % 4 == 1 ? s.b : s.a;
        }
        int32_t n = -1;
        uint8_t forward = 2;
        a.v.push_back(attaccati2(v, w, n, forward));
        a.v.push_back(n);
        a.v.push_back(forward);
    }
    return a;
}

class ModelLookup : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(3000);
        Intorno = 30;
        oktriangoli = OKFisse = 1;
    }
};

// Indexed lookups against the scans on random and lattice models, both
// orientations, at survey coordinates and near 0.
TEST_F(ModelLookup, LookupsGiveThePlainScansAnswers) {
    std::mt19937 rng(3);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        survey_fixture::ResetAll(3000);
        Intorno = 30;
        orientcorrente = round % 2;
        const double base = round % 3 == 0 ? 5012345.0 : 0.0;
        RandomModel(rng, 300, round % 4 >= 2, base);
        survey_fixture::Triangulate(TriangulationPath::kIndexed);
        for (int k = 0; k < 3 && numsegm > 3; ++k) TrasformaInLineaFissaNum(1 + int32_t(rng() % uint32_t(numsegm)));
        const std::vector<puntotBase> queries = Queries(rng, base);
        ModelLookupScope scope;
        const Answers plain = Ask(LookupPath::kPlainRule, queries, rng);
        const Answers indexed = Ask(LookupPath::kIndexed, queries, rng);
        EXPECT_TRUE(plain == indexed);
        int found = 0;
        for (size_t i = 0; i < plain.v.size(); i += 8) found += plain.v[i];
        EXPECT_GT(found, 50);  // most queries fall in the model
    }
}

// The first edge from a position on that a segment crosses, against the
// scan: on lattices (segments along the rows and columns, through points and
// along edges, steep and flat ones) and random models, at survey coordinates
// and near 0, with ends outside the points' box; models large enough that
// the lookup walks the cells the segment passes through.
TEST_F(ModelLookup, FirstCrossingGivesThePlainScansAnswer) {
    std::mt19937 rng(17);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        survey_fixture::ResetAll(4000);
        Intorno = 12;
        const double base = round % 2 ? 5012345.0 : 0.0;
        std::uniform_real_distribution<double> c(0, 120);
        for (int i = 0; i < 55; ++i)
            for (int j = 0; j < 55; ++j) {
                if (round >= 4)
                    AddPoint(base + c(rng), base + c(rng));
                else
                    AddPoint(base + 2.0 * i, base + 2.0 * j + (rng() % 4 == 0 ? 0.0004 : 0.0));
            }
        survey_fixture::Triangulate(TriangulationPath::kIndexed);
        const int32_t model = numpunti;
        // Ends beyond the points' box, appended after the index was built.
        AddPoint(base - 30, base + 40);
        AddPoint(base + 150, base + 70.5);
        AddPoint(base + 60.00001, base - 20);
        AddPoint(base + 60, base + 160);
        ModelLookupScope scope;
        int crossed = 0, walked = 0;
        for (int q = 0; q < 400; ++q) {
            int32_t a = 1 + int32_t(rng() % uint32_t(numpunti)), b = 1 + int32_t(rng() % uint32_t(numpunti));
            if (q % 4 == 1) b = a + 1 <= model ? a + 1 : a - 1;  // along a column
            if (q % 4 == 2) b = a + 55 * int32_t(1 + rng() % 3) <= model ? a + 55 * int32_t(1 + rng() % 3) : a;
            if (q % 8 == 3) b = a + 1 + int32_t(rng() % 3) * 55 <= model ? a + 1 + int32_t(rng() % 3) * 55 : b;
            const int32_t from = q % 3 == 0 ? 0 : int32_t(rng() % uint32_t(numsegm));
            int32_t plain = -1;
            for (int32_t k = from; k < numsegm && plain < 0; ++k)
                if (Intersezione(a, b, Segm[k].a, Segm[k].b)) plain = k;
            ASSERT_EQ(LookupFirstCrossing(a, b, from), plain) << a << " " << b << " " << from;
            crossed += plain >= 0;
            const double w = std::fabs(punto[a]->x - punto[b]->x), h = std::fabs(punto[a]->y - punto[b]->y);
            walked += w * h > 400;  // a box of many cells, fewer along the segment
        }
        EXPECT_GT(crossed, 150);
        EXPECT_GT(walked, 50);
    }
}

// The closed-triangle test lets a point lie a micrometre outside each side:
// at the sharp corner of a thin triangle that reaches metres beyond its box.
// The lookup finds such a point as the scan does, from a cell beside the box.
TEST_F(ModelLookup, ThinTriangleHoldsAPointBeyondItsSharpCorner) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> x(-10, 110), y(-10, 10);
    // The thinner triangle reaches 15 m out, several cells beyond its box.
    for (const double height : {1e-4, 1e-5})
        for (const double side : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << height << " " << side);
            survey_fixture::ResetAll(3000);
            const int32_t a = AddPoint(0, 0), b = AddPoint(100 * side, 0), c = AddPoint(100 * side, height);
            // On the corner's bisector, out by 1.5e-4 / height metres: within a
            // micrometre of both long sides.
            const double out = 1.5e-4 / height;
            const int32_t v = AddPoint(-out * side, -height / 200 * out);
            for (int i = 0; i < 2000; ++i) AddPoint(x(rng) * side, y(rng) + 20);
            ASSERT_TRUE(PointInClosedTriangle(a, b, c, v));
            {
                ModelLookupScope scope;
                EXPECT_TRUE(LookupTriangleHoldsPoint(a, b, c));
                EXPECT_EQ(LookupTriangleHoldsPoint(a, b, c), TriangleHoldsPoint(a, b, c));
            }
            // The triangulation's own index (hole closing) reaches as far.
            ModelIndex index;
            index.Build();
            EXPECT_TRUE(index.TriangleHoldsPoint(a, b, c));
        }
}

// The same while the model is edited inside one scope: points inserted into
// triangles and onto edges, edges deleted, fixed lines inserted and moved
// between the blocks; after each edit both paths agree.
TEST_F(ModelLookup, LookupsFollowTheEdits) {
    std::mt19937 rng(5);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        survey_fixture::ResetAll(3000);
        Intorno = 30;
        const double base = round % 2 ? 4500000.0 : 0.0;
        RandomModel(rng, 200, round >= 4, base);
        survey_fixture::Triangulate(TriangulationPath::kIndexed);
        ModelLookupScope scope;
        std::uniform_real_distribution<double> c(0, 100);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(step);
            switch (step % 6) {
            case 0:
            case 1: {  // a new point, inside a triangle or on an edge (a midpoint)
                const int32_t p = AddPoint(base + c(rng), base + c(rng), 1, 2);
                if (step % 2 && numsegm > 0) {
                    const SegmentoT& s = Segm[rng() % uint32_t(numsegm)];
                    punto[p]->x = (punto[s.a]->x + punto[s.b]->x) / 2;
                    punto[p]->y = (punto[s.a]->y + punto[s.b]->y) / 2;
                }
                if (!InserisciInLinea(p)) Ins_P_inTria(p);
                break;
            }
            case 2:
                if (numsegm > 0) CancellaLinea(1 + int32_t(rng() % uint32_t(numsegm)));
                break;
            case 3:
                IntersSegmFissi(1 + int32_t(rng() % uint32_t(numpunti)), 1 + int32_t(rng() % uint32_t(numpunti)));
                break;
            case 4:
                if (numsegm > segmfissi) TrasformaInLineaFissaNum(segmfissi + 1 + int32_t(rng() % uint32_t(numsegm - segmfissi)));
                break;
            case 5:
                if (segmfissi > 0) {
                    puntoSel.selected = 1;
                    puntoSel.kind = 2;
                    puntoSel.index = 1 + int32_t(rng() % uint32_t(segmfissi));
                    TrasformaInLineaTriangolazione();
                }
                AggSegmenti(1 + int32_t(rng() % uint32_t(numpunti)), 1 + int32_t(rng() % uint32_t(numpunti)));
                break;
            }
            if (step % 3 != 2) continue;
            const std::vector<puntotBase> queries = Queries(rng, base);
            const Answers plain = Ask(LookupPath::kPlainRule, queries, rng);
            ASSERT_TRUE(plain == Ask(LookupPath::kIndexed, queries, rng));
        }
        // A new triangulation rewrites the tables unreported: the index sees it.
        Intorno = round % 2 ? 8 : 60;
        survey_fixture::Triangulate(TriangulationPath::kIndexed);
        const std::vector<puntotBase> queries = Queries(rng, base);
        const Answers plain = Ask(LookupPath::kPlainRule, queries, rng);
        EXPECT_TRUE(plain == Ask(LookupPath::kIndexed, queries, rng));
    }
}

// Edits made on the indexed path leave the same tables as on the plain one.
TEST_F(ModelLookup, EditsLeaveTheSameTablesOnBothPaths) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::vector<SegmentoT> edges[2];
        std::vector<TriangoloT> triangles[2];
        std::vector<puntotNew> points[2];
        for (int k = 0; k < 2; ++k) {
            std::mt19937 rng(100 + round);
            survey_fixture::ResetAll(3000);
            Intorno = 30;
            RandomModel(rng, 200, round % 2, 0);
            survey_fixture::Triangulate(TriangulationPath::kIndexed);
            const test_state::ScopedSwitch usePath(gLookupPath, k ? LookupPath::kIndexed : LookupPath::kPlainRule);
            std::uniform_real_distribution<double> c(0, 100);
            {
                ModelLookupScope scope;
                for (int step = 0; step < 80; ++step) {
                    const int32_t p = AddPoint(c(rng), c(rng), 1, 2);
                    if (!InserisciInLinea(p)) Ins_P_inTria(p);
                    if (step % 10 == 0) CancellaLinea(1 + int32_t(rng() % uint32_t(numsegm)));
                    if (step % 20 == 5)
                        IntersSegmFissi(1 + int32_t(rng() % uint32_t(numpunti)), 1 + int32_t(rng() % uint32_t(numpunti)));
                }
            }
            // A cut-and-fill polygon through four points of the model.
            PuntiPolc = 0;
            for (int32_t q : {3, 40, 77, 120}) {
                PolMuoviZ[PuntiPolc++] = q;
                xpolc[PuntiPolc] = punto[q]->x;
                ypolc[PuntiPolc] = punto[q]->y;
            }
            PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
            TagliaTerreno();
            edges[k] = survey_fixture::Edges();
            triangles[k] = survey_fixture::Triangles();
            points[k].assign(puntoBlock + 1, puntoBlock + numpunti + 1);
        }
        EXPECT_TRUE(survey_fixture::SameEdges(edges[0], edges[1]));
        EXPECT_TRUE(survey_fixture::SameTriangles(triangles[0], triangles[1]));
        ASSERT_EQ(points[0].size(), points[1].size());
        EXPECT_EQ(std::memcmp(points[0].data(), points[1].data(), points[0].size() * sizeof(puntotNew)), 0);
    }
}

// A whole XYZ merge (points inside triangles, on edges, on existing points,
// outside the model, and polylines across it) into a triangulated model.
TEST_F(ModelLookup, XyzMergeGivesTheSameTablesOnBothPaths) {
    const std::string folder = platform::MakePrivateTempFolder();
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::mt19937 rng(40 + round);
        std::uniform_real_distribution<double> c(-10, 110);
        std::string text;
        char buf[128];
        for (int i = 0; i < 400; ++i) {
            double x = c(rng), y = c(rng);
            if (i % 9 == 0) x = 5 * int(x / 5), y = 5 * int(y / 5);         // on lattice points
            if (i % 9 == 1) x = 5 * int(x / 5) + 2.5, y = 5 * int(y / 5);   // on lattice edges
            std::snprintf(buf, sizeof buf, "%.4f\t%.4f\t%.3f\n", (round % 2 ? 4500000 : 0) + x, y, c(rng));
            text += buf;
        }
        text += "POLY\n6\n";
        for (int i = 0; i < 6; ++i) text += std::to_string(1 + rng() % 300) + "\n";
        const std::string path = folder + "/merge.xyz";
        std::ofstream(path, std::ios::binary) << text;
        std::vector<SegmentoT> edges[2];
        std::vector<TriangoloT> triangles[2];
        std::vector<puntotNew> points[2];
        for (int k = 0; k < 2; ++k) {
            survey_fixture::ResetAll(3000);
            Intorno = 30;
            std::mt19937 model(7 + round);
            std::uniform_real_distribution<double> m(0, 100);
            std::set<std::pair<int, int>> used;
            for (int i = 0; i < 300; ++i) {
                const bool lattice = i % 2 == 0;
                const double x = m(model), y = m(model);
                if (lattice && !used.insert({int(x / 5), int(y / 5)}).second) continue;
                AddPoint((round % 2 ? 4500000 : 0) + (lattice ? 5 * int(x / 5) : x), lattice ? 5 * int(y / 5) : y,
                         float(m(model)), float(m(model)));
            }
            survey_fixture::Triangulate(TriangulationPath::kIndexed);
            XyzFormatDefaults();
            TipoForm = 13;
            DatoP[0] = 1, DatoP[1] = 2, DatoP[2] = 3, DatoP[3] = 6;
            ImpSupCorrente = 1;
            const test_state::ScopedSwitch usePath(gLookupPath, k ? LookupPath::kIndexed : LookupPath::kPlainRule);
            ASSERT_TRUE(ImportXYZFile(path));
            edges[k] = survey_fixture::Edges();
            triangles[k] = survey_fixture::Triangles();
            points[k].assign(puntoBlock + 1, puntoBlock + numpunti + 1);
        }
        XyzFormatDefaults();
        EXPECT_TRUE(survey_fixture::SameEdges(edges[0], edges[1]));
        EXPECT_TRUE(survey_fixture::SameTriangles(triangles[0], triangles[1]));
        ASSERT_EQ(points[0].size(), points[1].size());
        EXPECT_EQ(std::memcmp(points[0].data(), points[1].data(), points[0].size() * sizeof(puntotNew)), 0);
        EXPECT_GT(segmfissi, 0);
        EXPECT_GT(NumTriangoli, 700);
    }
    platform::RemoveFolder(folder);
}

}  // namespace
