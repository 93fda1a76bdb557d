/*
 * Checks the 3D DXF export of the triangle model, as faces or as closed polylines, with one layer
 * for each visible surface. Export answers the file dialog, runs FaiDXF and returns the text
 * written. That text is compared with an expected file put together from a header made by an
 * outside script and entities rebuilt here from the same global tables; another test has ezdxf and
 * OGR read the file back. Tests that need Python or these readers skip themselves, or that part,
 * when they are not installed.
 */
#include "files/dxf3d_export.h"

#include "foundation/field_codec.h"
#include "params/units.h"
#include "tests/files/export_test_support.h"

using namespace export_test;

namespace {

class Dxf3DExportTest : public ExportTest {
protected:
    std::string Export(unsigned char polylines) {
        const std::string path = File("model.dxf");
        // Has to come before FaiDXF, which asks for the name in a dialog; with no answer given it
        // returns false, as the dialog test shows.
        Answer(path);
        EXPECT_TRUE(FaiDXF(polylines));
        return ReadText(path);
    }
    // The A4 sheet's extents, in the length unit of the entities.
    std::string Golden3D() {
        const double f = UnitaMCorrente.lunghezza.fattore;
        return Check("golden-dxf 0 0 0 " + F(297 / f, 8) + " " + F(210 / f, 8) + " 3d");
    }
    // The ENTITIES section as the format's rules write it for the model.
    std::string Entities(bool polylines) {
        const double f = UnitaMCorrente.lunghezza.fattore, fz = UnitaMCorrente.quota.fattore;
        std::string s;
        // Each code and each value ends in a carriage return alone, with no line feed.
        auto pair = [&](const char* code, const std::string& v) { s += std::string(code) + "\r" + v + "\r"; };
        pair("  0", "SECTION");
        pair("  2", "ENTITIES");
        for (int sup = 0; sup < 2; ++sup) {
            // A hidden surface writes nothing, yet surface 2 keeps layer 2 when surface 1 is
            // hidden.
            if (!VediSup[sup]) continue;
            const std::string layer = std::to_string(sup + 1);
            for (int32_t t = 0; t < NumTriangoli; ++t) {
                const int32_t* v = Triangolo[t].v;
                pair("  0", polylines ? "POLYLINE" : "3DFACE");
                pair("  8", layer);
                pair("  6", "CONTINUOUS");
                // 9 is 1 for closed plus 8 for a 3D polyline, and each vertex below carries 32,
                // the flag of a 3D polyline vertex.
                if (polylines) pair(" 66", "     1"), pair(" 70", "     9");
                // A face has four corners, so its third point is written twice: k = 0, 1, 2, 3
                // takes v[0], v[1], v[2], v[2] under codes 10 to 13. A polyline has three
                // vertices, each under code 10, and closes through its flag.
                for (int k = 0; k < (polylines ? 3 : 4); ++k) {
                    const puntotNew& p = *punto[v[k < 3 ? k : 2]];
                    const std::string c = polylines ? "0" : std::to_string(k);
                    if (polylines) pair("  0", "VERTEX"), pair("  8", layer);
                    // The survey's y goes out as the DXF x and its x as the DXF y: a point with x
                    // 5012345.125 and y 612345.5 is written in metres as 612345.5, 5012345.125.
                    pair((" 1" + c).c_str(), F(p.y / f));
                    pair((" 2" + c).c_str(), F(p.x / f));
                    pair((" 3" + c).c_str(), F(double(p.z[sup]) / fz));
                    if (polylines) pair(" 42", "0"), pair(" 70", "    32");
                }
                if (polylines) pair("  0", "SEQEND");
            }
        }
        pair("  0", "ENDSEC");
        return s;
    }
    // The golden file of the model: header and tables by the script, entities by the rules.
    std::string Golden(bool polylines) {
        std::string g = Golden3D();
        const std::string empty = "  0\rSECTION\r  2\rENTITIES\r  0\rENDSEC\r";
        // If the script's file lacks this empty section, find returns npos and replace throws,
        // which fails the test.
        g.replace(g.find(empty), empty.size(), Entities(polylines));
        return g;
    }
};

// Faces and closed polylines byte for byte, for one and for both surfaces,
// in metres and in feet.
TEST_F(Dxf3DExportTest, FacesAndPolylinesAreTheGoldenLines) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    SquareModel();
    for (int16_t unit : {3, 6}) {
        UnitaMCorrente.lunghezza.fattore = UnitaMCorrente.quota.fattore = FattoreLunghezza(unit);
        for (int both = 0; both < 2; ++both) {
            VediSup[1] = static_cast<uint8_t>(both);
            for (unsigned char poly : {0, 1}) {
                SCOPED_TRACE(std::to_string(unit) + (both ? " both surfaces" : " surface 1") +
                             (poly ? " polylines" : " faces"));
                EXPECT_EQ(Export(poly), Golden(poly));
            }
        }
    }
}

