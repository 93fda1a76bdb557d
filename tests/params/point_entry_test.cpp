/*
 * Checks the dialogs that enter survey points and section vertices by driving them through the
 * headless dialog layer. A test queues texts and clicks first and then calls IngressoPunti or
 * IngressoSezioni, which plays the queue. The results are read from the global tables and from the
 * log and final texts of the last dialog shown. Points and section vertices are numbered from 1,
 * while the Segm, Triangolo and Puntosez arrays start at 0. Because this state is global, SetUp
 * resets it before a test adds its own data.
 */
#include "foundation/foundation_resources.h"
#include "params/params_resources.h"
#include "params/point_entry.h"

#include <gtest/gtest.h>

#include "params/units.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_dialogs.h"
#include "platform/text_encoding.h"
#include "../support/survey_fixture.h"

namespace {

// A packed record's field by value (a reference to it may be misaligned).
template <class T>
T V(T v) {
    // EXPECT_EQ takes its arguments by reference, so a packed field has to go through this copy
    // before it is compared.
    return v;
}

using survey_fixture::AddPoint;

// The item numbers used throughout are those of the dialog: 4 and 6 hold x and y, 8 and 10 the two
// elevations, 12 the name. Click 1 goes forward, 13 back, 14 and 2 end the entry, 15 deletes, 16
// inserts and 17 reverts.
class PointEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll(2000);
        // Two decimals here give the "100.00" expected for a new point's elevation.
        UnitaMCorrente.quota.decimali = 2;
        // The array is inverted: 0 means that the window is open.
        nowindow[kPlanWindow] = 0;
    }

    static platform::headless::HeadlessDialogs& Script() { return platform::headless::Dialogs(); }
    // Needs at least one dialog to have been shown, since back() on an empty list is undefined.
    // After the entry ends it still gives the texts the dialog held last.
    static const platform::headless::ShownDialog& Shown() { return platform::headless::Dialogs().shown.back(); }
    // Only queues the five texts; nothing is typed until the entry function runs, so the clicks
    // that belong to this point must be queued after it.
    static void TypePoint(const char* x, const char* y, const char* z1, const char* z2, const char* name = "") {
        Script().Type(4, x);
        Script().Type(6, y);
        Script().Type(8, z1);
        Script().Type(10, z2);
        Script().Type(12, name);
    }
    // Copies the records themselves, not the pointers, so the snapshot stays as it was when the
    // dialog later writes to the table.
    static std::vector<puntotNew> Table() {
        std::vector<puntotNew> v;
        for (int32_t i = 1; i <= numpunti; ++i) v.push_back(*punto[i]);
        return v;
    }
};

// Coordinates are compared exactly, because the paging test has to notice even a change in the
// last digit. The selected flag of a point is not compared.
bool SameRecord(const puntotNew& a, const puntotNew& b) {
    return a.x == b.x && a.y == b.y && a.z[0] == b.z[0] && a.z[1] == b.z[1] && a.nome == b.nome &&
           a.nome.Lengthp() == b.nome.Lengthp() && a.colore == b.colore && a.marker == b.marker &&
           a.pos[0] == b.pos[0] && a.pos[1] == b.pos[1];
}

// Click 1 stores point 1 and moves on to point 2; click 2 then ends the entry. Point 2 was merely
// shown, so the count stays at 1 although the dialog counter reads 2.
TEST_F(PointEntryTest, FirstPointOnAnEmptySurvey) {
    ColorCorrente = 3;
    MarkerCorrente = 2;
    TypePoint("10.5", "20.25", "100", "101", "P1");
    Script().Click(1);
    Script().Click(2);
    IngressoPunti(1);
    ASSERT_EQ(numpunti, 1);
    const puntotNew& p = *punto[1];
    EXPECT_EQ(V(p.x), 10.5);
    EXPECT_EQ(V(p.y), 20.25);
    EXPECT_EQ(V(p.z[0]), 100);
    EXPECT_EQ(V(p.z[1]), 101);
    EXPECT_EQ(platform::ToUtf8(p.nome), "P1");
    EXPECT_EQ(p.colore, 3);
    EXPECT_EQ(p.marker, 2);
    // Point 2 is shown prefilled with point 1's values and an empty name.
    EXPECT_EQ(Shown().Text(4), "10.50");
    // These texts belong to point 2, the last one on display, and not to the stored record checked
    // above.
    EXPECT_EQ(Shown().Text(6), "20.25");
    EXPECT_EQ(Shown().Text(8), "100.00");
    EXPECT_EQ(Shown().Text(12), "");
    EXPECT_EQ(platform::ExpandDialogText("^0 ^1"), "2 1");
}

