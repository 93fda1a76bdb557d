#include "views/sketra_export.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "files/xyz_import.h"
#include "foundation/field_codec.h"
#include "params/colour_table.h"
#include "params/drawing_settings.h"
#include "params/general_settings.h"
#include "params/section_settings.h"
#include "params/surface_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/headless/headless_system.h"
#include "terrain/model_lookup.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/triangulation.h"
#include "tests/files/export_test_support.h"
#include "tests/views/view_fixture.h"
#include "platform/text_encoding.h"
#include "terrain/graphic_elements.h"
#include "views/point_marks.h"
#include "views/zoom_scroll.h"

using namespace export_test;

namespace {

std::string SketraScript() {
    return (std::filesystem::path(__FILE__).parent_path() / "sketra_check.py").string();
}

// The decoder's output for the file; rc its exit status.
std::string Decode(const std::string& args, int* rc) {
    const std::string out = platform::MakePrivateTempFolder();
    *rc = std::system((Python() + " '" + SketraScript() + "' " + args + " > '" + out + "/o' 2>&1").c_str());
    std::string text = ReadText(out + "/o");
    platform::RemoveFolder(out);
    return text;
}

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int Count(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
}

// The fields of a decoded line, split at blanks.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    std::istringstream in(line);
    for (std::string w; in >> w;) f.push_back(w);
    return f;
}

// Lines of kind c (the decoder's letter) whose field at index equals value.
int CountWith(const std::vector<std::string>& lines, char c, size_t index, const std::string& value) {
    int n = 0;
    for (const auto& l : lines) {
        if (l.empty() || l[0] != c || l[1] != ' ') continue;
        const auto f = Fields(l);
        n += f.size() > index && f[index] == value;
    }
    return n;
}

class SketraExportTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        platform::headless::System().Reset();
        view_fixture::ResetViews();
        view_fixture::SetSwitches(0);
        VediSup[0] = 1, VediSup[1] = 0;
        OKGrafTesti = 1;
        WindowCorrente = 1;
        ColoriPresenti = 7;
        for (int16_t n = 1; n <= 7; ++n) ArrColori[n - 1] = ColoreFisso(n);
        filesketra = "";
    }
    // Export item 3 into name; the decoder's lines (empty when no file).
    std::vector<std::string> Export(const std::string& name = "plan.skt", const std::string& extra = "") {
        path_ = File(name);
        Answer(path_);
        if (!FaiSketra5()) return {};
        int rc = 0;
        const std::string report = Decode("decode '" + path_ + "'" + extra, &rc);
        EXPECT_EQ(rc, 0) << report;
        return Lines(report);
    }
    // The sheet rectangle in sheet units, for the decoder's --sheet check.
    static std::string Sheet() {
        return " --sheet " + std::to_string(int64_t(std::trunc(largfoglio[0] * 100 + 0.5))) + " " +
               std::to_string(int64_t(std::trunc(altfoglio[0] * 100 + 0.5)));
    }
    std::string path_;
};

TEST_F(SketraExportTest, EmptySurveyIsHeaderCalibrationLayersAndColours) {
    xfoglio[0] = 1000, yfoglio[0] = 2000, scaladis[0] = 500;
    const auto lines = Export();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::filesystem::file_size(path_), 507u);
    const std::string bytes = ReadText(path_);
    EXPECT_EQ(bytes.substr(95, 4), std::string("\x02\0\0\0", 4));  // numRecord, little-endian
    const std::vector<std::string> expected = {
        "numRecord 2",
        "calA " + F(2970, 6),
        "calB " + F(2000, 6) + " " + F(1000, 6) + " " + F(2050, 6) + " " + F(1000, 6),
        "layers 0",
        "colours 7",
    };
    for (const auto& e : expected) EXPECT_TRUE(Holds(lines, e)) << e;
    // The colour records are the table's entries.
    for (int16_t n = 1; n <= 7; ++n) {
        const ColoreT& c = ArrColori[n - 1];
        std::string name(reinterpret_cast<const char*>(c.nome + 1), c.nome[0]);
        for (char& ch : name) ch = ch == ' ' ? '_' : ch;
        const std::string line = "C " + name + " " + std::to_string(c.colore.red) + " " +
                                 std::to_string(c.colore.green) + " " + std::to_string(c.colore.blue) +
                                 " " + std::to_string(c.penna);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << line;
    }
    // The proposed name, the dialog's title and the file's type.
    const auto& shown = platform::headless::FileDialogs().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].defaultName, "Site.skt");
    EXPECT_EQ(shown[0].type, "SK3D");
    EXPECT_EQ(shown[0].creator, "SKC3");
    EXPECT_EQ(filesketra, "plan.skt");
    EXPECT_EQ(platform::GetFileType(path_), "SK3D");
}

