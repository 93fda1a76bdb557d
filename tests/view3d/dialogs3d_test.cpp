#include "view3d/dialogs3d.h"

#include "platform/headless/headless_dialogs.h"
#include "platform/pict.h"
#include "tests/params/settings_fixture.h"
#include "view3d/camera_plan.h"
#include "view3d/defaults_files_3d.h"
#include "files/texture.h"
#include "terrain/view3d_services.h"

namespace {

template <typename T>
T Copy(T v) {
    return v;
}

class Dialogs3DTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        gradcorrente = 1;  // decimal degrees
        InizializzaIlluminazione();
        InizializzaVista3D();
        InizializzaCamera();
        arrotondaSup = 0;
        nowindow[k3DWindow] = 1;
        View3DRecorder().Reset();
        ClearTexturePicture();
        textureScale = 0.05f, offsetX = 0, offsetY = 0;
    }
    static std::string Text(int16_t item) { return LastDialog().texts.at(item); }
    static int Stops() { return int(AlertIds().size()); }
};

// 1.5 is refused with its whole text selected and Cancel inactive; 1 then
// applies and closes. A bad character selects that character.
TEST_F(Dialogs3DTest, LightingRefusesABadFieldUntilItIsMended) {
    Script().Type(5, "1.5");
    Script().Click(1);
    Script().Type(5, "1");
    Script().Type(9, "-1x");
    Script().Click(1);
    Script().Type(9, "-2");
    Script().Click(1);
    view3d::paramIlluminazione();
    const auto& d = LastDialog();
    EXPECT_EQ(d.id, kDlogLighting);
    ASSERT_EQ(d.Logged("select").size(), 2u);
    EXPECT_EQ(d.Logged("select")[0], "select 5 0 100");
    EXPECT_EQ(d.Logged("select")[1], "select 9 2 3");
    EXPECT_EQ(Copy(Illuminazione.ambientBrightness), 1.0);
    EXPECT_EQ(Copy(Illuminazione.direction.z), -2.0f);
    EXPECT_EQ(Stops(), 2);
}

TEST_F(Dialogs3DTest, LightingCancelChangesNothingAndTheDirectionMayNotBeZero) {
    const IlluminazioneT before = Illuminazione;
    Script().Type(5, "0.9");
    Script().Click(11);
    Script().Click(2);
    view3d::paramIlluminazione();
    EXPECT_EQ(std::memcmp(&before, &Illuminazione, sizeof before), 0);

    // A zero direction would light nothing (and normalise to NaN): refused.
    for (int16_t item : {7, 8, 9}) Script().Type(item, "0");
    Script().Click(1);
    Script().Type(9, "-1");
    Script().Click(1);
    view3d::paramIlluminazione();
    EXPECT_EQ(LastDialog().hilites.at(2), 255);  // the pass after the refusal: Cancel inactive
    EXPECT_EQ(Copy(Illuminazione.direction.x), 0.0f);
    EXPECT_EQ(Copy(Illuminazione.direction.z), -1.0f);
    EXPECT_EQ(Stops(), 1);
}

// With feet, a typed -1 is stored as -1 foot in metres and shown as -1 again.
TEST_F(Dialogs3DTest, LightingDirectionFollowsTheLengthUnit) {
    UnitaMCorrente.lunghezza.fattore = 0.3048;
    UnitaMCorrente.lunghezza.decimali = 2;
    Script().Type(7, "-1");
    Script().Click(1);
    view3d::paramIlluminazione();
    EXPECT_EQ(Copy(Illuminazione.direction.x), float(-0.3048));
    Script().Click(2);
    view3d::paramIlluminazione();
    EXPECT_EQ(Text(7), "-1.00");
}

// Apply with the window closed changes the record only; a failed apply then
// Cancel does not close (a new pass with Cancel inactive); reload then Cancel
// keeps the reloaded values; store writes the file after a valid apply.
TEST_F(Dialogs3DTest, LightingApplyReloadAndStore) {
    Script().Type(6, "0.7");
    Script().Click(kLightApply);
    Script().Type(6, "7");
    Script().Click(kLightApply);
    Script().Click(2);  // still open: Cancel was clicked after a failure
    Script().Type(6, "0.8");
    Script().Click(3);  // store
    view3d::paramIlluminazione();
    EXPECT_EQ(Copy(Illuminazione.directionalBrightness), 0.8);
    EXPECT_EQ(View3DRecorder().rebuilds, 0);
    EXPECT_EQ(LastDialog().Logged("ignored").size(), 0u);
    EXPECT_EQ(ReadFile("IllumPar").size(), size_t(kLightingBytes));

    Illuminazione.directionalBrightness = 0.2;
    Script().Click(4);  // reload: the stored 0.8 into the live record at once
    Script().Click(2);
    view3d::paramIlluminazione();
    EXPECT_EQ(Copy(Illuminazione.directionalBrightness), 0.8);
}

