/*
 * Checks the text DxfWriter and its Scrivi functions produce: header, tables, vertices, lines and
 * texts. Write opens an export file, lets the test's lambda fill it through a writer, closes it
 * and returns its contents for comparison. Golden output and outside readers are reached through
 * Check, and tests that need a missing tool are skipped. The functions take axis order, window and
 * units from globals such as orientcorrente, numwind and UnitaMCorrente, so a test sets these
 * before it calls Write.
 */
#include "files/dxf_writer.h"

#include <clocale>

#include "files/export_file.h"
#include "foundation/field_codec.h"
#include "params/units.h"
#include "tests/files/export_test_support.h"

using namespace export_test;

namespace {

class DxfWriterTest : public ExportTest {
protected:
    // The file of what body writes.
    template <typename Body>
    std::string Write(Body body) {
        const std::string path = File("w.dxf");
        EXPECT_TRUE(BeginExportFile(path));
        {
            // The inner block destroys the writer before EndExportFile runs, so anything its
            // destructor does still finds the export file open.
            DxfWriter w;
            body(w);
        }
        EXPECT_TRUE(EndExportFile(path, "TEXT", "ttxt"));
        return ReadText(path);
    }
    // Header, the 2D tables, an empty ENTITIES section and EOF.
    std::string Empty2D() {
        return Write([](DxfWriter& w) {
            ScriviHeader(w);
            ScriviTableLTypeDXF(w);
            ScriviTableLayerDXF(w);
            ScriviTableStyleDXF(w);
            w.Pair(0, "SECTION");
            w.Pair(2, "ENTITIES");
            w.Pair(0, "ENDSEC");
            w.Pair(0, "EOF");
        });
    }
};

// Lines end in CR alone, the line end expected from the writer.
std::string Pairs(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) (s += l) += '\r';
    return s;
}

// Header and tables byte for byte against the lines the script makes from
// the format's tables; the header's extents are in the length unit of the entities.
TEST_F(DxfWriterTest, HeaderAndTablesAreTheGoldenLines) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    struct Case {
        const char* name;
        uint8_t orient;
        double x0, y0, x1, y1;
        int16_t lengthUnit;
    } cases[] = {
        {"A4 sheet, x north", 0, 0, 0, 297, 210, 3},
        {"A4 sheet, x east", 1, 0, 0, 297, 210, 3},
        {"UTM sheet in feet", 0, 5012345.25, 612345.5, 5012645.125, 612555.75, 6},
        {"negative origin, centimetres", 1, -150.5, -20.25, 146.5, 189.75, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orientcorrente = c.orient;
        // The sheet corners are set in internal units, while the script receives them divided by
        // the factor, as the header should show them. Unit 2 has the factor 0.01, so a corner at
        // -150.5 is expected as -15050.
        UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(c.lengthUnit);
        xfoglio[0] = c.x0, yfoglio[0] = c.y0, xfinefoglio[0] = c.x1, yfinefoglio[0] = c.y1;
        const double f = UnitaMCorrente.lunghezza.fattore;
        const std::string golden = Check("golden-dxf " + std::to_string(c.orient) + " " + F(c.x0 / f, 8) + " " +
                                         F(c.y0 / f, 8) + " " + F(c.x1 / f, 8) + " " + F(c.y1 / f, 8) + " 2d");
        EXPECT_EQ(Empty2D(), golden);
    }
    // Number lengths depend on units and sheet, so both are set to fixed values before the size is
    // compared. A fixed byte count also catches a change made to script and writer alike.
    UnitaDefaults(UnitaMCorrente);
    orientcorrente = 0;
    xfoglio[0] = 0, yfoglio[0] = 0, xfinefoglio[0] = 297, yfinefoglio[0] = 210;
    EXPECT_EQ(Empty2D().size(), 2086u);
}

