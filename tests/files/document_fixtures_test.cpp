// Documents of every version, made by make_fixtures.py from the byte tables,
// read back: each value as the version stores it, or as the reader fills it in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "files/file_menu_items.h"
#include "foundation/foundation_resources.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "tests/files/document_test_support.h"

using namespace doctest;

namespace {

// Built from __FILE__, so the fixtures folder must stay beside this source. The number is padded
// to two digits: version 4 is version_04.kec.
std::string FixturePath(int version) {
    char name[32];
    std::snprintf(name, sizeof name, "version_%02d.kec", version);
    return (std::filesystem::path(__FILE__).parent_path() / "fixtures" / name).string();
}

// Versions 1 to 4 share the oldest layout: RisolSez is not stored, and the sections come down to
// one line of two vertices.
bool OldPath(int v) { return v <= 4; }

// Each test runs once per document version, and SetUp opens that version's fixture over settings
// filled with known values. The tests then read the global state and choose the expected value by
// version.
class DocumentFixturesTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        FreshProgram();
        // Settings that the older versions do not store must keep these.
        DocParams held = CurrentDocParams();
        // These values differ from those in the fixtures, so a setting that was left alone can be
        // told from one that was read. RisolSez, for example, stays 7.5 up to version 4 and
        // becomes 0.25 from version 5.
        held.RisolSez = 7.5;
        held.unita[0].fattore = 0.3048;
        held.records3D.vista.geometryMode = 9;
        held.records3D.luce.illuminationModel = 9;
        held.records3D.vista.pad = 9;
        ApplyDocParams(held);
        for (int c = 0; c < 6; ++c) Pendtria[c] = {9.0, 9.0, 9.0};
        OKPendenze = 3;
        RetiniPend = 3;
        NumIsoPrinc = 42;
        // The surface colours are 1 and the slope colours 2, so the tests can tell a slope colour
        // that was left alone from one copied from its surface.
        ColoreSup[0] = ColoreSup[1] = {1, 1, 1};
        for (auto& s : ColoreSupPend)
            for (auto& c : s) c = {2, 2, 2};
        // archivia takes its command from theitem and its file from myFSS, so both must be set
        // before the call.
        theitem = kArchiviaOpenMyFSS;
        myFSS = FixturePath(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests never compare
        // values of a document that did not open.
        ASSERT_TRUE(archivia());
        ASSERT_TRUE(platform::headless::Alerts().shown.empty());
    }
};