TEST_F(Dialogs3DTest, ViewDialogTogglesSmoothingWithTheMeshAndKeepsItOutOfTheFile) {
    gHasAppearence = 1;
    Script().Click(24);
    Script().Click(21);
    Script().Click(8);
    Script().Click(3);  // store
    view3d::paramVista3D();
    const auto& d = LastDialog();
    EXPECT_EQ(d.id, kDlogView3D);
    EXPECT_EQ(Copy(Vista3D.geometryMode), 1);
    EXPECT_EQ(Copy(Vista3D.fillStyle), 1);
    EXPECT_EQ(arrotondaSup, 1);
    EXPECT_EQ(d.hilites.at(21), 0);
    // Restart: the mesh again, smoothing off.
    arrotondaSup = 0;
    InizializzaVista3D();
    LeggiVew3DPar();
    EXPECT_EQ(Copy(Vista3D.geometryMode), 1);
    EXPECT_EQ(arrotondaSup, 0);

    Vista3D.geometryMode = 0;
    Script().Click(2);
    view3d::paramVista3D();
    EXPECT_EQ(LastDialog().hilites.at(21), 255);  // inactive for one polygon per triangle
}

// A style outside 0 to 2 turns no button on, and an apply leaves it.
TEST_F(Dialogs3DTest, ViewStyleOutsideItsListIsLeftByAnApply) {
    Vista3D.fillStyle = 7;
    Script().Click(1);
    view3d::paramVista3D();
    for (int16_t item : {7, 8, 9}) EXPECT_NE(LastDialog().values.at(item), 1) << item;
    EXPECT_EQ(Copy(Vista3D.fillStyle), 7);
}

TEST_F(Dialogs3DTest, CameraViewAngleLimitsAndUnits) {
    struct Case {
        uint8_t grad;
        const char* typed;
        bool accepted;
        double radians;
    };
    const double deg = 3.14159265358979323846 / 180;
    for (const Case& c : {Case{1, "180", false, 0}, Case{1, "179", true, 179 * deg}, Case{0, "60", true, 54 * deg}}) {
        SetUp();
        gradcorrente = c.grad == 1 ? 1 : 0;
        Script().Type(13, c.typed);
        Script().Click(1);
        if (!c.accepted) {
            Script().Type(13, "50");
            Script().Click(1);
        }
        view3d::paramCamera();
        if (c.accepted) {
            EXPECT_NEAR(Copy(CameraKelvo.fieldOfView), c.radians, 1e-12) << c.typed;
            EXPECT_EQ(Stops(), 0);
        } else {
            EXPECT_EQ(LastDialog().Logged("select")[0], "select 13 0 100");
            EXPECT_EQ(LastDialog().hilites.at(2), 255);
        }
    }
    // 60 grads shows again as 60.00.
    Script().Click(2);
    view3d::paramCamera();
    EXPECT_EQ(Text(13), "60.00");
}

// Radio 15 with 60.00 still in item 13: an orthographic camera 60 units wide;
// every apply puts the up vector back to (0, 0, 1) and recomputes the marks.
TEST_F(Dialogs3DTest, CameraSwitchReadsTheSameNumberAsTheWidth) {
    CameraKelvo.upVector = {1, 0, 0};
    CameraKelvo.cameraLocation = {0, 0, 0};
    CameraKelvo.pointOfInterest = {100, 0, 0};
    Script().Click(15);
    Script().Click(1);
    view3d::paramCamera();
    EXPECT_EQ(Copy(CameraKelvo.cameraType), kCameraOrth);
    EXPECT_DOUBLE_EQ(Copy(CameraKelvo.orthoWidth), 60.0);
    EXPECT_EQ(Copy(CameraKelvo.upVector.x), 0.0f);
    EXPECT_EQ(Copy(CameraKelvo.upVector.z), 1.0f);
    EXPECT_EQ(LastDialog().texts.at(28), platform::ToUtf8(platform::GetIndString(129, 113)));
    EXPECT_NEAR(YonPos.x, 0.1, 1e-6);  // hither 0.1 along +x
    EXPECT_NEAR(MaxPos.x, 10000, 1e-3);
}