// 1:500 gives 20 sheet units a metre; the sheet origin lands at (0, H) and
// a point 50 m to the right lies 1000 units to the right, in both orientations,
// and at a UTM northing at 1:10 the integer origins keep their 64 bits.
TEST_F(SketraExportTest, SheetTransform) {
    struct Case {
        const char* name;
        uint8_t orient;
        double scale, x0, y0, dx, dy;
    } cases[] = {
        {"x north", 0, 500, 1000.3, 2000.7, 0, 50},
        {"x east", 1, 500, 1000.3, 2000.7, 50, 0},
        {"UTM at 1:10", 0, 10, 5123399.471, 612300.25, 0, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orientcorrente = c.orient;
        scaladis[0] = c.scale, xfoglio[0] = c.x0, yfoglio[0] = c.y0;
        TFaiSketra5 k;
        ASSERT_TRUE(k.settascala());
        const double s = 10000 / c.scale, H = altfoglio[0] * 100;
        EXPECT_EQ(k.Scala(), s);
        PuntoSkt o, p;
        k.RealToSkt(c.x0, c.y0, o);
        EXPECT_LE(std::abs(o.x), 0.5);
        EXPECT_LE(std::abs(o.y - H), 0.5);
        k.RealToSkt(c.x0 + c.dx, c.y0 + c.dy, p);
        EXPECT_NEAR(p.x - o.x, (c.dx + c.dy) * s, 1e-6);
        EXPECT_NEAR(p.y, o.y, 1e-6);
        EXPECT_TRUE(k.Dentro(c.x0 + 1, c.y0 + 1));
        EXPECT_FALSE(k.Dentro(c.x0 - 1, c.y0 - 1));
        // Far off the sheet is off it, not wrapped back onto it.
        EXPECT_FALSE(k.Dentro(c.x0 + 65536 / s, c.y0 + 65536 / s));
        EXPECT_FALSE(k.Dentro(c.x0 + 131072 / s + 0.01, c.y0 + 0.01));
    }
}

// A scale of 0 (a document can carry one) is refused before the dialog.
TEST_F(SketraExportTest, ScaleZeroIsRefused) {
    scaladis[0] = 0;
    Answer(File("plan.skt"));
    EXPECT_FALSE(FaiSketra5());
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertSketraScale});
    EXPECT_TRUE(platform::headless::FileDialogs().shown.empty());
    EXPECT_FALSE(std::filesystem::exists(File("plan.skt")));
}

// While the dialog is up the plan's view state is its own: nothing of the
// export's transform reaches the screen, and nothing is invalidated.
TEST_F(SketraExportTest, PlanViewStateUntouchedDuringTheDialog) {
    scaladis[0] = 500;
    scalavid[0] = 2.83, origleft[0] = -123, origtop[0] = 456, largpunti[0] = 600, altpunti[0] = 800;
    larggriglia[0] = 11, altgriglia[0] = 12, rectgriglia[0] = Rect{1, 2, 3, 4};
    const double sv = scalavid[0];
    const int64_t ol = origleft[0], ot = origtop[0];
    int calls = 0;
    auto same = [&] {
        ++calls;
        EXPECT_EQ(scalavid[0], sv);
        EXPECT_EQ(origleft[0], ol);
        EXPECT_EQ(origtop[0], ot);
        EXPECT_EQ(largpunti[0], 600);
        EXPECT_EQ(altpunti[0], 800);
        EXPECT_EQ(larggriglia[0], 11);
        EXPECT_EQ(altgriglia[0], 12);
        EXPECT_EQ(rectgriglia[0].right, 4);
    };
    ShellRecorder().invalidated.clear();
    platform::headless::FileDialogs().whileShown = [&](const platform::FileDialogRequest&) { same(); };
    ASSERT_FALSE(Export().empty());
    same();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
    // The status line showed the export's text and got its own back.
    const auto& texts = ShellRecorder().statusTexts;
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], "Writing the Sketra drawing…");
}

