/*
 * A fake renderer stands in for RuotaPict so that ModificaRuotaImmagine can be tested without
 * drawing, and ScalaImmagine is tested beside it. The selected picture's size in metres is turned
 * into centimetres on the sheet, passed to the renderer in the global pictRot, and the result
 * comes back through the same global as a new handle and size. The tests then check the element
 * table, the life of the picture handles, the undo levels and the beeps. The renderer and the
 * elements must be in place before a dialog is run.
 */
#include "params/picture_dialogs.h"

#include "settings_fixture.h"
#include "terrain/graphic_elements.h"
#include "terrain/undo.h"
#include "terrain/view_state.h"

namespace {

// What the fake renderer was called with.
struct RotationCall {
    uint32_t source;
    double width, height, angle;
    int16_t resolution, depth, method;
};
// Globals, because RuotaPict is a plain function pointer and the fake has no access to the
// fixture. SetUp clears both.
std::vector<RotationCall> gCalls;
bool gRotationFails = false;

// Turns by a quarter: the result's size is the source's, swapped.
void FakeRuotaPict() {
    gCalls.push_back({pictRot.source, pictRot.width, pictRot.height, pictRot.angle,
                      pictRot.resolution, pictRot.depthCode, pictRot.modeCode});
    // Returning before a result is set is how the fake reports a failure; the call has been
    // recorded by then.
    if (gRotationFails) return;
    pictRot.result = NewPictureHandle({1, 2, 3});
    std::swap(pictRot.width, pictRot.height);
}

class PictureDialogsTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        gCalls.clear();
        gRotationFails = false;
        // Must come before a rotation is run: ModificaRuotaImmagine calls the renderer through
        // this pointer.
        RuotaPict = FakeRuotaPict;
        // The two scales differ by a factor of ten, so using the wrong one shows up in the sheet
        // size.
        scaladis[0] = 2000;  // the plan at 1:2000
        scaladis[1] = 200;   // the section sheet at 1:200
        PlaceElements();
    }
    void PlaceElements() {
        // A text, then a 100 x 80 m picture with its corner at 10, 20.
        IndElemGraf = 2;
        ArrElemGraf[0]->tipo = kElemTesto;
        ElemGrafT& p = *ArrElemGraf[1];
        p.tipo = kElemPict;
        p.pict.x = 10, p.pict.y = 20;
        p.pict.larghezza = 100, p.pict.altezza = 80;
        p.pict.pict = source = NewPictureHandle({9});
        // Selection indexes count from 1 while ArrElemGraf counts from 0: index 2 is
        // ArrElemGraf[1], the picture. Picture(n) makes the same shift.
        puntoSel = {.selected = 1, .several = 0, .kind = 3, .index = 2};
    }
    uint32_t source = 0;
    static ElemPictT& Picture(int n) { return ArrElemGraf[n - 1]->pict; }
    static std::vector<int16_t> Beeps() { return platform::headless::System().beeps; }
};

TEST_F(PictureDialogsTest, ReplaceKeepsTheCountAndUsesThePlanScale) {
    Script().Type(4, "100");
    // Item 20 is the replace choice; without this click the turned picture is added as a new
    // element.
    Script().Click(20);
    Script().Click(1);
    ModificaRuotaImmagine();
    ASSERT_EQ(gCalls.size(), 1u);
    // 100 m at 1:2000 is 5 cm on the sheet (not 50 cm at the section's 1:200).
    EXPECT_DOUBLE_EQ(gCalls[0].width, 5.0);
    EXPECT_DOUBLE_EQ(gCalls[0].height, 4.0);
    EXPECT_EQ(gCalls[0].source, source);
    EXPECT_NEAR(gCalls[0].angle, M_PI / 2, 1e-12);  // 100 grads
    EXPECT_EQ(IndElemGraf, 2);
    EXPECT_NE(Picture(2).pict, source);
    // Replacing releases the old picture, so its handle no longer yields bytes.
    EXPECT_EQ(PictureBytes(source), nullptr);
    // The fake swaps 5 by 4 cm into 4 by 5 cm, and at 1:2000 that is 80 by 100 m on the plan.
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 80);
    EXPECT_DOUBLE_EQ(Picture(2).altezza, 100);
    EXPECT_TRUE(Beeps().empty());
}