// Near before far and in front of the camera: refused with the field selected.
TEST_F(Dialogs3DTest, CameraNearPlaneMustLieBeforeTheFarOne) {
    struct Case {
        const char* hither;
        const char* yon;
        int16_t selected;
    };
    for (const Case& c : {Case{"0", "100", 11}, Case{"-5", "100", 11}, Case{"50", "40", 12}}) {
        SetUp();
        const Camera3DT before = CameraKelvo;
        Script().Type(11, c.hither);
        Script().Type(12, c.yon);
        Script().Click(1);
        Script().Type(11, "1");
        Script().Type(12, "100");
        Script().Click(kCameraApply);
        Script().Click(2);
        view3d::paramCamera();
        EXPECT_EQ(LastDialog().Logged("select")[0], "select " + std::to_string(c.selected) + " 0 100") << c.hither;
        EXPECT_EQ(Copy(CameraKelvo.hither), 1.0);  // the apply, kept after Cancel
        EXPECT_EQ(Copy(CameraKelvo.yon), 100.0);
        EXPECT_EQ(Copy(CameraKelvo.cameraLocation.x), Copy(before.cameraLocation.x));
    }
}

TEST_F(Dialogs3DTest, CameraRecordBytesAfterAnApplyRoundTripThroughTheFile) {
    Script().Type(5, "5000123.5");
    Script().Type(10, "12.25");
    Script().Click(37);
    Script().Click(3);
    view3d::paramCamera();
    const Camera3DT applied = CameraKelvo;
    EXPECT_EQ(Copy(applied.cameraLocation.x), 5000123.5f);
    EXPECT_EQ(applied.showCamera, 0);
    InizializzaCamera();
    LeggiCameraPar();
    EXPECT_EQ(std::memcmp(&applied, &CameraKelvo, sizeof applied), 0);
}

TEST_F(Dialogs3DTest, TextureDialogAppliesRemovesAndShowsThePreview) {
    // No texture: ^0 says so, the preview is empty.
    Script().Type(4, "0");  // a scale of 0 is accepted
    Script().Click(kTextureApply);
    Script().Click(2);
    view3d::paramTexture();
    EXPECT_EQ(LastDialog().params[0], platform::ToUtf8(platform::GetIndString(129, 125)));
    EXPECT_EQ(textureScale, 0.0f);  // kept after Cancel

    // With feet: 1 shown for one foot, typed 1 stored as one foot.
    UnitaMCorrente.lunghezza.fattore = 0.3048;
    offsetX = 0.3048f;
    platform::Bitmap b(2, 2, 0xFFFF0000u);
    thePicture = platform::WritePixelPict(b, 72, 72);
    OKTexture = 1;
    Script().Type(4, "1e40");  // beyond a float: refused, texture kept
    Script().Click(kTextureRemove);
    Script().Type(4, "0.1");
    Script().Type(6, "1");
    Script().Click(kTextureRemove);
    view3d::paramTexture();
    const auto& d = LastDialog();
    EXPECT_EQ(d.texts.at(5), "1.00");
    EXPECT_EQ(d.params[0], " ");
    ASSERT_FALSE(d.drawings.at(kTexturePreview).empty());
    EXPECT_EQ(d.drawings.at(kTexturePreview).front().color.red, 65535);  // the red picture
    EXPECT_EQ(offsetY, float(0.3048));
    EXPECT_EQ(textureScale, 0.1f);
    EXPECT_EQ(OKTexture, 0);
    EXPECT_TRUE(thePicture.empty());
}

// Edits then Cancel: no record changes, in every dialog.
TEST_F(Dialogs3DTest, CancelChangesNothing) {
    const IlluminazioneT light = Illuminazione;
    const Vista3DT view = Vista3D;
    const Camera3DT camera = CameraKelvo;
    const float scale = textureScale;
    Script().Type(6, "0.9");
    Script().Click(12);
    Script().Click(2);
    view3d::paramIlluminazione();
    Script().Click(9);
    Script().Click(13);
    Script().Click(2);
    view3d::paramVista3D();
    Script().Type(5, "12");
    Script().Click(15);
    Script().Click(2);
    view3d::paramCamera();
    Script().Type(4, "3");
    Script().Click(2);
    view3d::paramTexture();
    EXPECT_EQ(std::memcmp(&light, &Illuminazione, sizeof light), 0);
    EXPECT_EQ(std::memcmp(&view, &Vista3D, sizeof view), 0);
    EXPECT_EQ(std::memcmp(&camera, &CameraKelvo, sizeof camera), 0);
    EXPECT_EQ(textureScale, scale);
    EXPECT_TRUE(ReadFile("IllumPar").empty());
}

// Start-up: the camera file is loaded silently and its up vector reset.
TEST_F(Dialogs3DTest, StartUpLoadsSilently) {
    CameraKelvo.upVector = {1, 0, 0};
    CameraKelvo.hither = 3;
    ScriviCameraPar();
    InizializzaCamera();
    inizio = 1;
    view3d::paramCamera();
    view3d::paramIlluminazione();
    inizio = 0;
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(Copy(CameraKelvo.hither), 3.0);
    EXPECT_EQ(Copy(CameraKelvo.upVector.z), 1.0f);
}

}  // namespace