// Going back stores the typed point first, which is why the count becomes 1. There is no point 0,
// so the dialog shows point 1 again, now as an existing record.
TEST_F(PointEntryTest, PreviousOnPointOneStays) {
    TypePoint("1", "2", "3", "4");
    Script().Click(13);
    Script().Click(2);
    IngressoPunti(1);
    EXPECT_EQ(numpunti, 1);
    EXPECT_EQ(Shown().Text(4), "1.00");
    EXPECT_EQ(Shown().Text(8), "3.000");  // an existing point: elevations with 3 decimals
    EXPECT_EQ(platform::ExpandDialogText("^0"), "1");
}

// The fields show fewer digits than the records hold. If leaving a point stored the shown text
// again, 1.23456789 would come back as 1.23, so an untouched field must not be written.
TEST_F(PointEntryTest, PagingDoesNotRoundThePoints) {
    AddPoint(1.23456789, 2.3456789, 3.4567f, 4.5678f);
    AddPoint(5.55555555, 6.66666666, 7.7777f, 8.8888f);
    const std::vector<puntotNew> before = Table();
    // The path is 1, 2, 1, 2 and end, so both points are left at least once in this run.
    Script().Click(1);
    Script().Click(13);
    Script().Click(1);
    Script().Click(14);
    IngressoPunti(1);
    ASSERT_EQ(numpunti, 2);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(SameRecord(*punto[i + 1], before[size_t(i)])) << i;
    // Editing one field stores that field; the others keep their values.
    Script().Type(12, "NEW");
    // Only the name and the first elevation are typed, so x and the second elevation must keep
    // digits that the dialog does not show.
    Script().Type(8, "9");
    Script().Click(14);
    IngressoPunti(1);
    EXPECT_EQ(V(punto[1]->x), 1.23456789);
    EXPECT_EQ(V(punto[1]->z[0]), 9);
    EXPECT_EQ(V(punto[1]->z[1]), 4.5678f);
    EXPECT_EQ(platform::ToUtf8(punto[1]->nome), "NEW");
}

// A refused click leaves the dialog on the same point with its other texts intact, so the script
// corrects one field at a time and x, typed once, is still there at the end.
TEST_F(PointEntryTest, BadValuesKeepTheRecordShown) {
    TypePoint("1", "x2", "3", "4");
    Script().Click(1);   // refused: the bad character of y selected
    Script().Type(6, "2");
    // Seventeen letters; the selection expected below starts at 15, so the first fifteen are the
    // part that fits.
    Script().Type(12, "ABCDEFGHIJKLMNOPQ");
    Script().Click(1);   // refused: the name's surplus selected, a beep
    Script().Type(12, "ABC");
    Script().Click(14);
    IngressoPunti(1);
    ASSERT_EQ(numpunti, 1);
    EXPECT_EQ(V(punto[1]->y), 2);
    EXPECT_EQ(platform::ToUtf8(punto[1]->nome), "ABC");
    // In "x2" the first character is the bad one, so the selection runs from 0 to 1. One entry
    // means that the corrected y was not refused again.
    EXPECT_EQ(Shown().Logged("select 6 0 1").size(), 1u);
    EXPECT_EQ(Shown().Logged("select 12 15 255").size(), 1u);
    // The single beep comes from the long name; the refusal of y selects the character without
    // one.
    EXPECT_EQ(platform::headless::System().beeps.size(), 1u);
}

// Point 2 does not exist yet, so deleting it has nothing to confirm and no alert may appear. The
// typed 7 is dropped by the revert and never reaches the table.
TEST_F(PointEntryTest, RevertAndDeleteOnANewPointCountNothing) {
    AddPoint(1, 1);
    Script().Type(4, "7");
    Script().Click(17);
    Script().Click(15);
    Script().Click(2);
    IngressoPunti(2);
    EXPECT_EQ(numpunti, 1);
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    // A start past the first new point starts on it.
    Script().Click(2);
    // With one stored point the first free number is 2, so a start at 50 is brought down to 2 and
    // leaves no gap in the table.
    IngressoPunti(50);
    EXPECT_EQ(platform::ExpandDialogText("^0"), "2");
}

