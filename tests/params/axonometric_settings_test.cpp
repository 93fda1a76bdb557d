/*
 * Drives the axonometric settings dialog with scripted input and checks the view globals it leaves
 * behind. SetUp places two points and a known view; the tests queue typing and clicks, and
 * paramAssonom then consumes them, so input has to be queued before the call. The proposed angle
 * comes from the bearing from xyz1 to xyz2, and the proposed centre is xyz1. In the arrays of
 * sheet data, index 0 is the plan and index 2 the axonometric view.
 */
#include "params/axonometric_dialog_items.h"
#include "params/axonometric_settings.h"

#include "params/drawing_settings.h"
#include "params/params_resources.h"
#include "settings_fixture.h"
#include "terrain/view_services.h"
#include "terrain/view_state.h"

namespace {

class AxonometricTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        xyz1.x = 100;
        xyz1.y = 200;
        xyz2.x = 100;
        xyz2.y = 300;  // due east of the centre while x is north
        // Differs from the angles the dialog sets, so a view left alone can be told from one that
        // was turned.
        RotAng = 0.25;
        DatoRotAng = 0;
        CentroXRot = CentroYRot = 0;
        scaladis[2] = 1000;
        NumTriangoli = 0;
    }
};

TEST_F(AxonometricTest, OkUnchangedTurnsTheViewToTheBearingPlusAHalfTurn) {
    Script().Click(kItemOk);
    EXPECT_TRUE(paramAssonom());
    const auto& d = LastDialog();
    EXPECT_EQ(d.Text(kAxonometricAngle), "300.0000");  // grads: east (100) plus 200
    EXPECT_EQ(d.Text(kAxonometricCentreX), "100.00");
    EXPECT_EQ(d.Text(kAxonometricCentreY), "200.00");
    EXPECT_EQ(d.Text(kAxonometricScale), "1000.00");
    EXPECT_DOUBLE_EQ(RotAng, 1.5 * Pig);
    EXPECT_EQ(CentroXRot, 100);
    EXPECT_EQ(CentroYRot, 200);
    // The cosine of 1.5 * Pig is not exactly zero in floating point, so the two diagonal terms get
    // a tolerance.
    EXPECT_NEAR(Rotxx, 0, 1e-15);
    EXPECT_DOUBLE_EQ(Rotxy, 1);
    EXPECT_DOUBLE_EQ(Rotyx, -1);
    EXPECT_NEAR(Rotyy, 0, 1e-15);
    EXPECT_EQ(ShellRecorder().invalidated, std::vector<int16_t>{});  // window 3 closed
}

TEST_F(AxonometricTest, AProposalBeyondOneTurnIsBroughtWithinIt) {
    xyz2.x = 100;
    xyz2.y = 100;  // west: 300 grads, plus 200 would be 500
    Script().Click(kItemOk);
    paramAssonom();
    EXPECT_EQ(LastDialog().Text(kAxonometricAngle), "100.0000");
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_DOUBLE_EQ(RotAng, Pig / 2);
}

TEST_F(AxonometricTest, CancelLeavesTheViewAsItWas) {
    // Zero marks the window as open. With it closed, the empty invalidated list below would prove
    // nothing about Cancel.
    nowindow[kAxonWindow] = 0;
    Script().Type(kAxonometricAngle, "50");
    Script().Type(kAxonometricScale, "20");
    Script().Click(kItemCancel);
    EXPECT_FALSE(paramAssonom());
    nowindow[kAxonWindow] = 1;
    EXPECT_EQ(RotAng, 0.25);
    EXPECT_EQ(CentroXRot, 0);
    EXPECT_EQ(CentroYRot, 0);
    EXPECT_EQ(scaladis[2], 1000);
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
}