TEST_P(DocumentFixturesTest, ParameterBlock) {
    const int v = GetParam();
    const DocParams p = CurrentDocParams();  // from the settings in force
    EXPECT_EQ(Val(p.gradcorrente), 1);
    EXPECT_EQ(Val(p.orientcorrente), 1);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        // Views are numbered from 1 here but stored from 0. Many expected values contain k, so
        // views read in the wrong order show up: scaladis must be 500, 1000 and 1500.
        const DocViewState& w = p.vista[k - 1];
        EXPECT_EQ(w.scaladis, 500.0 * k);
        EXPECT_EQ(w.largfoglio, 42.0 + k);
        EXPECT_EQ(w.altfoglio, 29.5);
        EXPECT_EQ(w.xfoglio, 1000.0 + k);
        EXPECT_EQ(w.yfoglio, 2000.0 + k);
        EXPECT_EQ(w.largpunti, 800 + k);
        EXPECT_EQ(w.altpunti, 600 + k);
        EXPECT_EQ(w.scalavid, 2.0 * k);
        EXPECT_EQ(w.origtop, 300 + k);
        // Up to version 5 the reader moves the plan, and no other view, by 36 pixels. The origin
        // offset falls while the rectangle's sides grow: in version 3 origleft is -137 instead of
        // -101, and the rectangle's left side is 39 instead of 3.
        const bool shifted = k == 1 && (v <= 5);
        EXPECT_EQ(w.origleft, -100 - k - (shifted ? 36 : 0));
        EXPECT_EQ(w.pagecorner.h, 10 + k);
        EXPECT_EQ(w.pagecorner.v, 20 + k);
        // In versions 1 and 2 the three views share one set of grid values, so apart from the
        // plan's shift nothing here depends on k.
        if (v <= 2) {
            EXPECT_EQ(w.altgriglia, 777);
            EXPECT_EQ(w.larggriglia, 999);
            EXPECT_EQ(w.rectgriglia.top, 11);
            EXPECT_EQ(w.rectgriglia.left, 12 + (shifted ? 36 : 0));
            EXPECT_EQ(w.rectgriglia.right, 14 + (shifted ? 36 : 0));
        } else {
            EXPECT_EQ(w.altgriglia, 700 + k);
            EXPECT_EQ(w.larggriglia, 900 + k);
            EXPECT_EQ(w.rectgriglia.top, 1 + k);
            EXPECT_EQ(w.rectgriglia.left, 2 + k + (shifted ? 36 : 0));
            EXPECT_EQ(w.rectgriglia.bottom, 500 + k);
            EXPECT_EQ(w.rectgriglia.right, 700 + k + (shifted ? 36 : 0));
        }
        EXPECT_EQ(w.xfinefoglio, 1420.0);
        EXPECT_EQ(w.yfinefoglio, 2297.0);
    }
    EXPECT_EQ(Val(p.intgriglia), 50.0);
    EXPECT_EQ(Val(p.numgrix), 7);
    EXPECT_EQ(Val(p.numgriy), 9);
    EXPECT_EQ(Val(p.xinigri), 1000.0);
    EXPECT_EQ(Val(p.yinigri), 2000.0);
    EXPECT_EQ(ZrifGlob, 100.0);
    EXPECT_EQ(Val(p.Zrifsez), 90.0);
    EXPECT_EQ(Val(p.ScalaSezAlt), 2.0);
    EXPECT_EQ(Equidist, 0.5);
    EXPECT_EQ(Intorno, 300.0);
    EXPECT_EQ(Val(p.RisolSez), OldPath(v) ? 7.5 : 0.25);
    const uint8_t switches[9] = {p.oklineasez, p.okgrafnum, p.okgrafcoord, p.okgrafz, p.oktriangoli,
                                 p.okisoipse,  p.okretini,  p.okpunti,     p.okgriglia};
    EXPECT_EQ(std::vector<uint8_t>(switches, switches + 9), (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 1, 0}));
    EXPECT_EQ(Val(p.okTestiPunti), 1);
    if (v >= 7) {
        EXPECT_EQ(Val(p.CentroXRotra), 1234.5);
        EXPECT_EQ(Val(p.CentroYRotra), 2345.5);
    } else {
        // Before version 7 the centre is not stored and is taken as the middle of the plan's
        // sheet: (1001 + 1420) / 2 = 1210.5 and (2001 + 2297) / 2 = 2149.
        EXPECT_EQ(Val(p.CentroXRotra), 1210.5);
        EXPECT_EQ(Val(p.CentroYRotra), 2149.0);
    }
    // These follow from the plan's scale of 500 and its 2 points per metre: 500 / 100 = 5, 100 /
    // 500 = 0.2 and 2 x 500 / 10000 = 0.1. The distances worth 4, 20 and 6 points are then 2, 10
    // and 3 metres.
    EXPECT_EQ(Val(p.ScalaDisDivCento), 5.0);
    EXPECT_EQ(Val(p.CentoDivScalaDis), 0.2);
    EXPECT_DOUBLE_EQ(Val(p.ScalaSktVid), 0.1);
    EXPECT_DOUBLE_EQ(Val(p.ScalaTesto), 0.1 * 3.527777778);
    EXPECT_EQ(Val(p.intcerca), 2.0);
    EXPECT_EQ(Val(p.LungTesto), 10.0);
    EXPECT_EQ(Val(p.AltezTesto), 3.0);
}

