#include "terrain/geometry.h"

#include <gtest/gtest.h>

#include "params/drawing_settings.h"
#include "tests/support/survey_fixture.h"
#include "terrain/view_state.h"

namespace {

using namespace survey_fixture;

class Geometry : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(200); }
};

TEST_F(Geometry, SideTestsFollowTheOrientationAndAreStrict) {
    const int32_t a = AddPoint(0, 0), b = AddPoint(10, 0), c = AddPoint(5, 3), d = AddPoint(20, 0);
    orientcorrente = 0;  // x drawn up, y to the right: +y lies right of a->b
    EXPECT_TRUE(Destra(a, b, c));
    EXPECT_FALSE(Destra(a, b, d));  // collinear: not to the right
    orientcorrente = 1;
    EXPECT_FALSE(Destra(a, b, c));
    EXPECT_TRUE(Destra(b, a, c));
    EXPECT_TRUE(Destra2(5, 3, 10, 0, 0, 0));
    uint8_t right = 7, collinear = 0;
    Destra3(a, b, d, right, collinear);
    EXPECT_EQ(collinear, 1);
    EXPECT_EQ(right, 7);  // left unchanged
    Destra3(a, b, c, right, collinear);
    EXPECT_EQ(collinear, 0);
    EXPECT_EQ(right, 0);
    EXPECT_TRUE(Destra4(0, 0, 10, 0, 5, -3));
    EXPECT_FALSE(Destra4(0, 0, 10, 0, 5, 3));
    EXPECT_TRUE(Destra4(2000000000, 0, -2000000000, 1, 0, 2000000000));  // no overflow
}

TEST_F(Geometry, CrossingsOfSegments) {
    struct Case {
        const char* name;
        double ax, ay, bx, by, cx, cy, dx, dy;
        bool proper, touch;
    } cases[] = {
        {"plain crossing", 0, 0, 10, 10, 0, 10, 10, 0, true, true},
        // An end on the other's line counts with the positive side of A x + B y + C.
        {"one ends on the other, from its negative side", 0, 0, 10, 0, 5, 0, 5, -5, false, true},
        {"one ends on the other, from its positive side", 0, 0, 10, 0, 5, 0, 5, 5, true, true},
        {"disjoint boxes", 0, 0, 1, 1, 5, 5, 6, 7, false, false},
        {"both shorter than vic", 0, 0, 0.04, 0.04, 0, 0.04, 0.04, 0, false, true},
        {"half-metre segment across a 10 m edge", 5, -0.25, 5, 0.25, 0, 0, 10, 0, true, true},
        {"parallel", 0, 0, 10, 0, 0, 1, 10, 1, false, false},
    };
    for (const auto& c : cases) {
        numpunti = 0;
        const int32_t a = AddPoint(c.ax, c.ay), b = AddPoint(c.bx, c.by);
        const int32_t p = AddPoint(c.cx, c.cy), q = AddPoint(c.dx, c.dy);
        for (uint8_t orient : {0, 1}) {
            orientcorrente = orient;
            EXPECT_EQ(Intersezione(a, b, p, q), c.proper) << c.name;
        }
        EXPECT_EQ(Intersezione2(a, b, p, q), c.touch) << c.name;
    }
    // Shared end numbers never cross.
    numpunti = 0;
    AddPoint(0, 0), AddPoint(10, 10), AddPoint(10, 0);
    EXPECT_FALSE(Intersezione(1, 2, 1, 3));
    EXPECT_FALSE(Intersezione2(1, 2, 2, 3));
}

TEST_F(Geometry, NeighbourhoodIsASquareWithItsBounds) {
    Intorno = 10;
    AddPoint(0, 0), AddPoint(10, -10), AddPoint(10.001, 0);
    EXPECT_TRUE(interno(1, 2));
    EXPECT_FALSE(interno(1, 3));
    EXPECT_FALSE(interno(1, 1));
    EXPECT_DOUBLE_EQ(DistQuad(1, 2), 200.0);
    EXPECT_DOUBLE_EQ(Quad3p(2, 1, 3), std::sqrt(200.0) + 10.001);
}