TEST_F(AxonometricTest, ScaleRange) {
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"0.05", false}, {"0", false}, {"-2", false}, {"0.1", true}, {"1000000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears earlier alerts so that the count below belongs to this case alone.
        platform::headless::Alerts().Reset();
        Script().Type(kAxonometricScale, c.text);
        Script().Click(kItemOk);
        if (!c.accepted) {
            // A refused scale leaves the dialog open after one alert, so the script needs a second
            // value and a second OK to get out.
            Script().Type(kAxonometricScale, "500");
            Script().Click(kItemOk);
        }
        paramAssonom();
        EXPECT_EQ(AlertIds().size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(scaladis[2], c.accepted ? std::atof(c.text) : 500);
        EXPECT_DOUBLE_EQ(scalavid[2], Puntiml / scaladis[2]);
    }
}

TEST_F(AxonometricTest, AfterOkTheSheetIsThePlansAndTheOriginsFollowIt) {
    largfoglio[0] = 42;
    altfoglio[0] = 59.4;
    xfoglio[0] = 1000;
    yfoglio[0] = 2000;
    largpunti[0] = 1191;
    altpunti[0] = 1684;
    largfoglio[2] = 10;  // an older axonometric sheet, different
    altfoglio[2] = 10;
    xfoglio[2] = -5;
    yfoglio[2] = -5;
    largpunti[2] = altpunti[2] = 1;
    scaladis[2] = 500;
    Script().Type(kAxonometricScale, "500");
    Script().Click(kItemOk);
    paramAssonom();
    EXPECT_EQ(largfoglio[2], 42);
    EXPECT_EQ(altfoglio[2], 59.4);
    EXPECT_EQ(xfoglio[2], 1000);
    EXPECT_EQ(yfoglio[2], 2000);
    EXPECT_EQ(largpunti[2], 1191);
    EXPECT_EQ(altpunti[2], 1684);
    const double s = Puntiml / 500;
    EXPECT_DOUBLE_EQ(Deltax, 100 - 1000.0);
    EXPECT_DOUBLE_EQ(Deltay, 200 - 2000.0);
    EXPECT_EQ(origtop[2], 1684 + int64_t(std::trunc(1000 * s + 0.5)));
    EXPECT_EQ(origleft[2], int64_t(std::trunc(2000 * s + 0.5)));
    // The sheet size over 100 times the scale gives the ground length: 59.4 / 100 * 500 = 297, so
    // the far x is 1297.
    EXPECT_DOUBLE_EQ(xfinefoglio[2], 1000 + 59.4 / 100 * 500);
    EXPECT_DOUBLE_EQ(yfinefoglio[2], 2000 + 42.0 / 100 * 500);
    EXPECT_EQ(larggriglia[2], 1191);
    EXPECT_EQ(altgriglia[2], 1684);

    orientcorrente = 1;  // the world axes swap sides
    // This run proposes the scale of 500 kept by the first, so s still applies; x now takes the
    // sheet width, 1000 + 210 = 1210.
    Script().Click(kItemOk);
    paramAssonom();
    EXPECT_EQ(origtop[2], 1684 + int64_t(std::trunc(2000 * s + 0.5)));
    EXPECT_DOUBLE_EQ(xfinefoglio[2], 1000 + 42.0 / 100 * 500);
}

TEST_F(AxonometricTest, TypedAngleIsTheRotationItselfAndTheCentreIsInTheLengthUnit) {
    UnitaMCorrente.lunghezza = {FattoreLunghezza(6), 6, 2};
    gradcorrente = 1;  // decimal degrees
    nowindow[kAxonWindow] = 0;
    Script().Type(kAxonometricAngle, "30");
    Script().Type(kAxonometricCentreX, "10");
    Script().Click(kItemOk);
    paramAssonom();
    nowindow[kAxonWindow] = 1;
    EXPECT_DOUBLE_EQ(RotAng, Pig / 6);
    // The typed 10 is multiplied by the unit's factor, 0.304806096, on the way in.
    EXPECT_DOUBLE_EQ(CentroXRot, 3.04806096);
    EXPECT_EQ(ShellRecorder().invalidated, std::vector<int16_t>{kAxonWindow});
}

}  // namespace