// The small survey: five points on the sheet and one below it, four
// triangles, two fixed lines and one to the point off the sheet, contours,
// two sections, a grid, a free text and a picture.
class SketraFixtureTest : public SketraExportTest {
protected:
    void Fixture() {
        scaladis[0] = 500, largfoglio[0] = 42, altfoglio[0] = 29.7;
        xfoglio[0] = 1000, yfoglio[0] = 2000;
        xfinefoglio[0] = 1148.5, yfinefoglio[0] = 2210;
        using survey_fixture::AddPoint;
        AddPoint(1010, 2010, 100.5f, 99.0f);
        AddPoint(1050, 2010, 104.0f, 99.0f);
        AddPoint(1050, 2060, 108.0f, 99.0f);
        AddPoint(1010, 2060, 103.0f, 99.0f);
        AddPoint(1030, 2035, 110.0f, 99.0f);
        AddPoint(990, 2000, 101.0f, 99.0f);  // below the sheet
        survey_fixture::BuildModel({{1, 5}, {3, 5}, {6, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 5}, {4, 5}}, 3);
        ASSERT_EQ(NumTriangoli, 4);
        for (int32_t t = 0; t < 4; ++t) Triangolo[t].classe[1] = int16_t(t + 1);
        for (int32_t i = 1; i <= 6; ++i) punto[i]->marker = int16_t(i % 6 + 1), punto[i]->colore = 13;
        punto[1]->nome = "BM1";
        punto[1]->pos[0] = 5, punto[1]->pos[1] = 7;
        NumVerticiSez(Puntosez[0]) = 2;
        Puntosez[0][1].x = 1020, Puntosez[0][1].y = 2010;
        Puntosez[0][2].x = 1040, Puntosez[0][2].y = 2050;
        NumVerticiSez(Puntosez[1]) = 2;  // one end below the sheet
        Puntosez[1][1].x = 1020, Puntosez[1][1].y = 2010;
        Puntosez[1][2].x = 900, Puntosez[1][2].y = 2010;
        xinigri = 1050, yinigri = 2050, intgriglia = 50, numgrix = 2, numgriy = 3;
        Equidist = 2;
        isoipse();
        ASSERT_GT(NumCurve[0], 0);
        IndElemGraf = 0;
        ElemGrafT& t = *ArrElemGraf[IndElemGraf++];
        t = ElemGrafT{};
        t.tipo = kElemTesto;
        t.nascosto = 1;  // a hidden text is written all the same
        t.testo.larghezza = 30, t.testo.altezza = 12;
        t.testo.x = 3.25, t.testo.y = 1.5;
        t.testo.testo[0] = 4;
        std::memcpy(t.testo.testo + 1, "Nord", 4);
        t.testo.stile = 1, t.testo.font = 3, t.testo.size = 12, t.testo.colore = 6;
        ElemGrafT& p = *ArrElemGraf[IndElemGraf++];
        p = ElemGrafT{};
        p.tipo = kElemPict;
        std::memcpy(p.pict.creatore, "Kelvo C", 7);
        p.pict.uno[0] = p.pict.uno[1] = 1;
        p.pict.x = 1020, p.pict.y = 2020, p.pict.larghezza = 10, p.pict.altezza = 5;
        p.pict.pict = NewPictureHandle(std::vector<unsigned char>(1000, 0xAB));
        ElemGrafT& other = *ArrElemGraf[IndElemGraf++];  // a kind the file has no record for
        other = ElemGrafT{};
        other.tipo = 3;
    }
    void TearDown() override {
        ClearGraphicElements();
        SketraExportTest::TearDown();
    }
};