TEST_P(DocumentFixturesTest, SlopeColourAndSmoothingSettings) {
    const int v = GetParam();
    for (int c = 0; c < 6; ++c) {
        if (v >= 8) {
            EXPECT_EQ(Val(Pendtria[c].limite), 0.1 * (c + 1));
            EXPECT_EQ(Val(Pendtria[c].passo), 0.3 / (c + 1));
            EXPECT_EQ(Val(Pendtria[c].angolo), 0.8);
        } else {
            // Before version 8 the slope classes are not stored, so the 9 from SetUp must still be
            // there.
            EXPECT_EQ(Val(Pendtria[c].limite), 9.0);
        }
    }
    // Stored two versions later than the switches below: versions 8 and 9 read those but must
    // leave this one at the 3 from SetUp.
    EXPECT_EQ(OKPendenze, v >= 10 ? 1 : 3);
    if (v >= 8) {
        EXPECT_EQ(CurrentDocParams().OKPendSez, 0);
        EXPECT_EQ(OKPendTratteggio, 1);
        EXPECT_EQ(OKSpigPend, 0);
        EXPECT_EQ(OKTestiPend, 1);
    }
    // Versions 8 and 9 end with different values, 1 and 0, so a change to the reader has to be
    // checked against both. Up to version 7 the 3 from SetUp stays.
    EXPECT_EQ(RetiniPend, v == 8 ? 1 : v == 9 ? 0 : v >= 10 ? 2 : 3);
    if (v >= 10) {
        EXPECT_EQ(ColoreSup[0].red, 1000);
        EXPECT_EQ(ColoreSup[1].blue, 6000);
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 7; ++c) {
                const RGBColor& k = ColoreSupPend[s][c];
                // From version 13 each slope class has its own colour: surface 1, class 3 has red
                // 103 and blue 105. Versions 10 to 12 give all seven classes the colour of their
                // surface, so red is 1000 throughout surface 0.
                if (v >= 13) {
                    EXPECT_EQ(k.red, s * 100 + c);
                    EXPECT_EQ(k.blue, s * 100 + c + 2);
                } else {
                    EXPECT_EQ(k.red, ColoreSup[s].red);
                    EXPECT_EQ(k.blue, ColoreSup[s].blue);
                }
            }
        EXPECT_EQ(CurrentDocParams().OKBezier, 1);
        EXPECT_EQ(CurrentDocParams().OKFisse, 0);
        EXPECT_EQ(BezierPreciso, 1);
        EXPECT_EQ(coeffBezier, 0.75);
        EXPECT_EQ(CurrentDocParams().OKNumTria, 1);
    } else {
        EXPECT_EQ(ColoreSup[0].red, 1);
        EXPECT_EQ(ColoreSupPend[1][6].red, 2);
    }
    EXPECT_EQ(NumIsoPrinc, v >= 9 ? 5 : 42);
    const DocUnit& len = CurrentDocParams().unita[0];
    if (v >= 11) {
        EXPECT_EQ(len.fattore, 1.0);
        EXPECT_EQ(len.tipo, 1);
        EXPECT_EQ(len.decimali, 3);
        EXPECT_EQ(CurrentDocParams().unita[3].tipo, 4);
        EXPECT_EQ(CurrentDocParams().fattoreFoglio, 2.54);
    } else {
        EXPECT_EQ(len.fattore, 0.3048);
    }
}