// A prefilled point looks complete, so the dialog has to tell typed values from offered ones.
// Without that, clicking forward twice would store point 1 again as point 2.
TEST_F(PointEntryTest, UntouchedPrefilledPointIsNotStored) {
    TypePoint("1", "2", "3", "4");
    Script().Click(1);   // point 1 stored, point 2 prefilled
    Script().Click(1);   // untouched: a beep, no copy of point 1
    Script().Click(16);  // nor by insert
    Script().Click(13);  // back to point 1
    Script().Click(14);
    IngressoPunti(1);
    EXPECT_EQ(numpunti, 1);
    // One beep for the forward click; the insert on the untouched point is silent.
    EXPECT_EQ(platform::headless::System().beeps, (std::vector<int16_t>{30}));
}

// Edges and triangles refer to points by number. Inserting at 3 shifts the old points 3 to 10 up
// to 4 to 11, so each stored reference to them has to follow or the mesh would join the wrong
// points.
TEST_F(PointEntryTest, InsertRenumbersEveryReference) {
    for (int i = 0; i < 10; ++i) AddPoint(i * 10, (i % 3) * 7);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    // A made-up contour count, set without tracing anything, so that the zeros below can only come
    // from the insert.
    NumCurve[0] = 3;
    const std::vector<SegmentoT> edges = survey_fixture::Edges();
    const std::vector<TriangoloT> triangles = survey_fixture::Triangles();
    // A copy, because after the insert punto[3] is the new record and the old one has moved to 4.
    const puntotNew old3 = *punto[3];
    Script().Click(16);
    Script().Click(2);
    IngressoPunti(3);
    ASSERT_EQ(numpunti, 11);
    EXPECT_TRUE(SameRecord(*punto[3], old3));
    EXPECT_TRUE(SameRecord(*punto[4], old3));
    // The expected renumbering: 2 stays 2, 3 becomes 4, 10 becomes 11. A 0 stays 0.
    auto up = [](int32_t r) { return r >= 3 ? r + 1 : r; };
    ASSERT_EQ(numsegm, int32_t(edges.size()));
    for (size_t e = 0; e < edges.size(); ++e) {
        EXPECT_EQ(Segm[e].a, up(edges[e].a));
        EXPECT_EQ(Segm[e].b, up(edges[e].b));
        EXPECT_EQ(Segm[e].sin, up(edges[e].sin));
        EXPECT_EQ(Segm[e].des, up(edges[e].des));
    }
    for (size_t t = 0; t < triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(Triangolo[t].v[k], up(triangles[t].v[k]));
    // Contours are dropped, not renumbered, when a point is inserted.
    EXPECT_EQ(NumCurve[0], 0);
    EXPECT_EQ(NumCurve[1], 0);
}

// The answers are used in order, one for each delete click. The second removes point 2, so the old
// point 3 moves down and its x of 3 is found at number 2.
TEST_F(PointEntryTest, DeleteAsksFirst) {
    AddPoint(1, 1);
    AddPoint(2, 2);
    AddPoint(3, 3);
    platform::headless::Alerts().answers = {kAnswerCancel, kAnswerDelete};
    Script().Click(15);  // answered with the other item: nothing changes
    Script().Click(15);
    Script().Click(2);
    IngressoPunti(2);
    EXPECT_EQ(platform::headless::Alerts().Ids(), (std::vector<int16_t>{kAlertDeleteRecord, kAlertDeleteRecord}));
    ASSERT_EQ(numpunti, 2);
    EXPECT_EQ(V(punto[2]->x), 3);
}

// The triangle has its right angle at the origin and legs of 10. Point (2, 2) lies inside and
// splits it into three; (50, 50) lies outside and is stored as point 5 without an edge.
TEST_F(PointEntryTest, NewPointsJoinTheModelWhenInside) {
    AddPoint(0, 0);
    AddPoint(10, 0);
    AddPoint(0, 10);
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    ASSERT_EQ(NumTriangoli, 1);
    TypePoint("2", "2", "0", "0");
    Script().Click(1);
    TypePoint("50", "50", "0", "0");
    Script().Click(14);
    IngressoPunti(4);
    ASSERT_EQ(numpunti, 5);
    EXPECT_EQ(NumTriangoli, 3);
    EXPECT_EQ(survey_fixture::PlanarityFault(), "");
    for (int32_t e = 0; e < numsegm; ++e) EXPECT_TRUE(Segm[e].a != 5 && Segm[e].b != 5);
}

// The menu changes are searched for one by one, so their order and further changes do not matter.
TEST_F(PointEntryTest, EndingEnablesAndClearsTheSelection) {
    gQuickDraw3DOk = 0;
    puntoSel.selected = 1;
    // The recorder may already have counted redraws, so the test compares with this value and
    // expects exactly one more.
    const int before = View3DRecorder().aggiornaFinestra;
    TypePoint("1", "2", "3", "4");
    Script().Click(14);
    IngressoPunti(1);
    const auto& m = ShellRecorder().menuChanges;
    for (const char* change : {"6/0 on", "6/14 off", "5/2 on", "2/4 on", "2/5 on", "2/15 on", "41/1 on", "41/8 on"})
        EXPECT_NE(std::find(m.begin(), m.end(), change), m.end()) << change;
    EXPECT_EQ(puntoSel.selected, 0);
    EXPECT_EQ(aggdati, 1);
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, before + 1);
    // Cancel on an empty survey: nothing enabled.
    survey_fixture::ResetAll(2000);
    ShellRecorder().Reset();
    Script().Click(2);
    IngressoPunti(1);
    EXPECT_TRUE(ShellRecorder().menuChanges.empty());
}