// Every record decoded field by field: the numbers the layers must give.
TEST_F(SketraFixtureTest, DecodedFieldByField) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    Fixture();
    okpunti = okgrafnum = okRiferimento = 1;
    OKFisse = oktriangoli = okgriglia = oklineasez = okisoipse = 1;
    OKPendenze = OKPendTratteggio = 1;
    RetiniPend = 0;
    for (int16_t c = 0; c < 7; ++c) retini[c] = int16_t(20 + c);
    const auto lines = Export("plan.skt", Sheet());
    ASSERT_FALSE(lines.empty());
    // s = 20, origin columns 40000 and rows 2970 + 20000.
    auto X = [](double y) { return F(y * 20 - 40000, 6); };
    auto Y = [](double x) { return F(22970 - x * 20, 6); };
    const std::vector<std::string> expected = {
        // the marker of point 1 and its label, moved by its offset in points
        "M " + X(2010) + " " + Y(1010) + " " + F(100.5, 6) + " 2 1 1 13",
        "T 1 49 9 " + F(200 + 7 * DecPunto, 6) + " " + F(2770 + 5 * DecPunto, 6) + " 0 4 9 1 \"1 = BM1\"",
        // fixed line 1-5 (edge style 9, colour 1), then triangle edge 1-2
        "L " + X(2010) + " " + Y(1010) + " " + F(100.5, 6) + " " + X(2035) + " " + Y(1030) + " " + F(110, 6) + " 1 1 2",
        "L " + X(2010) + " " + Y(1010) + " " + F(100.5, 6) + " " + X(2010) + " " + Y(1050) + " " + F(104, 6) + " 1 1 2",
        // section 1 (style 8, colour 3)
        "L " + X(2010) + " " + Y(1020) + " " + F(0, 6) + " " + X(2050) + " " + Y(1040) + " " + F(0, 6) + " 2 3 3",
        // grid lines (style 5) at x 1050 and y 2050, sheet edge to sheet edge
        "L " + X(2000) + " " + Y(1050) + " " + F(0, 6) + " " + X(2210) + " " + Y(1050) + " " + F(0, 6) + " 1 7 2",
        "L " + X(2050) + " " + Y(1000) + " " + F(0, 6) + " " + X(2050) + " " + Y(1148.5) + " " + F(0, 6) + " 1 7 2",
        // the free text: y then the sheet height less x, in tenths of a millimetre
        "T 0 30 12 " + F(150, 6) + " " + F(2645, 6) + " 1 3 12 6 \"Nord\"",
        // the picture: corner (1020, 2020), 10 m by 5 m, its 1000 bytes
        "I 0 Kelvo C 1 1 " + X(2020) + " " + F(22970 - 1020 * 20 - 100, 6) + " " + F(200, 6) + " " + F(100, 6) + " 1000",
        "layers 1",
    };
    for (const auto& e : expected) EXPECT_TRUE(Holds(lines, e)) << e;
    const std::string all = [&] {
        std::string s;
        for (const auto& l : lines) s += l + "\n";
        return s;
    }();
    // Counts per layer.
    EXPECT_EQ(Count(lines, "M "), 5) << all;                         // point 6 lies off the sheet
    EXPECT_EQ(CountWith(lines, 'T', 9, "1"), 5);                     // five labels, colour 1
    EXPECT_EQ(CountWith(lines, 'L', 9, "2") - CountWith(lines, 'L', 8, "7"), 2 + numsegm - 3);
    EXPECT_EQ(CountWith(lines, 'L', 8, "3"), 1);                     // one section trace
    EXPECT_EQ(CountWith(lines, 'L', 8, "7"), numgrix + numgriy);
    EXPECT_EQ(CountWith(lines, 'P', 11, "4"), NumTriangoli);         // colour 4: the triangles
    EXPECT_EQ(Count(lines, "I "), 1);
    // Triangle starts carry h 4 and their class's fill pattern; each closes on vertex 1.
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto f = Fields(lines[i]);
        if (f[0] != "P" || f[11] != "4") continue;
        EXPECT_EQ(f[8], "3");
        EXPECT_GE(std::stoi(f[12]), 21);
        ASSERT_LT(i + 3, lines.size());
        const auto last = Fields(lines[i + 3]);
        EXPECT_EQ(last[1] + last[2] + last[3], f[1] + f[2] + f[3]);
    }
    // Contours: each line a start with n - 1 vertex records and its level,
    // traced colour 3, band 1 (no bands), its thickness as weight.
    int starts = 0, vertices = 0, labels = 0;
    for (int32_t k = 1; k <= NumCurve[0]; ++k) {
        const ContourLine c = LineOf(1, k);
        if (c.header->numvert < 2) continue;
        ++starts, vertices += c.header->numvert - 1;
        labels += ScrittaIso[0][k - 1].testo.Lengthp() > 0;
    }
    int contourStarts = 0;
    for (const auto& l : lines) {
        const auto f = Fields(l);
        if (f[0] == "P" && f[11] == "3") {
            ++contourStarts;
            EXPECT_EQ(f[10], "1");
        }
    }
    EXPECT_EQ(contourStarts, starts);
    EXPECT_EQ(Count(lines, "V "), 3 * NumTriangoli + vertices);
    EXPECT_EQ(CountWith(lines, 'T', 9, "3"), labels);
    // The record count and the file size agree with the records found.
    int64_t recordLines = 0;
    for (const auto& l : lines)
        if (l.size() > 1 && std::string("LMPVTI").find(l[0]) != std::string::npos && l[1] == ' ') ++recordLines;
    EXPECT_TRUE(Holds(lines, "numRecord " + std::to_string(recordLines + 2)));
    EXPECT_EQ(int64_t(std::filesystem::file_size(path_)), 19 + 84 * (recordLines + 2) + 1004 + 108 + 2 + 30 * 7);
}