TEST_P(DocumentFixturesTest, Records3D) {
    const int v = GetParam();
    // The 3D records begin with version 12. Older documents must leave the 9 set in SetUp, and
    // there is nothing further to compare.
    if (v < 12) {
        EXPECT_EQ(Val(Illuminazione.illuminationModel), 9);
        return;
    }
    EXPECT_EQ(Val(Illuminazione.illuminationModel), 2);
    EXPECT_EQ(Val(Illuminazione.ambientBrightness), 0.3);
    EXPECT_EQ(Val(Illuminazione.directionalColor.blue), 6);
    EXPECT_EQ(Val(Illuminazione.direction.z), 3.0f);
    EXPECT_EQ(Val(Illuminazione.castsShadows), 0);
    EXPECT_EQ(Val(Vista3D.backgroundColor.green), 8);
    EXPECT_EQ(Val(Vista3D.fillStyle), 1);
    EXPECT_EQ(Val(Vista3D.interpolationStyle), 2);
    EXPECT_EQ(Val(Vista3D.backfacingStyle), 0);
    // Version 12 has a view record without this field, so the value held before the document was
    // opened remains.
    EXPECT_EQ(Val(Vista3D.geometryMode), v >= 13 ? 1 : 9);
    // Pads as held; the short view record of version 12 leaves its pad as it was.
    EXPECT_EQ(Val(Illuminazione.pad1), 0x31);
    EXPECT_EQ(Val(Illuminazione.pad2), 0x32);
    EXPECT_EQ(Val(Illuminazione.pad3), 0x33);
    EXPECT_EQ(Val(Vista3D.pad), v >= 13 ? 0x34 : 9);
    EXPECT_EQ(Val(CameraKelvo.pad), 0x35);
    EXPECT_EQ(Val(CameraKelvo.cameraType), kCameraOrth);
    EXPECT_EQ(Val(CameraKelvo.orthoWidth), 250.0);
    EXPECT_EQ(Val(CameraKelvo.cameraLocation.y), 20.0f);
    EXPECT_EQ(Val(CameraKelvo.yon), 5000.0);
    EXPECT_EQ(Val(CameraKelvo.spareFlag), 1);
    EXPECT_EQ(Val(CameraKelvo.showCamera), 0);
    EXPECT_EQ(Val(CameraKelvo.upVector.z), 1.0f);
}

TEST_P(DocumentFixturesTest, PointsEdgesAndCounts) {
    const int v = GetParam();
    // What a version does not store must be computed again after opening. Triangles are in the
    // file from version 8 and contour labels from version 9, so each flag is set just for the
    // versions before that.
    EXPECT_EQ(RicalcTria, v <= 7 ? 1 : 0);
    EXPECT_EQ(RicalcTestiIso, v <= 8 ? 1 : 0);
    // The counts are asserted, not just expected, because the loop below follows punto[1] to
    // punto[5].
    ASSERT_EQ(numpunti, 5);
    ASSERT_EQ(numsegm, 4);
    EXPECT_EQ(segmfissi, 2);
    EXPECT_EQ(Segm[1].a, 2);
    EXPECT_EQ(Segm[1].b, 3);
    EXPECT_EQ(Segm[1].sin, 1);
    EXPECT_EQ(Segm[1].des, 4);
    EXPECT_EQ(Segm[3].sin, 0);
    EXPECT_EQ(NumCurve[0], 3);
    // Before version 8 there is one surface, and the second takes over its values: the curve count
    // here, and z[0] for z[1] in the points below.
    EXPECT_EQ(NumCurve[1], v >= 8 ? 2 : 3);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const puntotNew& p = *punto[i];
        double x = 1000.5 + i * 1.25;
        if (OldPath(v) && i == 1) x = 1.0;
        // This is two steps of a double above 1.0. A reader that passed the coordinate through a
        // float would lose the difference and return 1.0, which the exact comparison catches.
        if (OldPath(v) && i == 2) x = 1.0 + std::ldexp(1.0, -51);
        EXPECT_EQ(Val(p.x), x);
        EXPECT_EQ(Val(p.y), 2000.25 - i * 0.5);
        EXPECT_EQ(Val(p.z[0]), 100 + i * 0.125f);
        EXPECT_EQ(Val(p.z[1]), v >= 8 ? 90 - i * 0.25f : p.z[0]);
        EXPECT_EQ(Val(p.nome), v >= 6 ? ("P" + std::to_string(i)).c_str() : "");
        // Label positions are stored from version 8. In older documents each point gets the
        // program's default position for that surface.
        EXPECT_EQ(Val(p.pos[0]), v >= 8 ? i : PosDefT[0]);
        EXPECT_EQ(Val(p.pos[1]), v >= 8 ? -i : PosDefT[1]);
        if (v >= 14) {
            EXPECT_EQ(Val(p.selected), i % 2);
            EXPECT_EQ(Val(p.pad), 0x5A);
            EXPECT_EQ(Val(p.colore), i + 1);
            EXPECT_EQ(Val(p.marker), i % 7 + 1);
            EXPECT_EQ(Val(p.riserva1), 100 + i);
            EXPECT_EQ(Val(p.riserva2), -100 - i);
        } else {
            // Before version 14 these fields are not in the file, and the reader has to fill them:
            // not selected, colour 1, marker 4 and zero in the reserved fields.
            EXPECT_EQ(Val(p.selected), 0);
            EXPECT_EQ(Val(p.colore), 1);
            EXPECT_EQ(Val(p.marker), 4);
            EXPECT_EQ(Val(p.riserva1), 0);
            EXPECT_EQ(Val(p.riserva2), 0);
        }
    }
}

