#include "views/section_sheet.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "params/general_settings.h"
#include "terrain/profiles.h"
#include "tests/views/view_fixture.h"

using namespace platform;
using namespace view_fixture;

namespace {

using survey_fixture::AddPoint;

// The square 0..10 of two triangles; surface 1 rises to the north (10 to
// 20), surface 2 falls (20 to 10). Section A runs from (5, -5) to (5, 15):
// stations at 5, 10 and 15 m with z1 10, 15, 20 and z2 20, 15, 10; against
// a reference of 12 m the running areas are 0, 2.5, 30 and 0, 27.5, 30.
class SectionSheetTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        AddPoint(0, 0, 10, 20);
        AddPoint(10, 0, 10, 20);
        AddPoint(10, 10, 20, 10);
        AddPoint(0, 10, 20, 10);
        Segm[numsegm++] = SegmentoT{1, 2, 0, 0};
        Segm[numsegm++] = SegmentoT{2, 3, 0, 0};
        Segm[numsegm++] = SegmentoT{3, 4, 0, 0};
        Segm[numsegm++] = SegmentoT{4, 1, 0, 0};
        Segm[numsegm++] = SegmentoT{1, 3, 0, 0};
        RisolSez = 0.2;
        Zrifsez = 12;
        ZrifGlob = 0;
        ScalaSezAlt = 2;
        OKPendSez = 0;
        VediSup[0] = VediSup[1] = 1;
        Section({{5, -5}, {5, 15}});
        // 10 px a metre, the sheet origin at the window's corner, round layout.
        scalavid[1] = 10;
        origleft[1] = origtop[1] = 0;
        const int16_t layout[12] = {20, 74, 1, 19, 37, 55, 95, 120, 145, 10, 15, 8};
        std::copy(layout, layout + 12, grsez);
        SetPort(port.get());
    }

    static void Section(std::vector<std::pair<double, double>> v, int16_t n = 1) {
        SezioneT& s = Puntosez[n - 1];
        NumVerticiSez(s) = int16_t(v.size());
        for (size_t i = 0; i < v.size(); ++i) s[i + 1] = PuntoSezT{v[i].first, v[i].second};
        SezCorrente = n;
        CalcSez(n);
    }

    void Draw() {
        SetPort(nullptr);
        port = std::make_unique<PicturePort>(Rect{0, 0, 700, 900});
        SetPort(port.get());
        GrafSez();
    }

    // Texts drawn, keyed by their pen position (h, v).
    std::map<std::pair<int, int>, std::string> Texts() const {
        std::map<std::pair<int, int>, std::string> out;
        const Picture& p = port->Recorded();
        for (const Picture::Item* i : ItemsOf(p, Picture::Op::Text))
            out[{i->From().h, i->From().v}] = TextOf(p, *i);
        return out;
    }
    std::string TextAt(int h, int v) const {
        const auto t = Texts();
        const auto it = t.find({h, v});
        return it == t.end() ? std::string("(none)") : it->second;
    }
    // Lines as (h0, v0, h1, v1) drawn in a colour with a pen width.
    std::vector<std::tuple<int, int, int, int>> Lines(int32_t colour, int width) const {
        std::vector<std::tuple<int, int, int, int>> out;
        const Picture& p = port->Recorded();
        for (const Picture::Item* i : ItemsOf(p, Picture::Op::Line)) {
            const Picture::State& s = p.StateOf(*i);
            if (SameColour(s.fore, StdColorRGB(colour)) && s.pnSize.h == width)
                out.emplace_back(i->From().h, i->From().v, i->To().h, i->To().v);
        }
        return out;
    }

    std::unique_ptr<PicturePort> port = std::make_unique<PicturePort>(Rect{0, 0, 700, 900});
};

using L = std::tuple<int, int, int, int>;