// The same survey, x east: positions swap their axes.
TEST_F(SketraFixtureTest, OrientationXEast) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    Fixture();
    orientcorrente = 1;
    okpunti = 1;
    // x east: x runs along the sheet's width from xfoglio, y up from yfoglio.
    xfoglio[0] = 990, yfoglio[0] = 1990;
    const auto lines = Export("plan.skt", Sheet());
    ASSERT_FALSE(lines.empty());
    const std::string m1 = "M " + F(1010 * 20 - 19800, 6) + " " + F(2970 + 1990 * 20 - 2010 * 20, 6) + " " + F(100.5, 6) + " 2 1 1 13";
    EXPECT_TRUE(Holds(lines, m1)) << m1;
    EXPECT_TRUE(Holds(lines, "T 0 30 12 " + F(325, 6) + " " + F(2820, 6) + " 1 3 12 6 \"Nord\""));
}

// The edge cases of the layers, each a small table of switches and counts.
TEST_F(SketraFixtureTest, LayerEdgeCases) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    Fixture();
    // One triangle, surface 1, no slope texts: start h 4, l 3, three
    // vertices back to vertex 1; count 4.
    NumTriangoli = 1;
    OKPendenze = 1;
    OKGrafTesti = 0;
    auto lines = Export();
    EXPECT_TRUE(Holds(lines, "numRecord 6"));
    EXPECT_EQ(Count(lines, "P "), 1);
    EXPECT_EQ(Count(lines, "V "), 3);
    // Both surfaces: surface 2 first (h 3), then surface 1 (h 4); markers carry z1 - z2.
    VediSup[1] = 1;
    okpunti = 1;
    lines = Export();
    std::vector<std::string> hs;
    for (const auto& l : lines)
        if (l.rfind("P ", 0) == 0) hs.push_back(Fields(l)[11]);
    EXPECT_EQ(hs, (std::vector<std::string>{"3", "4"}));
    EXPECT_TRUE(Holds(lines, "M 200.000000 2770.000000 " + F(1.5, 6) + " 2 1 1 13"));
    // Slope texts add one text each, colour 4 (surface 1) and 3 (surface 2).
    OKTestiPend = 1;
    lines = Export();
    EXPECT_EQ(CountWith(lines, 'T', 9, "4") + CountWith(lines, 'T', 9, "3"), 2);
    // Triangle numbers: only while the plan is the window being drawn.
    VediSup[1] = 0, OKPendenze = 0, okpunti = 0, OKTestiPend = 0;
    NumTriangoli = 4;
    OKNumTria = 1;
    lines = Export();
    EXPECT_EQ(CountWith(lines, 'T', 9, "6"), 4);
    EXPECT_TRUE(Holds(lines, "T 1 7 9 " + F(Triangolo[3].yc * 20 - 40000, 6) + " " +
                                                         F(22970 - Triangolo[3].xc * 20, 6) + " 0 4 9 6 \"3\""));
    WindowCorrente = 3;
    lines = Export();
    EXPECT_EQ(CountWith(lines, 'T', 9, "6"), 0);
    WindowCorrente = 1;
    OKNumTria = 0;
    // Grid crosses with 3 x 2 positions: 6 + 4 + 12 records, written off the sheet too.
    okgriglia = okGrigCroci = 1;
    numgrix = 3, numgriy = 2, xinigri = 800;
    lines = Export();
    EXPECT_EQ(CountWith(lines, 'L', 8, "7"), 22);
    okgriglia = 0;
    // A label of more than 40 characters keeps its first 40, width 280.
    okpunti = okRiferimento = okgrafnum = okgrafcoord = okgrafz = 1;
    punto[1]->nome = "abcdefghijklmno";
    const std::string label = platform::ToUtf8(PointLabel(*punto[1], 1));
    ASSERT_GT(label.size(), 40u);
    lines = Export();
    EXPECT_EQ(CountWith(lines, 'T', 2, "280"), 1);
    EXPECT_TRUE(std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                    return l.size() > 42 && l.substr(l.size() - 42) == "\"" + label.substr(0, 40) + "\"";
                }) != lines.end())
        << label;
}