TEST_P(DocumentFixturesTest, Sections) {
    const int v = GetParam();
    if (OldPath(v)) {
        // Vertices count from 1 within a section, while the sections themselves count from 0.
        ASSERT_EQ(NumVerticiSez(Puntosez[0]), 2);
        EXPECT_EQ(Puntosez[0][1].x, 1010.0);
        EXPECT_EQ(Puntosez[0][1].y, 2020.0);
        EXPECT_EQ(Puntosez[0][2].x, 1030.0);
        EXPECT_EQ(Puntosez[0][2].y, 2040.0);
    } else {
        ASSERT_EQ(NumVerticiSez(Puntosez[0]), 3);
        EXPECT_EQ(Puntosez[0][3].x, 1003.0);
        EXPECT_EQ(Puntosez[0][3].y, 2003.0);
    }
    EXPECT_EQ(NumVerticiSez(Puntosez[7]), v >= 10 ? 2 : 0);
    if (v >= 10) {
        EXPECT_EQ(Puntosez[7][2].y, 2009.0);
    }
    EXPECT_EQ(NumVerticiSez(Puntosez[14]), v >= 14 ? 1 : 0);
    // The remaining sections of the twenty must be empty. Sections 0, 7 and 14 are left out of the
    // list because they are checked above.
    for (int s : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19})
        EXPECT_EQ(NumVerticiSez(Puntosez[s]), 0) << s;
}