// Nothing to write: the header, the tables and an empty ENTITIES section.
TEST_F(Dxf3DExportTest, NoSurfaceOrNoTrianglesGiveTheEmptyFile) {
    if (!HasPython()) GTEST_SKIP() << "no python3";
    // No model has been built yet, so this is the case without triangles; below there are
    // triangles but no visible surface.
    EXPECT_EQ(Export(0), Golden3D());
    SquareModel();
    VediSup[0] = VediSup[1] = 0;
    EXPECT_EQ(Export(1), Golden3D());
    EXPECT_EQ(Golden3D().size(), 1553u);
}

// Read back by ezdxf and by OGR: entity counts, layers and colours, every
// corner in table order to the last decimal written.
TEST_F(Dxf3DExportTest, OutsideReadersSeeEveryTriangleOnItsLayer) {
    if (!HasEzdxf()) GTEST_SKIP() << "no python3-ezdxf";
    survey_fixture::AddPoint(5012345.125, 612345.5, 101.37f, 99.25f);
    survey_fixture::AddPoint(5012355.125, 612345.5, 102.5f, 98.0f);
    survey_fixture::AddPoint(5012355.125, 612360.75, 103.75f, 97.5f);
    survey_fixture::AddPoint(5012340.0, 612362.25, 100.0f, 96.125f);
    // Four sides and the diagonal 1-3 split the quadrilateral into the two triangles asserted
    // below.
    survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
    ASSERT_EQ(NumTriangoli, 2);
    VediSup[0] = VediSup[1] = 1;
    auto corner = [](int32_t n, int s) {
        const puntotNew& p = *punto[n];
        return F(p.y) + "," + F(p.x) + "," + F(WidenedElevation(p.z[s]));
    };
    for (unsigned char poly : {0, 1}) {
        SCOPED_TRACE(poly ? "polylines" : "faces");
        Export(poly);
        const std::string path = File("model.dxf");
        int rc = 0;
        const std::string report = Check("dxf '" + path + "'", &rc);
        ASSERT_EQ(rc, 0) << report;
        EXPECT_TRUE(HasLine(report, "audit errors 0")) << report;
        EXPECT_TRUE(HasLine(report, "layers 1:5 2:3")) << report;
        std::vector<std::string> expected;
        for (int s = 0; s < 2; ++s)
            for (int32_t t = 0; t < NumTriangoli; ++t) {
                const int32_t* v = Triangolo[t].v;
                const std::string c = corner(v[0], s) + " " + corner(v[1], s) + " " + corner(v[2], s);
                expected.push_back(poly ? "POLYLINE " + std::to_string(s + 1) + " 3d closed " + c
                                        : "3DFACE " + std::to_string(s + 1) + " " + c + " " + corner(v[2], s));
            }
        std::vector<std::string> entities;
        for (const auto& l : Lines(report))
            if (l.rfind("3DFACE", 0) == 0 || l.rfind("POLYLINE", 0) == 0) entities.push_back(l);
        EXPECT_EQ(entities, expected);
        // 101.37 has no exact float value, and plain widening to double would give 101.3700027;
        // these digits show that the export writes the short decimal value.
        EXPECT_NE(report.find("101.3700000000000"), std::string::npos);
        if (!HasOgr()) continue;
        const std::string ogr = Check("ogr '" + path + "'");
        EXPECT_TRUE(HasLine(ogr, "errors 0")) << ogr;
        // 2 triangles on each of 2 surfaces make 4 features.
        EXPECT_TRUE(HasLine(ogr, "features 4")) << ogr;
        size_t geometries = 0;
        for (const auto& l : Lines(ogr)) geometries += l.rfind(poly ? "LINESTRING Z " : "POLYGON Z ", 0) == 0;
        EXPECT_EQ(geometries, 4u) << ogr;
        EXPECT_NE(ogr.find("612345.500000 5012345.125000 101.370000"), std::string::npos) << ogr;
        EXPECT_NE(ogr.find("612345.500000 5012345.125000 99.250000"), std::string::npos) << ogr;
    }
}

// The dialog: its title and suggested name, ".dxf" alone while untitled;
// Cancel writes nothing.
TEST_F(Dxf3DExportTest, DialogSuggestsTheDocumentsName) {
    auto& d = platform::headless::FileDialogs();
    // No answer is prepared, so the dialog ends as Cancel: FaiDXF returns false and uscita is 1.
    EXPECT_FALSE(FaiDXF(0));
    ASSERT_EQ(d.shown.size(), 1u);
    EXPECT_EQ(d.shown[0].defaultName, "Site.dxf");
    EXPECT_EQ(d.shown[0].title, "Export the triangles as a 3D DXF file");
    EXPECT_EQ(d.shown[0].type, "TEXT");
    EXPECT_EQ(d.shown[0].creator, "KELC");
    EXPECT_EQ(uscita, 1);
    SetDocumentName("UNTITLED");
    EXPECT_FALSE(FaiDXF(1));
    EXPECT_EQ(d.shown[1].defaultName, ".dxf");
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
}

}  // namespace