// The smoothed points of a line are the coefficient tables applied to its
// vertices (exact fractions in the decoder), for five and nine points a span;
// two vertices give one vertex record, five give 16 (or 28).
TEST_F(SketraExportTest, SmoothedContourPoints) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    scaladis[0] = 500, xfoglio[0] = 1000, yfoglio[0] = 2000, altfoglio[0] = 29.7;
    OKBezier = 1;
    coeffBezier = 0.55;
    const double vx[] = {1010.125, 1020.5, 1015.75, 1030.0625, 1040.3};
    const double vy[] = {2010.25, 2011.5, 2030.125, 2040.875, 2020.1};
    struct Case {
        int n;
        uint8_t precise;
        int l;
    } cases[] = {{2, 0, 1}, {2, 1, 1}, {5, 0, 16}, {5, 1, 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.precise ? " precise" : ""));
        BezierPreciso = c.precise;
        unsigned char* h = PuntaInizPol[0];
        TestaIsoT head{};
        head.quota = 100.5f, head.numvert = int16_t(c.n), head.spessore = 2;
        std::memcpy(h, &head, sizeof head);
        for (int i = 0; i < c.n; ++i) {
            PuntoIsoT v{vx[i], vy[i]};
            std::memcpy(h + 16 * (i + 1), &v, sizeof v);
        }
        Pol[0][1] = h;
        NumCurve[0] = 1;
        ScrittaIso[0][0].testo = "";
        const auto lines = Export();
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(Count(lines, "P "), 1);
        // weight: the line's thickness; colour 4 for surface 1, band 1.
        for (const auto& l : lines)
            if (l.rfind("P ", 0) == 0) {
                const auto f = Fields(l);
                EXPECT_EQ(f[8], std::to_string(c.l));
                EXPECT_EQ(f[9] + f[10] + f[11], "214");
                EXPECT_EQ(f[3], F(100.5, 6));
            }
        std::string args = "smooth '" + path_ + "' 1 0.55 " + std::to_string(c.precise) + " 20 40000 22970 0";
        for (int i = 0; i < c.n; ++i) args += " " + F(vx[i], 6) + "," + F(vy[i], 6);
        int rc = 0;
        const std::string report = Decode(args, &rc);
        EXPECT_EQ(rc, 0) << report;
    }
}