// The entity primitives: axis order by orientcorrente, x under 10 in a LINE
// of the section sheet, units divided out, -0 without a sign.
TEST_F(DxfWriterTest, PrimitivesFollowTheAxisOrderAndUnits) {
    // The two heights differ so that the last argument of ScriviVertexDXF shows which one it
    // picks: 1 gives 101.37. As a float that value is slightly above 101.37 and would show as
    // 101.3700027 if simply widened, but the expected text has clean zeros.
    survey_fixture::AddPoint(100, 200, 10.5f, 101.37f);
    struct Case {
        const char* name;
        uint8_t orient;
        int16_t window, lengthUnit;
        std::string text;
    } cases[] = {
        {"x north", 0, 1, 3,
         Pairs({"  0", "VERTEX", "  8", "7", " 62", "3", " 10", "200.0000000000000", " 20", "100.0000000000000",
                " 30", "101.3700000000000", " 42", "0", " 70", "    32", "  0", "VERTEX", "  8", "L", " 10",
                "-2.5000000000000", " 20", "1.0000000000000", " 30", "0.0000000000000", " 42", "0", " 70",
                "    32", "  0", "LINE", "  8", "4", "  6", "DASHED", " 62", "12", " 10", "200.0000000000000",
                " 20", "100.0000000000000", " 30", "10.5000000000000", " 11", "0.0000000000000", " 21",
                "-3.0000000000000", " 31", "-1.2500000000000"})},
        {"x east", 1, 1, 3,
         Pairs({"  0", "VERTEX", "  8", "7", " 62", "3", " 10", "100.0000000000000", " 20", "200.0000000000000",
                " 30", "101.3700000000000", " 42", "0", " 70", "    32", "  0", "VERTEX", "  8", "L", " 10",
                "1.0000000000000", " 20", "-2.5000000000000", " 30", "0.0000000000000", " 42", "0", " 70",
                "    32", "  0", "LINE", "  8", "4", "  6", "DASHED", " 62", "12", " 10", "100.0000000000000",
                " 20", "200.0000000000000", " 30", "10.5000000000000", " 11", "-3.0000000000000", " 21",
                "0.0000000000000", " 31", "-1.2500000000000"})},
        {"section sheet, x north", 0, 2, 2,
         Pairs({"  0", "VERTEX", "  8", "7", " 62", "3", " 10", "20000.0000000000000", " 20",
                "10000.0000000000000", " 30", "101.3700000000000", " 42", "0", " 70", "    32", "  0", "VERTEX",
                "  8", "L", " 10", "-250.0000000000000", " 20", "100.0000000000000", " 30", "0.0000000000000",
                " 42", "0", " 70", "    32", "  0", "LINE", "  8", "4", "  6", "DASHED", " 62", "12", " 10",
                "10000.0000000000000", " 20", "20000.0000000000000", " 30", "10.5000000000000", " 11",
                "-300.0000000000000", " 21", "0.0000000000000", " 31", "-1.2500000000000"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orientcorrente = c.orient;
        // With orientcorrente 0 the second coordinate goes under code 10, so 100, 200 is written
        // as 200, 100. Window 2 changes this for the LINE only: its x stays under 10 while the
        // vertices are still swapped. Unit 2 turns 200 into 20000 but leaves the heights 10.5 and
        // 101.37 alone, since the length factor applies to x and y only.
        numwind = c.window;
        UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(c.lengthUnit);
        const std::string text = Write([](DxfWriter& w) {
            ScriviVertexDXF(w, 1, PStr255("7"), PStr255("3"), 1);
            ScriviVertexDXF2(w, 1, -2.5, -0.0, PStr255("L"));
            // The tiny negative y rounds to zero at 13 decimals and must come out without a minus
            // sign, like the -0.0 height of the vertex before it.
            ScriviLineaDXF(w, 100, 200, 10.5, -3, -0.0000000000000001, -1.25, 4, 12, PStr255("DASHED"));
        });
        EXPECT_EQ(text, c.text);
    }
    numwind = 1;
}

// Numbers do not depend on the locale the program runs in.
TEST_F(DxfWriterTest, TextIsTheSameInAGermanLocale) {
    survey_fixture::AddPoint(1234567.891, -0.125, 10.5f, 0.0f);
    auto write = [&] {
        return Write([](DxfWriter& w) {
            ScriviHeader(w);
            ScriviVertexDXF(w, 1, PStr255("1"), PStr255("2"), 0);
        });
    };
    const std::string c = write();
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale (package locales-all)";
    const std::string german = write();
    // The old locale is back before the checks, so a failing check cannot leave the German one to
    // later tests.
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(german, c);
    // Equality alone would pass if both texts were wrong in the same way, so the decimal point is
    // looked for as well.
    EXPECT_NE(c.find("\r1234567.89100000"), std::string::npos) << c;
}

// Texts: control characters become blanks, '^' is written "^ ", accented
// letters go as Windows-1252; read back right by both outside readers.
TEST_F(DxfWriterTest, TextsComeBackRightInOutsideReaders) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    // The inputs are Mac Roman bytes: 9F is u umlaut and becomes FC, 8E is e acute and becomes E9.
    // C6 has no counterpart in Windows-1252 and turns into a question mark. The literals are split
    // after 9F because the c that follows is a hex digit and would be read into the escape. A
    // reader drops the blank after the caret again, so "^ x" comes back as "^x".
    struct Case {
        const char* macRoman;
        const char* written;  // Windows-1252
        const char* read;     // UTF-8, as the readers give it
    } cases[] = {
        {"A\rB", "A B", "A B"},
        {"line\nbreak", "line break", "line break"},
        {"P7 ^x", "P7 ^ x", "P7 ^x"},
        {"Br\x9F" "cke \x8E", "Br\xFC" "cke \xE9", "Brücke é"},
        {"\xC6h 3", "?h 3", "?h 3"},
    };
    const std::string text = Write([&](DxfWriter& w) {
        ScriviHeader(w);
        ScriviTableLTypeDXF(w);
        ScriviTableLayerDXF(w);
        ScriviTableStyleDXF(w);
        w.Pair(0, "SECTION");
        w.Pair(2, "ENTITIES");
        for (const Case& c : cases) {
            w.Pair(0, "TEXT");
            w.Pair(8, "1");
            w.Real(10, 1);
            w.Real(20, 2);
            w.Real(30, 0);
            w.Real(40, 2.5);
            w.Text(1, PStr255(c.macRoman));
        }
        w.Pair(0, "ENDSEC");
        w.Pair(0, "EOF");
    });
    for (const Case& c : cases) EXPECT_NE(text.find(std::string(" 1\r") + c.written + "\r"), std::string::npos) << c.written;
    const std::string path = File("w.dxf");
    int rc = 0;
    const std::string report = Check("dxf '" + path + "'", &rc);
    EXPECT_EQ(rc, 0) << report;
    EXPECT_TRUE(HasLine(report, "version AC1009")) << report;
    EXPECT_TRUE(HasLine(report, "audit errors 0")) << report;
    EXPECT_TRUE(HasLine(report, "layers 1:7 2:7 3:7 4:7 5:7 6:7 7:7 8:7 9:7 10:7 11:7 12:7")) << report;
    EXPECT_TRUE(HasLine(report, "linetypes CONTINUOUS: HIDDEN:0.25,-0.125 DASHED:0.5,-0.25 "
                                "PHANTOM:1.25,-0.25,0.25,-0.25,0.25,-0.25 DASHDOT:0.5,-0.25,0,-0.25"))
        << report;
    EXPECT_TRUE(HasLine(report, "extmin 0.00000000,0.00000000")) << report;
    EXPECT_TRUE(HasLine(report, "extmax 210.00000000,297.00000000")) << report;
    for (const Case& c : cases) {
        EXPECT_TRUE(HasLine(report, std::string("TEXT 1 '") + c.read + "'")) << c.read << "\n" << report;
    }
    // The skip comes this late so that the ezdxf results above still count where ogrinfo is
    // absent. The five features are the five TEXT entities, one for each case.
    if (!HasOgr()) GTEST_SKIP() << "no ogrinfo (gdal-bin)";
    const std::string ogr = Check("ogr '" + path + "'");
    EXPECT_TRUE(HasLine(ogr, "errors 0")) << ogr;
    EXPECT_TRUE(HasLine(ogr, "features 5")) << ogr;
    for (const Case& c : cases) EXPECT_TRUE(HasLine(ogr, std::string("Text '") + c.read + "'")) << c.read << "\n" << ogr;
}

}  // namespace