TEST_P(DocumentFixturesTest, TrianglesElementsLabels) {
    const int v = GetParam();
    if (v < 8) {
        EXPECT_EQ(NumTriangoli, 0);
    } else {
        ASSERT_EQ(NumTriangoli, 2);
        const TriangoloT& t = Triangolo[1];
        EXPECT_EQ(Val(t.v[0]), 2);
        EXPECT_EQ(Val(t.v[2]), 4);
        EXPECT_EQ(Val(t.xc), 1002.0);
        EXPECT_EQ(Val(t.yc), 2002.0);
        EXPECT_EQ(Val(t.lavoro), 1.5);
        EXPECT_EQ(Val(t.facing[0]), 1);
        EXPECT_EQ(Val(t.facing[1]), 0);
        EXPECT_EQ(Val(t.classe[0]), 78);
        EXPECT_EQ(Val(t.classe[1]), 6);
        EXPECT_EQ(Val(t.classe[2]), 5);
        EXPECT_EQ(Val(t.pend[0]), 0.5f);
        EXPECT_EQ(Val(t.pend[1]), 0.25f);
    }
    if (v < 9) {
        EXPECT_EQ(IndElemGraf, 0);
        EXPECT_EQ(ScrittaIso[0][0].testo, "");
        return;
    }
    ASSERT_EQ(IndElemGraf, 3);
    const ElemGrafT& text = *ArrElemGraf[0];
    EXPECT_EQ(Val(text.tipo), kElemTesto);
    EXPECT_EQ(Val(text.riserva1), 0x11);
    EXPECT_EQ(Val(text.riserva2), 0x2233);
    EXPECT_EQ(Val(text.riserva4), 0x4455);
    EXPECT_EQ(Val(text.riserva13), 0x66);
    EXPECT_EQ(Val(text.testo.larghezza), 120);
    EXPECT_EQ(Val(text.testo.x), 3.5);
    EXPECT_EQ(Val(text.testo.y), -4.25);
    // The text is stored with its length in byte 0 and its characters from byte 1, so the string
    // is built from the nine characters after the length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.testo.testo + 1), text.testo.testo[0]), "Quota 100");
    EXPECT_EQ(Val(text.testo.stile), 1);
    EXPECT_EQ(Val(text.testo.font), 4);
    EXPECT_EQ(Val(text.testo.colore), v >= 14 ? 5 : 1);
    EXPECT_EQ(Val(text.testo.riserva84), -9);
    EXPECT_EQ(Val(text.testo.riserva86[19]), 19);
    const ElemGrafT& pict = *ArrElemGraf[1];
    EXPECT_EQ(Val(pict.tipo), kElemPict);
    EXPECT_EQ(Val(pict.pict.x), 1010.0);
    EXPECT_EQ(Val(pict.pict.larghezza), 30.0);
    EXPECT_EQ(Val(pict.pict.altezza), 15.0);
    ASSERT_NE(PictureBytes(pict.pict.pict), nullptr);
    EXPECT_EQ(PictureBytes(pict.pict.pict)->size(), 10u);
    EXPECT_EQ(PictureBytes(pict.pict.pict)->front(), 10);
    // An element that is neither text nor picture must keep its body byte for byte: here the
    // values run from 100 at index 0 to 191 at index 91.
    const ElemGrafT& other = *ArrElemGraf[2];
    EXPECT_EQ(Val(other.tipo), 7);
    EXPECT_EQ(Val(other.corpo[0]), 100);
    EXPECT_EQ(Val(other.corpo[91]), 191);
    EXPECT_EQ(ScrittaIso[0][0].testo, "100");
    // An empty label must not end the list or move the later ones up: "120" stays at index 2.
    EXPECT_EQ(ScrittaIso[0][1].testo, "");
    EXPECT_EQ(ScrittaIso[0][2].testo, "120");
    EXPECT_EQ(ScrittaIso[0][2].dx, 3.0f);
    EXPECT_EQ(ScrittaIso[1][1].dy, -0.5f);
}

TEST_P(DocumentFixturesTest, ModelsTextureAndSmoothing) {
    const int v = GetParam();
    EXPECT_EQ(arrotondaSup, v >= 14 ? 1 : 0);
    if (v < 13) {
        EXPECT_EQ(NumAddModel, 0);
        EXPECT_EQ(AddModelsLoaded, 1);
        EXPECT_EQ(OKTexture, 0);
        return;
    }
    ASSERT_EQ(NumAddModel, 1);
    // The flag is 0 when the document names a model and 1 when there are none, as the older
    // versions above show.
    EXPECT_EQ(AddModelsLoaded, 0);
    EXPECT_EQ(AddModel[0].bounds.min.z, -3.0f);
    EXPECT_EQ(AddModel[0].bounds.isEmpty, 1u);  // little-endian in the file
    EXPECT_EQ(AddModel[0].translation.z, 7.0f);
    EXPECT_EQ(AddModel[0].scale.z, 2.0f);
    EXPECT_EQ(std::string(AddModel[0].alias.begin(), AddModel[0].alias.end()), "models/a");
    EXPECT_EQ(OKTexture, 1);
    EXPECT_EQ(textureScale, 0.1f);
    EXPECT_EQ(offsetX, 5.0f);
    EXPECT_EQ(offsetY, 6.0f);
    ASSERT_EQ(thePicture.size(), 12u);
    EXPECT_EQ(thePicture.back(), 211);
}