// A smoothed contour of 10,000 vertices needs 49,991 vertex records (89,983
// precise), more than a start record's 16-bit count: it becomes several
// polylines of the same look, each starting where the last one ended.
TEST_F(SketraExportTest, LongSmoothedContourIsSplitNeverWrapped) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    scaladis[0] = 500, xfoglio[0] = 1000, yfoglio[0] = 2000;
    OKBezier = 1;
    okretini = 1;
    MinZ[0] = 90, MaxZ[0] = 110;
    const int n = 10000;
    unsigned char* h = PuntaInizPol[0];
    TestaIsoT head{};
    head.quota = 100.0f, head.numvert = int16_t(n), head.spessore = 1;
    std::memcpy(h, &head, sizeof head);
    for (int i = 0; i < n; ++i) {
        PuntoIsoT v{1010 + 0.01 * i, 2010 + 5 * std::sin(i * 0.01)};
        std::memcpy(h + 16 * (i + 1), &v, sizeof v);
    }
    Pol[0][1] = h;
    NumCurve[0] = 1;
    ScrittaIso[0][0].testo = "";
    for (uint8_t precise : {0, 1}) {
        SCOPED_TRACE(precise ? "precise" : "five points");
        BezierPreciso = precise;
        const auto lines = Export();
        ASSERT_FALSE(lines.empty());
        const int total = precise ? 9 * n - 17 : 5 * n - 9;
        std::vector<int> counts;
        std::string previousLast;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto f = Fields(lines[i]);
            if (f[0] != "P") continue;
            counts.push_back(std::stoi(f[8]));
            EXPECT_EQ(f[9] + " " + f[10] + " " + f[11], "3 4 4");  // weight 3, band 4, colour 4
            if (!previousLast.empty()) {
                EXPECT_EQ(f[1] + " " + f[2], previousLast);
            }
            const auto last = Fields(lines[i + size_t(counts.back())]);
            previousLast = last[1] + " " + last[2];
        }
        int sum = 0;
        for (int c : counts) {
            EXPECT_LE(c, kSktMaxVertici);
            sum += c;
        }
        EXPECT_EQ(sum, total);
        EXPECT_EQ(counts.size(), size_t((total + kSktMaxVertici - 1) / kSktMaxVertici));
        EXPECT_TRUE(Holds(lines, "numRecord " + std::to_string(2 + counts.size() + total)));
    }
}

// A picture element without data keeps its record, with length 0; an
// element of another kind writes nothing and is not counted.
TEST_F(SketraFixtureTest, PicturesAndOtherElements) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    Fixture();
    auto lines = Export();
    const auto withPicture = std::filesystem::file_size(path_);
    EXPECT_TRUE(Holds(lines, "numRecord 4"));
    DisposePictureHandle(ArrElemGraf[1]->pict.pict);
    ArrElemGraf[1]->pict.pict = 0;
    lines = Export();
    EXPECT_TRUE(Holds(lines, "numRecord 4"));
    EXPECT_EQ(Count(lines, "I "), 1);
    EXPECT_EQ(withPicture - std::filesystem::file_size(path_), 1000u);
    IndElemGraf = 0;
    lines = Export();
    EXPECT_EQ(withPicture - std::filesystem::file_size(path_), 2 * 84 + 1004u);
    // A free text whose stored length passes 40 is cut to 40.
    IndElemGraf = 1;
    ArrElemGraf[0]->testo.testo[0] = 200;
    lines = Export();
    EXPECT_EQ(Count(lines, "T 0 "), 1);
}

// An existing file is replaced; a write that fails alerts once and keeps it.
TEST_F(SketraFixtureTest, ReplacesAndKeepsTheOldFileOnFailure) {
    Fixture();
    okpunti = OKPendenze = okisoipse = 1;
    const std::string path = File("plan.skt");
    WriteText(path, "old contents");
    Answer(path);
    ASSERT_TRUE(FaiSketra5());
    const std::string written = ReadText(path);
    EXPECT_GT(written.size(), 2000u);
    EXPECT_EQ(written.substr(0, 2), std::string("\0\x08", 2));
    WriteText(path, "old contents");
    platform::headless::Alerts().Reset();
    {
        FileSizeLimit limit(600);
        Answer(path);
        EXPECT_FALSE(FaiSketra5());
    }
    EXPECT_EQ(ReadText(path), "old contents");
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{1013});
    EXPECT_EQ(std::filesystem::directory_iterator(folder_)->path(), path);  // no temporary left
    // Cancel writes nothing and leaves the status text as it was.
    StrOperCorr = "before";
    platform::headless::FileDialogs().answers.push_back("");
    EXPECT_FALSE(FaiSketra5());
    EXPECT_EQ(StrOperCorr, "before");
    EXPECT_EQ(ReadText(path), "old contents");
}