TEST_F(SectionSheetTest, StationsRowsAndProfilesOfTheHandWorkedModelInMetres) {
    ASSERT_EQ(NumRecSez, 2);
    Draw();
    // Label pens: v = 10 d + Margsin + Tsize / 2 + Tsize = 10 d + 32.
    const int v[3] = {82, 132, 182};
    const char* progressive[3] = {"    5.00", "   10.00", "   15.00"};
    const char* partial[3] = {"    0.00", "    5.00", "    5.00"};
    const char* elevation[3] = {"  -10.00", "    0.00", "   10.00"};
    const char* area[3] = {"    0.00", "  -25.00", "    0.00"};
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(TextAt(2, v[r]), progressive[r]);
        EXPECT_EQ(TextAt(20, v[r]), partial[r]);
        EXPECT_EQ(TextAt(38, v[r]), elevation[r]);
        EXPECT_EQ(TextAt(56, v[r]), area[r]);
    }
    // Across: 74 + trunc(0.5 + 10 x 2 x (z - 12)), so -40 px gives 35;
    // along: 10 d + 28.
    EXPECT_EQ(Lines(kBlackColor, 2),
              (std::vector<L>{{234, 78, 234, 78}, {35, 78, 35, 78}, {234, 78, 134, 128},
                              {35, 78, 134, 128}, {134, 128, 35, 178}, {134, 128, 234, 178}}));
    EXPECT_EQ(Lines(kBlueColor, 1),
              (std::vector<L>{{74, 78, 35, 78}, {74, 128, 134, 128}, {74, 178, 234, 178}}));
    EXPECT_EQ(Lines(kRedColor, 1),
              (std::vector<L>{{74, 78, 234, 78}, {74, 128, 134, 128}, {74, 178, 35, 178}}));
    // The vertex mark at the section's end (20 m along), no deflection.
    EXPECT_EQ(TextAt(76, 228), "x    5.00");
    EXPECT_EQ(TextAt(76, 236), "y   15.00");
    EXPECT_EQ(TextAt(76, 244), "(none)");
    // Header: the section's name and sides, the start coordinates, the reference.
    EXPECT_EQ(TextAt(122, 13), "Section A");
    EXPECT_EQ(TextAt(122, 18), "Sides   1");
    EXPECT_EQ(TextAt(97, 13), "X      5.00");
    EXPECT_EQ(TextAt(97, 18), "Y     -5.00");
    EXPECT_EQ(TextAt(76, 18), "  12.00");
}

TEST_F(SectionSheetTest, FeetShowDistancesAndElevationsInFeetAndAreasInSquareFeet) {
    UnitaMCorrente.lunghezza = UnitaT{0.3048, 6, 2};
    UnitaMCorrente.quota = UnitaT{0.3048, 6, 2};
    UnitaMCorrente.area = UnitaT{0.09290304, 6, 2};
    Draw();
    EXPECT_EQ(TextAt(2, 132), "   32.81");
    EXPECT_EQ(TextAt(20, 182), "   16.40");
    EXPECT_EQ(TextAt(38, 82), "  -32.81");
    EXPECT_EQ(TextAt(56, 132), " -269.10");
    EXPECT_EQ(TextAt(76, 228), "x   16.40");
    EXPECT_EQ(TextAt(76, 18), "  39.37");
    // Lengths in feet, elevations kept in metres: the elevation column follows
    // the elevation unit.
    UnitaMCorrente.quota = UnitaT{1, 3, 2};
    Draw();
    EXPECT_EQ(TextAt(38, 82), "  -10.00");
    EXPECT_EQ(TextAt(2, 132), "   32.81");
}

TEST_F(SectionSheetTest, EachSurfaceCaseLabelsItsOwnValuesAndHeaders) {
    ZrifGlob = 1;
    struct Case {
        uint8_t s1, s2, slopes;
        const char* elevation;  // the middle station's
        const char* last;
        const char* header1;
        const char* header2;
        int thick;  // the profile lines; with neither surface the grid keeps the thick pen
    };
    const Case cases[] = {
        {1, 1, 0, "    0.00", "  -25.00", "Area 1 - 2", "running", 6},
        {1, 0, 0, "   14.00", "    2.50", "Area", "running", 3},
        {0, 1, 0, "   14.00", "   27.50", "Area", "running", 3},
        {1, 1, 1, "    0.00", "  200.00", "Slope 1 - 2", "(none)", 6},
        {1, 0, 1, "   14.00", "  100.00", "Slope", "(none)", 3},
        {0, 1, 1, "   14.00", " -100.00", "Slope", "(none)", 3},
        {0, 0, 0, "(none)", "(none)", "Area", "running", 14},
        {0, 0, 1, "(none)", "(none)", "Slope", "(none)", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.s1) + std::to_string(c.s2) + std::to_string(c.slopes));
        VediSup[0] = c.s1, VediSup[1] = c.s2, OKPendSez = c.slopes;
        Draw();
        EXPECT_EQ(TextAt(38, 132), c.elevation);
        EXPECT_EQ(TextAt(56, 132), c.last);
        EXPECT_EQ(TextAt(2, 132), "   10.00");
        EXPECT_EQ(TextAt(57, 13), c.header1);
        EXPECT_EQ(TextAt(57, 18), c.header2);
        EXPECT_EQ(TextAt(39, 18), c.s1 && c.s2 ? "Z1 - Z2" : "Elevation");
        EXPECT_EQ(int(Lines(kBlackColor, 2).size()), c.thick);
    }
}

