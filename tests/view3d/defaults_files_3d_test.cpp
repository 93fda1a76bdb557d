/*
 * Checks how the lighting, view and camera records of the 3D window travel to their parameter
 * files and back. The fixture fills the global records with defaults; a test then changes fields,
 * writes files through the Scrivi functions or byte by byte, reads them with the Leggi functions,
 * and compares records or raw bytes. Covered are the stored layout, a full round trip, files that
 * are short, absent or hold a number out of range, and the loading at start-up.
 */
#include "view3d/defaults_files_3d.h"

#include "tests/params/settings_fixture.h"

namespace {

// A packed record's field by value (a reference to it may be misaligned).
template <typename T>
T Copy(T v) {
    return v;
}

using Bytes = std::vector<unsigned char>;

class Defaults3DTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        InizializzaIlluminazione();
        InizializzaVista3D();
        InizializzaCamera();
        // The pad bytes go through the byte comparisons below like the real fields, so they need a
        // known value.
        Illuminazione.pad1 = Illuminazione.pad2 = Illuminazione.pad3 = 0;
        Vista3D.pad = 0;
        CameraKelvo.pad = 0;
    }
};

const Bytes kIllumDefault = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x9A, 0x99, 0x99, 0x99, 0x99,
                             0x99, 0xD9, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x3F, 0xD9,
                             0x99, 0x99, 0x99, 0x99, 0x99, 0x9A, 0xBF, 0x80, 0x00, 0x00, 0xBF, 0x80, 0x00,
                             0x00, 0xBF, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00};
const Bytes kViewDefault = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

TEST_F(Defaults3DTest, StoredDefaultsHaveTheirMixedByteOrders) {
    ScriviIllumPar();
    ScriviVew3DPar();
    ScriviCameraPar();
    EXPECT_EQ(ReadFile("IllumPar"), kIllumDefault);
    EXPECT_EQ(ReadFile("Vew3DPar"), kViewDefault);
    const Bytes camera = ReadFile("CameraPar");
    // Stops the test here, since the slices below would run past the end of a shorter vector.
    ASSERT_EQ(camera.size(), 76u);
    EXPECT_EQ(Bytes(camera.begin(), camera.begin() + 4), (Bytes{0x61, 0x6E, 0x61, 0x76}));
    // orthoWidth 1000 big-endian at offset 12.
    EXPECT_EQ(Bytes(camera.begin() + 12, camera.begin() + 20), (Bytes{0x40, 0x8F, 0x40, 0, 0, 0, 0, 0}));
}

TEST_F(Defaults3DTest, FilesReadBackIntoTheRecords) {
    Illuminazione.illuminationModel = 2;
    Illuminazione.ambientBrightness = 0.25;
    Illuminazione.direction = {1, -2, 3};
    Vista3D.geometryMode = 1;
    Vista3D.backgroundColor = {1, 2, 3};
    CameraKelvo.cameraType = kCameraOrth;
    CameraKelvo.cameraLocation = {5123400.5f, 612300.5f, 250};
    const IlluminazioneT l = Illuminazione;
    const Vista3DT v = Vista3D;
    const Camera3DT c = CameraKelvo;
    ScriviIllumPar();
    ScriviVew3DPar();
    ScriviCameraPar();
    // Back to defaults before reading, so that the comparisons succeed only with values that came
    // from the files.
    InizializzaIlluminazione();
    InizializzaVista3D();
    InizializzaCamera();
    LeggiIllumPar();
    LeggiVew3DPar();
    LeggiCameraPar();
    EXPECT_EQ(std::memcmp(&Illuminazione, &l, sizeof l), 0);
    EXPECT_EQ(std::memcmp(&Vista3D, &v, sizeof v), 0);
    EXPECT_EQ(std::memcmp(&CameraKelvo, &c, sizeof c), 0);
}

TEST_F(Defaults3DTest, ShortOrMissingFilesGiveTheBuiltInDefaults) {
    WriteFile("vew3dpar", Bytes(kViewDefault.begin(), kViewDefault.begin() + 20));  // 20 bytes, any case
    // Differs from the default, so a read that left the record alone would fail the comparison.
    Vista3D.fillStyle = 2;
    LeggiVew3DPar();
    // d takes what the read left, and Vista3D gets the zeros, pad included, before the defaults
    // are filled in again.
    Vista3DT d{};
    std::swap(d, Vista3D);
    InizializzaVista3D();
    EXPECT_EQ(std::memcmp(&d, &Vista3D, sizeof d), 0);
    CameraKelvo.orthoWidth = 5;
    LeggiCameraPar();  // missing
    EXPECT_EQ(Copy(CameraKelvo.orthoWidth), 1000);
    EXPECT_TRUE(AlertIds().empty());
}

// Read little-endian, a big-endian 0.4 is a negative number: outside 0 to 1,
// it takes the default, and the other fields are kept.
TEST_F(Defaults3DTest, AmbientBrightnessIsReadLittleEndianAndCheckedAgainstItsRange) {
    Bytes b = kIllumDefault;
    const Bytes be = {0x3F, 0xD9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A};  // 0.4 big-endian
    std::copy(be.begin(), be.end(), b.begin() + 8);
    WriteFile("IllumPar", b);
    // The expected 0.4 is the default; with 0.7 here first, a read that merely skipped the refused
    // number would show.
    Illuminazione.ambientBrightness = 0.7;
    LeggiIllumPar();
    EXPECT_EQ(Copy(Illuminazione.ambientBrightness), 0.4);
    EXPECT_EQ(Copy(Illuminazione.directionalBrightness), 0.4);
    EXPECT_EQ(Copy(Illuminazione.illuminationModel), 1);
}

TEST_F(Defaults3DTest, StartUpWithNoFilesKeepsTheDefaultsAndWritesNothing) {
    gradcorrente = 1;  // the view angle is 60 in the unit in force
    Settings3DAtStartUp();
    EXPECT_DOUBLE_EQ(Copy(CameraKelvo.fieldOfView), angtorad(60.0));
    EXPECT_EQ(Copy(Illuminazione.illuminationModel), 1);
    EXPECT_EQ(Copy(Vista3D.backfacingStyle), 2);
    // Start-up must not create even the parameter folder.
    EXPECT_FALSE(std::filesystem::exists(platform::ParameterFolder(false)));
}

TEST_F(Defaults3DTest, StartUpResetsTheCamerasUpVector) {
    CameraKelvo.upVector = {1, 0, 0};
    // The sideways vector goes into the file too, so loading alone would bring it back; (0, 0, 1)
    // needs the reset.
    ScriviCameraPar();
    Settings3DAtStartUp();
    EXPECT_EQ(Copy(CameraKelvo.upVector.x), 0);
    EXPECT_EQ(Copy(CameraKelvo.upVector.z), 1);
}

}  // namespace