TEST_F(PictureDialogsTest, WithoutReplaceTheCopyIsAddedAtTheSameCorner) {
    Script().Click(1);
    ModificaRuotaImmagine();
    // Element 3 is read below, so the test must stop if it was not added.
    ASSERT_EQ(IndElemGraf, 3);
    EXPECT_EQ(Picture(2).pict, source);
    EXPECT_EQ(ArrElemGraf[2]->tipo, kElemPict);
    EXPECT_DOUBLE_EQ(Picture(3).x, 10);
    EXPECT_DOUBLE_EQ(Picture(3).y, 20);
    EXPECT_DOUBLE_EQ(Picture(3).larghezza, 80);
    EXPECT_DOUBLE_EQ(Picture(3).altezza, 100);
    EXPECT_NE(PictureBytes(Picture(3).pict), nullptr);
}

TEST_F(PictureDialogsTest, AFullTableAddsNothingAndKeepsNoPicture) {
    // Room for two elements, which PlaceElements then fills completely, so a third cannot be
    // added.
    AllocateGraphicElements(2);
    PlaceElements();
    Script().Click(1);
    ModificaRuotaImmagine();
    // The renderer has already run when the full table is noticed, so there is a result that has
    // to be released. Its handle is the one following source.
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(IndElemGraf, 2);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{30});
    // The result was released: the next handle taken is the only one alive.
    EXPECT_EQ(PictureBytes(source + 1), nullptr);
}

TEST_F(PictureDialogsTest, NoResultChangesNothing) {
    gRotationFails = true;
    // Replace is chosen on purpose: the old picture must not be given up before a new one exists.
    Script().Click(20);
    Script().Click(1);
    ModificaRuotaImmagine();
    EXPECT_EQ(IndElemGraf, 2);
    EXPECT_EQ(Picture(2).pict, source);
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 100);
}

TEST_F(PictureDialogsTest, TheDialogShowsThePreviousRotation) {
    Script().Type(4, "50");
    Script().Type(5, "150");
    // Answers the pop-up that the click on item 10 opens; the 4 arrives at the renderer as the
    // depth.
    Script().popUpAnswers.push_back(4);
    Script().Click(10);
    Script().Click(13);
    Script().Click(1);
    ModificaRuotaImmagine();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].resolution, 150);
    EXPECT_EQ(gCalls[0].depth, 4);
    EXPECT_EQ(gCalls[0].method, 3);
    // The second run is cancelled. It shows that angle, resolution and method are kept between
    // dialogs, and that Cancel does not reach the renderer.
    Script().Click(2);
    ModificaRuotaImmagine();
    EXPECT_EQ(LastDialog().Text(4), "50.0000");
    EXPECT_EQ(LastDialog().Text(5), "150");
    EXPECT_EQ(LastDialog().Value(13), 1);
    EXPECT_EQ(LastDialog().Value(11), 0);
    EXPECT_EQ(Beeps(), std::vector<int16_t>{100}) << "a cancelled rotation beeps";
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(PictureDialogsTest, ALowResolutionIsRefused) {
    Script().Type(5, "5");
    // The first OK is refused and the dialog stays open, so the script can correct 5 to 72 and
    // confirm again.
    Script().Click(1);
    Script().Type(5, "72");
    Script().Click(1);
    ModificaRuotaImmagine();
    EXPECT_EQ(AlertIds().size(), 1u);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].resolution, 72);
}

TEST_F(PictureDialogsTest, RotationNeedsAPicture) {
    // A text, a point, nothing, a stale element.
    for (SelezioneT sel : {SelezioneT{.selected = 1, .kind = 3, .index = 1}, SelezioneT{.selected = 1, .kind = 0, .index = 1},
                           SelezioneT{.selected = 0, .kind = 3, .index = 2}, SelezioneT{.selected = 1, .kind = 3, .index = 7}}) {
        puntoSel = sel;
        ModificaRuotaImmagine();
    }
    // One beep for each of the four selections, and no dialog. Index 7 is stale because the table
    // holds two elements.
    EXPECT_EQ(Beeps(), (std::vector<int16_t>{100, 100, 100, 100}));
    EXPECT_TRUE(Script().shown.empty());
}