TEST_F(Geometry, EdgeLookupAndAppend) {
    AddPoint(0, 0), AddPoint(1, 0), AddPoint(0, 1);
    NumSegmInt = 0;
    AggiungiSegm(1, 2);
    AggiungiSegm(3, 1);
    int32_t n = -1;
    uint8_t fw = 9;
    EXPECT_TRUE(attaccati(2, 1, n, fw));
    EXPECT_EQ(n, 1);
    EXPECT_EQ(fw, 0);
    EXPECT_TRUE(attaccati2(3, 1, n, fw));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(fw, 1);
    // attaccati2 stops at numsegm even with records beyond it.
    Segm[2] = SegmentoT{2, 3, 0, 0};
    EXPECT_FALSE(attaccati2(2, 3, n, fw));
    EXPECT_EQ(n, 0);
    // A full table appends nothing.
    maxsegm = 2;
    AggiungiSegm(2, 3);
    EXPECT_EQ(numsegm, 2);
    EXPECT_EQ(NumSegmInt, 2);
}

TEST_F(Geometry, EdgesMatterWhenTheirBoxMeetsTheSquare) {
    Intorno = 10;
    const int32_t p = AddPoint(50, 50);
    AddPoint(0, 45), AddPoint(200, 55);   // long line passing near p, ends far away
    AddPoint(0, 70), AddPoint(200, 70);   // 20 m away
    AddFixed(2, 3);
    AddFixed(4, 5);
    EXPECT_TRUE(IntLinea(p, 1));
    EXPECT_FALSE(IntLinea(p, 2));
}

TEST_F(Geometry, JoinsThroughAPointAreFoundAtSurveyCoordinates) {
    // Points collinear in decimal lie about 1e-10 m off the line in binary.
    const int32_t a = AddPoint(5000000.1, 600000.1), b = AddPoint(5000000.3, 600000.3);
    const int32_t m = AddPoint(5000000.2, 600000.2), off = AddPoint(5000000.2, 600000.2001);
    const int32_t beyond = AddPoint(5000000.4, 600000.4);
    EXPECT_TRUE(PointOnJoin(a, b, m));
    EXPECT_FALSE(PointOnJoin(a, b, off));
    EXPECT_FALSE(PointOnJoin(a, b, beyond));
    EXPECT_FALSE(PointOnJoin(a, b, a));
    EXPECT_TRUE(JoinBlockedByPoint(a, b));
    EXPECT_TRUE(PointInClosedTriangle(a, b, AddPoint(5000000.1, 600000.3), m));  // on a side
}

TEST_F(Geometry, PolygonTestsAtTheirVerticesAndAtSurveyCoordinates) {
    const double X = 5000000.0;
    // A square with a vertex at a local extreme of y on the ray's line.
    double xs[] = {0, X + 0, X + 10, X + 10, X + 0};
    double ys[] = {0, 0, 0, 10, 10};
    EXPECT_TRUE(PointInPolygon(xs, ys, 4, X + 5, 5));
    EXPECT_TRUE(PointInPolygon(xs, ys, 4, X + 10.0005, 10.0005));  // within 0.001 of a vertex
    EXPECT_FALSE(PointInPolygon(xs, ys, 4, X + 10.01, 5));
    // Near a slanted side: a float32 abscissa would step by 0.5 m here.
    double tx[] = {0, X, X + 100, X};
    double ty[] = {0, 0, 50, 100};
    EXPECT_TRUE(PointInPolygon(tx, ty, 3, X + 99.7, 50.1));
    EXPECT_FALSE(PointInPolygon(tx, ty, 3, X + 99.9, 50.1));
    // A diamond whose left vertex lies on the ray: counted twice, outside.
    double dx[] = {0, 0, 5, 10, 5};
    double dy[] = {0, 5, 0, 5, 10};
    EXPECT_FALSE(PointInPolygon(dx, dy, 4, -3, 5));
    EXPECT_TRUE(PointInPolygon(dx, dy, 4, 5, 5));
}

TEST_F(Geometry, PointInTriangleAndInterpolation) {
    AddPoint(0, 0, 10, 1), AddPoint(10, 0, 20, 2), AddPoint(0, 10, 30, 3);
    AggiungiTriangolo(1, 2, 3);
    puntotBase inside;
    inside.x = 2;
    inside.y = 3;
    int32_t t = -1;
    ASSERT_TRUE(PuntoInTria(inside, t));
    EXPECT_EQ(t, 1);
    inside.x = 20;
    EXPECT_FALSE(PuntoInTria(inside, t));
    EXPECT_EQ(t, 0);
    // The plane z = 10 + x + 2y.
    const int32_t p = AddPoint(2, 3, 0, 0);
    calcolaZ(p, 1);
    EXPECT_NEAR(+punto[p]->z[0], 18.0, 1e-4);
    EXPECT_NEAR(+punto[p]->z[1], 1.0 + 0.2 + 0.6, 1e-5);
    const int32_t v1 = AddPoint(0, 0, 0, 0);  // on the first vertex
    calcolaZ(v1, 1);
    EXPECT_EQ(+punto[v1]->z[0], 10.0f);
}