// The sample survey with every layer on: each layer's records, counted from
// the tables by the layer's own rule, and the sheet-tested ones on the sheet.
TEST_F(SketraExportTest, SampleSurveyEveryLayer) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    survey_fixture::ResetAll(2000);
    view_fixture::ResetViews();
    XyzFormatDefaults();
    const std::string sample = (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                                "samples" / "hill.xyz").string();
    ASSERT_TRUE(ImportXYZFile(sample));
    Triangoli();
    Equidist = 1;
    VediSup[0] = 1, VediSup[1] = 0;
    isoipse();
    ASSERT_GT(NumCurve[0], 5);
    // The sheet's origin 60 m inside the survey, so some of it lies off the sheet.
    double maxX, maxY, minX, minY, extX, extY;
    ContrMaxMin(maxX, maxY, minX, minY, extX, extY);
    scaladis[0] = 500, largfoglio[0] = 42, altfoglio[0] = 29.7;
    xfoglio[0] = minX + 60, yfoglio[0] = minY + 20;
    DeriveSheet(true);
    view_fixture::SetSwitches(1);
    okGrigCroci = 0, OKBezier = 0, okretini = 1;
    okgrafcoord = okgrafz = 0;
    NumVerticiSez(Puntosez[0]) = 3;
    for (int i = 1; i <= 3; ++i) Puntosez[0][i] = PuntoSezT{minX + 20 * i, minY + 15 * i * i};
    IndElemGraf = 0;
    const auto lines = Export("hill.skt", Sheet());
    ASSERT_FALSE(lines.empty());

    TFaiSketra5 k;
    ASSERT_TRUE(k.settascala());
    int inside = 0, edges = 0, traces = 0, contours = 0, contourVertices = 0, labels = 0;
    for (int32_t i = 1; i <= numpunti; ++i) inside += k.Dentro(punto[i]->x, punto[i]->y);
    for (int32_t e = 0; e < numsegm; ++e)
        edges += k.Dentro(punto[Segm[e].a]->x, punto[Segm[e].a]->y) && k.Dentro(punto[Segm[e].b]->x, punto[Segm[e].b]->y);
    for (int i = 1; i < 3; ++i)
        traces += k.Dentro(Puntosez[0][i].x, Puntosez[0][i].y) && k.Dentro(Puntosez[0][i + 1].x, Puntosez[0][i + 1].y);
    for (int32_t c = 1; c <= NumCurve[0]; ++c) {
        const int n = LineOf(1, c).header->numvert;
        if (n < 2) continue;
        ++contours, contourVertices += n - 1;
        labels += ScrittaIso[0][c - 1].testo.Lengthp() > 0;
    }
    ASSERT_GT(inside, 10);
    ASSERT_LT(inside, numpunti);
    EXPECT_EQ(CountWith(lines, 'L', 8, "7"), numgrix + numgriy) << "grid";
    EXPECT_EQ(CountWith(lines, 'P', 11, "4"), NumTriangoli) << "slope triangles";
    EXPECT_EQ(CountWith(lines, 'T', 9, "4"), NumTriangoli) << "slope texts";
    EXPECT_EQ(CountWith(lines, 'T', 9, "6"), NumTriangoli) << "triangle numbers";
    EXPECT_EQ(CountWith(lines, 'P', 11, "3"), contours) << "contour lines";
    EXPECT_EQ(Count(lines, "V "), 3 * NumTriangoli + contourVertices) << "vertices";
    EXPECT_EQ(CountWith(lines, 'T', 9, "3"), labels) << "contour labels";
    EXPECT_EQ(CountWith(lines, 'L', 8, "1"), edges) << "edges and fixed lines";
    EXPECT_EQ(CountWith(lines, 'L', 8, "3"), traces) << "section traces";
    EXPECT_EQ(Count(lines, "M "), inside) << "markers";
    EXPECT_EQ(CountWith(lines, 'T', 1, "1") - NumTriangoli * 2 - labels, inside) << "point labels";
    // Bands 1 to 6 on the contour starts.
    for (const auto& l : lines) {
        const auto f = Fields(l);
        if (f[0] == "P" && f[11] == "3") {
            EXPECT_EQ(f[9], "3");
            EXPECT_GE(std::stoi(f[10]), 1);
            EXPECT_LE(std::stoi(f[10]), 6);
        }
    }
}

}  // namespace