// The upper bound of Range is excluded, so this covers versions 1 to 14. A new version needs its
// fixture and a higher bound here.
INSTANTIATE_TEST_SUITE_P(Versions, DocumentFixturesTest, ::testing::Range(1, 15),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// A version 14 document made outside the program is written back byte for
// byte, the picture handle (meaningless in a file) aside.
TEST(DocumentFixtureRoundTrip, Version14IsWrittenBackAsItWasRead) {
    FreshProgram();
    const auto original = ReadBytes(FixturePath(14));
    ASSERT_TRUE(ReadDocumentFile(FixturePath(14)));
    TempFolder folder;
    ASSERT_TRUE(WriteDocumentFile(folder.File("again.kec")));
    auto expected = original;
    // The sum follows the fixture's contents: 815 bytes up to the end of the parameter block, then
    // 4 segments, 5 points, 6 section vertices and 2 triangles with their counts, and the first
    // element's 106 bytes. The handle lies 50 bytes into the picture element, at offset 1567. If
    // the fixture gains a record, this sum must change too.
    const size_t handle = 2 + 813 + 16 + 4 * 16 + 5 * 54 + 40 + 6 * 16 + 4 + 2 * 52 + 2 + 106 + 50;
    for (size_t i = handle; i < handle + 4; ++i) expected[i] = 0;
    EXPECT_EQ(ReadBytes(folder.File("again.kec")), expected);
}

}  // namespace

namespace {

// Every version's gates end at the end of the file: a fixture cut anywhere is
// refused with the end-of-document alert and leaves nothing, except a version
// 14 document missing only its last byte. Within the parameter block every
// 8th byte; after it every byte, for one version of each body layout.
TEST(DocumentFixtureCut, EveryVersionCutAnywhere) {
    // Indexed by version, so entry 0 is unused. Each entry is the offset just past that version's
    // parameter block.
    const int blockEnd[15] = {0, 407, 407, 415, 427, 333, 333, 349, 499, 501, 525, 581, 727, 815, 815};
    // One reset serves the whole loop, because a refused document must leave the survey empty and
    // the single cut that opens comes last.
    FreshProgram();
    TempFolder folder;
    const std::string cut = folder.File("cut.kec");
    for (int v = 1; v <= 14; ++v) {
        const auto whole = ReadBytes(FixturePath(v));
        const bool body = v == 4 || v == 5 || v == 7 || v == 8 || v == 9 || v >= 12;
        for (size_t n = 0; n < whole.size(); ++n) {
            // The last byte of the block is tried even off the step of 8. With a block end of 415
            // the lengths are 0, 8 and so on up to 408, then 414.
            if (n < size_t(blockEnd[v]) - 1 && n % 8 != 0) continue;
            // Versions whose body layout is covered by another one stop here, since every longer
            // cut would fall in the body.
            if (n >= size_t(blockEnd[v]) && !body) break;
            SCOPED_TRACE(testing::Message() << "version " << v << " cut at " << n);
            WriteBytes(cut, std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(n)));
            // Needed before each open, because the check below expects exactly one alert from this
            // cut.
            platform::headless::Alerts().Reset();
            theitem = kArchiviaOpenMyFSS;
            myFSS = cut;
            const bool opened = archivia();
            // The last byte holds arrotondaSup. When it is missing the document still opens and
            // the setting reads as 0, where the whole file gives 1.
            if (v == 14 && n == whole.size() - 1) {
                ASSERT_TRUE(opened);
                ASSERT_EQ(numpunti, 5);
                ASSERT_EQ(arrotondaSup, 0);
                continue;
            }
            ASSERT_FALSE(opened);
            ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileError});
            ASSERT_TRUE(SurveyIsEmpty());
        }
    }
}

}  // namespace