TEST_F(SectionSheetTest, GridLinesEndSixPixelsPastTheLastStation) {
    Draw();
    // E = 10 x 15 + 6 + Margsin + Tsize.
    const std::vector<L> grid = Lines(kBlackColor, 1);
    EXPECT_EQ(grid, (std::vector<L>{{1, 10, 1, 184}, {37, 10, 37, 184}, {55, 10, 55, 184},
                                   {74, 10, 74, 184}, {19, 20, 19, 184}, {95, 10, 95, 20},
                                   {120, 10, 120, 20}, {145, 10, 145, 20}, {1, 10, 145, 10},
                                   {1, 20, 145, 20}, {95, 15, 145, 15}, {1, 184, 74, 184},
                                   {74, 28, 95, 28},
                                   // the vertex mark
                                   {74, 228, 95, 228}}));
}

TEST_F(SectionSheetTest, AStaleOrMissingProfileDrawsTheHeaderAndGridOnly) {
    // Section B of one vertex: the buffer still holds section A's stations.
    Puntosez[1][1] = PuntoSezT{1, 1};
    NumVerticiSez(Puntosez[1]) = 1;
    SezCorrente = 2;
    ProfiloVuoto = 0;
    Draw();
    EXPECT_TRUE(Lines(kBlackColor, 2).empty());
    EXPECT_TRUE(Lines(kBlueColor, 1).empty());
    EXPECT_EQ(TextAt(2, 82), "(none)");
    EXPECT_EQ(TextAt(122, 13), "Section B");
    EXPECT_EQ(TextAt(122, 18), "Sides   0");
    // The grid closes 6 px past distance 0.
    const std::vector<L> grid = Lines(kBlackColor, 1);
    EXPECT_NE(std::find(grid.begin(), grid.end(), L{1, 34, 74, 34}), grid.end());
    // A section that crosses nothing.
    Section({{50, 50}, {60, 60}}, 3);
    ASSERT_EQ(ProfiloVuoto, 1);
    Draw();
    EXPECT_TRUE(Lines(kBlackColor, 2).empty());
    EXPECT_EQ(TextAt(122, 13), "Section C");
    // No vertex: nothing at all.
    NumVerticiSez(Puntosez[3]) = 0;
    SezCorrente = 4;
    Draw();
    EXPECT_TRUE(port->Recorded().Items().empty());
}

TEST_F(SectionSheetTest, VertexMarksCarryTheDeflectionExceptAtTheEnd) {
    // x is the northing: east along y to (5, 5), then north, a left turn.
    Section({{5, -5}, {5, 5}, {15, 5}});
    Draw();
    // Vertex 2 at 10 m along: v = 100 + 20 + 8.
    EXPECT_EQ(TextAt(76, 128), "x    5.00");
    EXPECT_EQ(TextAt(76, 136), "y    5.00");
    EXPECT_EQ(TextAt(76, 144).substr(0, 6), "Defl. ");
    EXPECT_EQ(TextAt(76, 144), "Defl. " + std::string(formatreal(radtoang(3 * M_PI / 2), 8, 4).Chars(),
                                                     8));
    // Vertex 3 at 20 m along, the end: no deflection.
    EXPECT_EQ(TextAt(76, 228), "x   15.00");
    EXPECT_EQ(TextAt(76, 244), "(none)");
    EXPECT_EQ(TextAt(122, 18), "Sides   2");
}

TEST_F(SectionSheetTest, FarElevationsAtAHighExaggerationDoNotWrap) {
    // z = 1500 m at 10 times and 28 px a metre: 420,000 px across.
    for (int i = 1; i <= 4; ++i) punto[i]->z[0] += 1490;
    Zrifsez = 0;
    ScalaSezAlt = 10;
    scalavid[1] = 28;
    CalcSez(1);
    SetUpCull(kSectionWindow);
    Draw();
    for (const L& l : Lines(kBlackColor, 2)) {
        EXPECT_GE(std::get<0>(l), 74);
        EXPECT_GE(std::get<2>(l), 74);
    }
    for (const L& l : Lines(kBlueColor, 1)) EXPECT_GE(std::get<2>(l), std::get<0>(l));
    EXPECT_FALSE(Lines(kBlueColor, 1).empty());
}

TEST_F(SectionSheetTest, TheSectionWindowDrawsTheSheet) {
    drawdisp(kSectionWindow);
    EXPECT_EQ(TextAt(122, 13), "Section A");
    EXPECT_EQ(TextAt(2, 82), "    5.00");
}

}  // namespace
