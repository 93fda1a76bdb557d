/*
 * Exports small models with FaiGDL and compares the script, either byte for byte or through the
 * parser of export_check.py, which needs python3. A test sets the globals that shape the output
 * (orientation, shown surfaces, unit factors, document name), Export answers the dialog and
 * returns the text, and the expected corners follow the order in Triangolo. Lines in the script
 * end with a carriage return.
 */
#include "files/gdl_export.h"

#include "files/dxf3d_export.h"
#include "foundation/field_codec.h"
#include "params/units.h"
#include "tests/files/export_test_support.h"

using namespace export_test;

namespace {

class GdlExportTest : public ExportTest {
protected:
    // EXPECT only records a refused export, so the text is returned in any case. Each call queues
    // its own answer for the same path.
    std::string Export() {
        const std::string path = File("model.gdl");
        Answer(path);
        EXPECT_TRUE(FaiGDL());
        return ReadText(path);
    }
};

const char* const kRule = "! ---------------------------------------------------";

// The whole script of one triangle, byte for byte: x north and x east, metres
// and centimetres.
TEST_F(GdlExportTest, OneTriangleIsTheScriptOfTheFormat) {
    survey_fixture::AddPoint(100, 200, 10.5f, 0.0f);
    survey_fixture::AddPoint(110, 200, 11.25f, 0.0f);
    survey_fixture::AddPoint(110, 215.5, 101.37f, 0.0f);
    survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 1}});
    ASSERT_EQ(NumTriangoli, 1);
    // The order of the corners is left to the triangulation. Point numbers start at 1, so corner
    // v[k] picks the text at v[k] - 1.
    const int32_t* v = Triangolo[0].v;
    struct Case {
        const char* name;
        uint8_t orient;
        int16_t unit;
    } cases[] = {{"x north", 0, 3}, {"x east", 1, 3}, {"centimetres", 0, 2}};
    // With orientcorrente 0, y comes before x: point 1 at (100, 200) gives 200.000, 100.000. With
    // 1 the order is x, then y.
    const char* lines[2][4] = {{"200.000, 100.000, 10.500", "200.000, 110.000, 11.250", "215.500, 110.000, 101.370"},
                               {"100.000, 200.000, 10.500", "110.000, 200.000, 11.250", "110.000, 215.500, 101.370"}};
    const char* cm[3] = {"20000.000, 10000.000, 1050.000", "20000.000, 11000.000, 1125.000",
                         "21550.000, 11000.000, 10137.000"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orientcorrente = c.orient;
        UnitaMCorrente.lunghezza.fattore = UnitaMCorrente.quota.fattore = FattoreLunghezza(c.unit);
        std::string expected = std::string(kRule) + "\r! Kelvo C 8.0\r! Site\r" + kRule + "\rPLANE_  3,\r";
        for (int k = 0; k < 3; ++k)
            expected += std::string(16, ' ') + (c.unit == 2 ? cm : lines[c.orient])[v[k] - 1] +
                        (k < 2 ? ", 1,\r" : ", 1\r");
        expected += "! End of file\r";
        EXPECT_EQ(Export(), expected);
    }
}

// The model of the format's example: 21 lines with both surfaces, 13 with
// surface 1 alone, 5 with none; the outside parser sees every vertex.
TEST_F(GdlExportTest, StatementsPerShownSurfaceParsedBack) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    SquareModel();
    // Four title lines and the end line make 5, and a triangle adds 4 (the PLANE_ line and three
    // corners): two triangles on two surfaces give 5 + 4 * 4 = 21.
    struct Case {
        uint8_t s1, s2;
        int lines, statements;
    } cases[] = {{1, 1, 21, 4}, {1, 0, 13, 2}, {0, 1, 13, 2}, {0, 0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.s1) + std::to_string(c.s2));
        VediSup[0] = c.s1, VediSup[1] = c.s2;
        Export();
        int rc = 0;
        const std::string report = Check("gdl '" + File("model.gdl") + "'", &rc);
        ASSERT_EQ(rc, 0) << report;
        EXPECT_TRUE(HasLine(report, "lines " + std::to_string(c.lines))) << report;
        std::vector<std::string> expected, planes;
        for (int s = 0; s < 2; ++s) {
            if (!VediSup[s]) continue;
            for (int32_t t = 0; t < NumTriangoli; ++t) {
                std::string line = "PLANE_ " + std::to_string(s + 1);
                for (int k = 0; k < 3; ++k) {
                    const puntotNew& p = *punto[Triangolo[t].v[k]];
                    line += " " + F(p.y, 3) + "," + F(p.x, 3) + "," + F(p.z[s], 3);
                }
                expected.push_back(line);
            }
        }
        for (const auto& l : Lines(report))
            if (l.rfind("PLANE_", 0) == 0) planes.push_back(l);
        EXPECT_EQ(planes, expected);
    }
}

// A document name with line ends cannot add statements to the script.
TEST_F(GdlExportTest, NameWithLineEndsStaysOneComment) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    SquareModel();
    // A carriage return ends a script line, so one left in the name would put PLANE_ on a line of
    // its own, outside the comment. Each line end becomes a space, hence two spaces before the 3:
    // one from the name, one for the line feed.
    SetDocumentName("a\rPLANE_ \n3,é^");
    Export();
    int rc = 0;
    const std::string report = Check("gdl '" + File("model.gdl") + "'", &rc);
    ASSERT_EQ(rc, 0) << report;
    EXPECT_TRUE(HasLine(report, "name 'a PLANE_  3,é^'")) << report;
    EXPECT_TRUE(HasLine(report, "statements 2")) << report;
}

TEST_F(GdlExportTest, DialogAndFileName) {
    SquareModel();
    // This name is left out of the proposal, which is the extension alone; fileDXF then takes its
    // name from the chosen path, without the folder.
    SetDocumentName("untitled");
    const std::string path = File("m.gdl");
    Answer(path);
    EXPECT_TRUE(FaiGDL());
    const auto& d = platform::headless::FileDialogs().shown.at(0);
    EXPECT_EQ(d.defaultName, ".gdl");
    EXPECT_EQ(d.title, "Export the triangles as a GDL file");
    EXPECT_EQ(d.type, "TEXT");
    EXPECT_EQ(d.creator, "ttxt");
    EXPECT_EQ(fileDXF, "m.gdl");
}

}  // namespace