TEST_F(Geometry, CrossingPointOfTwoLines) {
    AddPoint(0, 0), AddPoint(10, 10), AddPoint(0, 10, 4, 8), AddPoint(10, 0, 2, 6);
    puntotNew q;
    RisolviInters(1, 2, 3, 4, q);
    EXPECT_DOUBLE_EQ(+q.x, 5);
    EXPECT_DOUBLE_EQ(+q.y, 5);
    EXPECT_FLOAT_EQ(+q.z[0], 3);
    EXPECT_FLOAT_EQ(+q.z[1], 7);
    EXPECT_EQ(+q.marker, MarkerCorrente);
    EXPECT_EQ(+q.selected, 0);
}

TEST_F(Geometry, PointOnAnEdgeTakesItsElevations) {
    orientcorrente = 1;  // north is y
    int32_t a = AddPoint(100, 0, 10), b = AddPoint(100, 40, 30);
    int32_t s = AddPoint(100.03, 10, 0);
    EXPECT_TRUE(PuntoSuLinea(a, b, s));
    EXPECT_FLOAT_EQ(+punto[s]->z[0], 15);
    int32_t far = AddPoint(100.03, 41, 0);
    EXPECT_FALSE(PuntoSuLinea(a, b, far));
    EXPECT_EQ(+punto[far]->z[0], 0);
    AddFixed(a, b);
    int32_t index = -1;
    EXPECT_TRUE(PuntoInLinea(s, index));
    EXPECT_EQ(index, 0);
}

TEST_F(Geometry, LinePickingShowsOnlyTheShownKinds) {
    intcerca = 0.5;
    AddPoint(0, 0), AddPoint(10, 10), AddPoint(0, 10), AddPoint(10, 0);
    AddFixed(1, 2);
    Segm[numsegm++] = SegmentoT{3, 4, 0, 0};
    puntotBase at;
    at.x = 5.1;
    at.y = 5.0;
    int32_t n = 0;
    oktriangoli = OKFisse = 1;
    EXPECT_TRUE(AttaccaLinea(at, n));
    EXPECT_EQ(n, 1);
    OKFisse = 0;
    EXPECT_TRUE(AttaccaLinea(at, n));
    EXPECT_EQ(n, 2);
    oktriangoli = 0;
    EXPECT_FALSE(AttaccaLinea(at, n));
    oktriangoli = OKFisse = 1;
}

}  // namespace

namespace {

// The cut-and-fill polygon 1..4 around a 3 x 3 block with a vertex on each
// side level with the middle point (as the cut leaves it on a lattice).
TEST_F(Geometry, ThePolygonOfTheCutCountsAVertexLevelWithThePointOnce) {
    ResetAll();
    const double xs[] = {0, 10, 20, 20, 20, 10, 0, 0};
    const double ys[] = {0, 0, 0, 10, 20, 20, 20, 10};
    PuntiPolc = 0;
    for (int k = 0; k < 8; ++k) PolMuoviZ[PuntiPolc++] = AddPoint(xs[k], ys[k]);
    PolMuoviZ[PuntiPolc] = PolMuoviZ[0];
    struct Case {
        const char* name;
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {"the middle, level with two vertices", 10, 10, true},
        {"level with a vertex, off centre", 15, 10, true},
        {"left of the polygon, level with two vertices", -5, 10, false},
        {"right of it", 25, 10, false},
        {"above it", 10, 25, false},
        {"between rows", 3, 4, true},
    };
    for (const Case& c : cases) {
        const int32_t p = AddPoint(c.x, c.y);
        EXPECT_EQ(InternoPolMuovi(p), c.inside) << c.name;
    }
    EXPECT_TRUE(InternoPolMuovi(PolMuoviZ[3]));  // a vertex
}

}  // namespace