TEST_F(PictureDialogsTest, ScaleShowsTheSheetSizeAndMultiplies) {
    Script().Type(4, "2");
    Script().Type(6, "0.5");
    Script().Click(1);
    ScalaImmagine();
    // This text gives the size before scaling: 100 m and 80 m at 1:2000 are 5 and 4 cm.
    EXPECT_EQ(LastDialog().Text(3), "The picture is 5.00 cm wide and 4.00 cm high on the plan.");
    // Item 4 is the factor for the width and item 6 the one for the height: 100 * 2 = 200 and 80 *
    // 0.5 = 40.
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 200);
    EXPECT_DOUBLE_EQ(Picture(2).altezza, 40);
    EXPECT_DOUBLE_EQ(scalaImmagineX, 2);
    EXPECT_DOUBLE_EQ(scalaImmagineY, 0.5);
    // Cancelled, so the dialog shows the remembered factors but does not apply them a second time.
    Script().Click(2);
    ScalaImmagine();
    EXPECT_EQ(LastDialog().Text(4), "2.000");
    EXPECT_EQ(LastDialog().Text(6), "0.500");
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 200);
}

TEST_F(PictureDialogsTest, UndoGivesBackTheTurnedAndTheScaledPicture) {
    Script().Type(4, "100");
    Script().Click(20);
    Script().Click(1);
    ModificaRuotaImmagine();
    ASSERT_DOUBLE_EQ(Picture(2).larghezza, 80);
    Script().Type(4, "2");
    Script().Type(6, "2");
    Script().Click(1);
    ScalaImmagine();
    ASSERT_DOUBLE_EQ(Picture(2).larghezza, 160);
    // Undo the scaling, then the turn: the original picture's bytes and size.
    ASSERT_TRUE(GetUndo());
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 80);
    ASSERT_TRUE(GetUndo());
    EXPECT_EQ(IndElemGraf, 2);
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 100);
    EXPECT_DOUBLE_EQ(Picture(2).altezza, 80);
    // The bytes are compared, not the handle. Replacing released the original picture, so undo
    // must be able to bring back its contents.
    ASSERT_NE(PictureBytes(Picture(2).pict), nullptr);
    EXPECT_EQ(*PictureBytes(Picture(2).pict), std::vector<unsigned char>{9});
    EXPECT_EQ(ArrElemGraf[0]->tipo, kElemTesto);
    // Redo turns it again.
    ASSERT_TRUE(GetRedo());
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 80);
    EXPECT_EQ(*PictureBytes(Picture(2).pict), (std::vector<unsigned char>{1, 2, 3}));
}

TEST_F(PictureDialogsTest, ZeroNegativeAndHugeFactorsAreRefused) {
    for (const char* bad : {"0", "-2", "3000000"}) {
        SCOPED_TRACE(bad);
        // The alert count below is per pass, so alerts from the previous factor must go.
        platform::headless::Alerts().Reset();
        Script().Type(4, bad);
        Script().Click(1);
        Script().Click(2);  // ignored: Cancel is dimmed after a failure
        Script().Type(4, "1.5");
        Script().Click(1);
        ScalaImmagine();
        EXPECT_EQ(AlertIds().size(), 1u);
        EXPECT_FALSE(LastDialog().Logged("ignored click 2").empty());
        // An empty script shows that the dialog went on to the corrected value and took every
        // queued step.
        EXPECT_TRUE(Script().script.empty());
    }
    // The three passes work on the same picture, each multiplying by its accepted 1.5: 100 becomes
    // 150, 225 and then 337.5. The height factor is never typed and stays 1.
    EXPECT_DOUBLE_EQ(Picture(2).larghezza, 100 * 1.5 * 1.5 * 1.5);
    EXPECT_DOUBLE_EQ(Picture(2).altezza, 80);
}

TEST_F(PictureDialogsTest, ScaleDoesNothingWithoutAPicture) {
    puntoSel = {.selected = 1, .several = 0, .kind = 0, .index = 1};
    ScalaImmagine();
    EXPECT_TRUE(Script().shown.empty());
    // Unlike the rotation, which beeps here, scaling returns silently.
    EXPECT_TRUE(Beeps().empty());
}

}  // namespace