// Puts an empty section 2 in front of the dialog. SezCorrente counts from 1 and Puntosez from 0,
// hence the index 1 for section 2.
class SectionEntryTest : public PointEntryTest {
protected:
    void SetUp() override {
        PointEntryTest::SetUp();
        SezCorrente = 2;
        NumVerticiSez(Puntosez[1]) = 0;
    }
    static SezioneT& Section() { return Puntosez[1]; }
};

// Typed lengths are converted to metres on storing: 100 feet times 0.304806096 gives 30.4806096.
// Going back to vertex 1 converts again and shows 100.00. The prefilled vertex 2 was left
// untouched, so the section has one vertex.
TEST_F(SectionEntryTest, VerticesInFeet) {
    UnitaMCorrente.lunghezza.fattore = FattoreLunghezza(6);
    UnitaMCorrente.lunghezza.tipo = 6;
    Script().Type(4, "100");
    Script().Type(6, "200");
    Script().Click(1);
    Script().Click(7);
    Script().Click(2);
    IngressoSezioni(1);
    ASSERT_EQ(NumVerticiSez(Section()), 1);
    EXPECT_DOUBLE_EQ(Section()[1].x, 30.4806096);
    EXPECT_DOUBLE_EQ(Section()[1].y, 60.9612192);
    EXPECT_EQ(Shown().Text(4), "100.00");
    EXPECT_EQ(platform::ExpandDialogText("^2: ^0 of ^1"), "2: 1 of 1");
}

// The insert duplicates the vertex shown, so x runs 1, 1, 2, 3. Deleting vertex 2 then closes the
// gap and gives 1, 2, 3 again.
TEST_F(SectionEntryTest, InsertAndDeleteVertices) {
    SezioneT& s = Section();
    NumVerticiSez(s) = 3;
    for (int i = 1; i <= 3; ++i) s[i] = {double(i), double(10 * i)};
    Script().Click(9);  // insert at vertex 1: the old first is now vertex 2
    Script().Click(2);
    IngressoSezioni(1);
    ASSERT_EQ(NumVerticiSez(s), 4);
    EXPECT_EQ(s[1].x, 1);
    EXPECT_EQ(s[2].x, 1);
    EXPECT_EQ(s[4].x, 3);
    platform::headless::Alerts().answers = {kAnswerDelete};
    Script().Click(10);
    Script().Click(8);
    IngressoSezioni(2);
    ASSERT_EQ(NumVerticiSez(s), 3);
    EXPECT_EQ(s[2].x, 2);
    EXPECT_EQ(puntoSel.selected, 0);
}

// The same rule as for points: visiting a vertex and leaving it must not write the rounded text
// back.
TEST_F(SectionEntryTest, PagingKeepsTheVertices) {
    SezioneT& s = Section();
    NumVerticiSez(s) = 2;
    s[1] = {1.23456789, 2.3456789};
    s[2] = {3.33333333, 4.44444444};
    Script().Click(1);
    Script().Click(7);
    Script().Click(8);
    IngressoSezioni(1);
    EXPECT_EQ(s[1].x, 1.23456789);
    EXPECT_EQ(s[2].y, 4.44444444);
}

}  // namespace
