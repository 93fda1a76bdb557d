/*
 * Checks the measuring units from three sides: the conversion factor of each type code, the
 * settings dialog, and the file that keeps the settings. The tests work on one global record,
 * UnitaMCorrente, which OpzioniUnita(1) fills at start-up and OpzioniUnita(0) edits through the
 * dialog. Clicks, keys and pop-up answers have to be queued before OpzioniUnita(0) is called,
 * because the dialog runs to its end inside that call. Expected file contents are built from a
 * record, so that both directions, writing and reading, are held to the same layout.
 */
#include "foundation/foundation_resources.h"
#include "params/drawing_dialog_items.h"
#include "params/params_resources.h"
#include "params/units.h"

#include "params/units_dialog_items.h"
#include "settings_fixture.h"

namespace {

class UnitsTest : public SettingsTest {
protected:
    // The order is the file's layout: length, elevation, area, volume, each as factor, type,
    // decimals, and the sheet factor last. Writing field by field keeps struct padding out of the
    // expected bytes.
    static std::vector<unsigned char> FileOf(const UnitaMisuraT& u) {
        std::vector<unsigned char> b;
        for (const UnitaT* q : {&u.lunghezza, &u.quota, &u.area, &u.volume}) {
            PutF64(b, q->fattore);
            PutI16(b, q->tipo);
            PutI16(b, q->decimali);
        }
        PutF64(b, u.fattoreFoglio);
        return b;
    }
    // A bytewise comparison, so a factor has to match to the last bit; a value that is merely
    // close fails.
    static bool Same(const UnitaMisuraT& a, const UnitaMisuraT& b) {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }
    static UnitaMisuraT Defaults() {
        UnitaMisuraT u;
        UnitaDefaults(u);
        return u;
    }
};

TEST_F(UnitsTest, FactorTable) {
    // The foot is twelve inches of 0.025400508 m, not 0.3048 m, while the mile is 5280 x 0.3048 =
    // 1609.344. The mile is therefore not 5280 of these feet, and neither factor may be derived
    // from the other.
    const double foot = 0.304806096, mile = 1609.344;
    EXPECT_DOUBLE_EQ(FattoreLunghezza(6), foot);
    EXPECT_DOUBLE_EQ(FattoreLunghezza(5) * 12, foot);
    EXPECT_EQ(FattoreLunghezza(7), mile);
    EXPECT_EQ(FattoreLunghezza(1), 0.001);
    EXPECT_EQ(FattoreArea(1), 0.000001);
    EXPECT_EQ(FattoreArea(4), 1000000);
    EXPECT_EQ(FattoreVolume(2), 0.000001);
    EXPECT_NEAR(FattoreArea(5), 0.00064518581, 1e-11);  // the table rounds
    EXPECT_NEAR(FattoreArea(6), 0.09290675616, 1e-11);
    EXPECT_NEAR(FattoreArea(7), 2589988.1103, 1e-3);
    EXPECT_NEAR(FattoreVolume(5), 0.000016388047, 1e-12);
    EXPECT_NEAR(FattoreVolume(6), 0.02831854564, 1e-11);
    EXPECT_NEAR(FattoreVolume(7), 4168181825.4, 1);
    EXPECT_DOUBLE_EQ(FattoreVolume(6), foot * foot * foot);
    // Sheet sizes are in centimetres: a metric length type gives 1, an inch type gives 2.5400508
    // cm to the inch.
    EXPECT_EQ(FattoreFoglio(4), 1);
    EXPECT_EQ(FattoreFoglio(5), 2.5400508);
    // Codes outside 1 to 7 give the neutral factor 1, so dividing by the result stays possible.
    EXPECT_EQ(FattoreLunghezza(0), 1);
    EXPECT_EQ(FattoreArea(8), 1);
}

TEST_F(UnitsTest, ValuesShownInTheUnits) {
    PStr255 s;
    // A value is held in metres and divided by the factor to be shown: 30.4806096 / 0.304806096 =
    // 100 feet.
    rtostr(30.4806096 / FattoreLunghezza(6), 2, s);
    EXPECT_EQ(platform::ToUtf8(s), "100.00");
    rtostr(25.400508 / FattoreFoglio(6), 2, s);
    EXPECT_EQ(platform::ToUtf8(s), "10.00");
    rtostr(1 / FattoreVolume(2), 0, s);
    EXPECT_EQ(platform::ToUtf8(s), "1000000");
}

TEST_F(UnitsTest, NoFileGivesMetresSilently) {
    // Feet with 4 decimals are put in first; otherwise a load that did nothing would pass as well.
    UnitaMCorrente.lunghezza = {0.3, 6, 4};
    OpzioniUnita(1);
    EXPECT_TRUE(Same(UnitaMCorrente, Defaults()));
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_EQ(ShellRecorder().statusTexts.front(), "Measuring units");
}

TEST_F(UnitsTest, SaveWritesTheRecordAndStartUpReadsIt) {
    // Feet for lengths, centimetres for elevations, 3 decimals of area.
    platform::headless::Dialogs().popUpAnswers = {6, 2, 4};
    // Each click on a pop-up takes the next queued answer: 6 goes to the length, 2 to the
    // elevation, 4 to the area's decimals. The decimals menu starts at 0, so its item 4 means 3
    // decimals.
    Script().Click(kUnitsLength);
    Script().Click(kUnitsElevation);
    Script().Click(kUnitsArea + 2);  // the area's decimals
    Script().Click(kUnitsSave);
    OpzioniUnita(0);
    EXPECT_TRUE(AlertIds().empty());
    UnitaMisuraT expected = Defaults();
    expected.lunghezza = {0.304806096, 6, 2};
    expected.quota = {0.01, 2, 2};
    expected.area.decimali = 3;
    // The sheet factor follows the length type alone: feet bring the inch factor, though
    // elevations are in centimetres.
    expected.fattoreFoglio = 2.5400508;
    EXPECT_TRUE(Same(UnitaMCorrente, expected));
    EXPECT_EQ(ReadFile("UnitParC"), FileOf(expected));

    // Wipes the record in memory, so that the match below can only come from the file.
    UnitaDefaults(UnitaMCorrente);
    OpzioniUnita(1);
    EXPECT_TRUE(Same(UnitaMCorrente, expected));
    EXPECT_TRUE(AlertIds().empty());
}

TEST_F(UnitsTest, AShortFileGivesOneAlertThenTheDefaults) {
    UnitaMisuraT u = Defaults();
    u.lunghezza = {0.304806096, 6, 2};
    auto bytes = FileOf(u);
    // One missing byte at the very end is enough to reject the file. The length in feet, complete
    // at its start, is not taken over either.
    bytes.pop_back();
    WriteFile("unitparc", bytes);
    OpzioniUnita(1);
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
    EXPECT_TRUE(Same(UnitaMCorrente, Defaults()));
}

TEST_F(UnitsTest, FileFactorsAreKeptUnlessUnusable) {
    UnitaMisuraT u = Defaults();
    u.lunghezza = {0.3048, 6, 3};              // does not match its type: kept
    u.quota = {0, 2, 2};                       // zero: from its type
    u.area = {std::nan(""), 9, 2};             // type out of range: square metre
    u.volume = {-1, 6, 300};                   // negative, decimals out of range
    u.fattoreFoglio = std::numeric_limits<double>::infinity();
    WriteFile("UnitParC", FileOf(u));
    OpzioniUnita(1);
    const UnitaMisuraT& c = UnitaMCorrente;
    // A usable factor wins over its type: 0.3048 stays although type 6 stands for 0.304806096.
    EXPECT_EQ(double(c.lunghezza.fattore), 0.3048);
    EXPECT_EQ(c.lunghezza.decimali, 3);
    EXPECT_EQ(double(c.quota.fattore), 0.01);
    // A bad type takes the factor with it: type 9 becomes 3, the square metre, with factor 1.
    EXPECT_EQ(c.area.tipo, 3);
    EXPECT_EQ(double(c.area.fattore), 1);
    // Here the type is valid, so only the factor -1 is replaced, by that of the cubic foot; the
    // 300 decimals fall back to 2 separately.
    EXPECT_DOUBLE_EQ(double(c.volume.fattore), FattoreVolume(6));
    EXPECT_EQ(c.volume.decimali, 2);
    // Infinity is replaced by the factor belonging to the length type, 6, hence the inch value.
    EXPECT_EQ(double(c.fattoreFoglio), 2.5400508);

    // The next OK recomputes every factor from its type.
    Script().Click(kItemOk);
    OpzioniUnita(0);
    EXPECT_DOUBLE_EQ(double(UnitaMCorrente.lunghezza.fattore), 0.304806096);
}

TEST_F(UnitsTest, CancelRestoresAlsoAfterDefaults) {
    // Kilometres with 1 decimal differ both from the defaults and from the pop-up's answer, so the
    // final comparison tells a real restore from either of them.
    UnitaMCorrente.lunghezza = {1000, 4, 1};
    UnitaMisuraT before = UnitaMCorrente;
    platform::headless::Dialogs().popUpAnswers = {7};
    Script().Click(kUnitsLength);
    Script().Click(kUnitsDefaults);  // Defaults
    Script().Click(kItemCancel);
    OpzioniUnita(0);
    EXPECT_TRUE(Same(UnitaMCorrente, before));
    const auto& d = LastDialog();
    // The log gives item, menu, current choice and answer: item 4 opened menu 33 on type 4 and got
    // 7.
    EXPECT_EQ(d.Logged("popup"), std::vector<std::string>{"popup 4 33 4 -> 7"});
    // The boxes show the units as they were after Defaults.
    ASSERT_EQ(d.drawings.at(4).size(), 5u);
    EXPECT_EQ(d.drawings.at(4)[4].text, "m");
    EXPECT_EQ(d.drawings.at(6)[4].text, "2");
}

TEST_F(UnitsTest, ADismissedPopUpChangesNothing) {
    platform::headless::Dialogs().popUpAnswers = {0};
    Script().Click(kUnitsVolume);
    // The dialog must go on after a hit on an item it has no action for.
    Script().Click(15);  // a label: only reported as hit
    Script().Key(3);     // Enter
    OpzioniUnita(0);
    EXPECT_TRUE(Same(UnitaMCorrente, Defaults()));
    // Enter closes the dialog like OK, but kUnitsSave was not clicked, so nothing is written.
    EXPECT_FALSE(platform::FileExists(PathOf("UnitParC")));
}

TEST_F(UnitsTest, UnitLabels) {
    auto d = platform::GetNewDialog(kDialogDrawing);
    for (auto [type, label] : std::vector<std::pair<int16_t, const char*>>{
             {1, "mm"}, {2, "cm"}, {3, "m"}, {4, "km"}, {5, "\""}, {6, "'"}, {7, "M"}}) {
        PoniUnitaMisura(*d, kDrawingFirstLengthUnit, type);
        EXPECT_EQ(platform::ToUtf8(d->GetItemText(kDrawingFirstLengthUnit)), label);
    }
    // Types 0 and 8 leave the item's text alone: the "M" checked below is left over from the last
    // pass of the loop.
    PoniUnitaMisura(*d, kDrawingFirstLengthUnit, 0);
    PoniUnitaMisura(*d, kDrawingFirstLengthUnit, 8);
    EXPECT_EQ(platform::ToUtf8(d->GetItemText(kDrawingFirstLengthUnit)), "M");
    PoniUnitaMisuraFoglio(*d, kDrawingWidthUnit);
    EXPECT_EQ(platform::ToUtf8(d->GetItemText(kDrawingWidthUnit)), "cm");
    // The sheet's label depends on the current length type: metres gave "cm" above, inches give
    // the inch mark.
    UnitaMCorrente.lunghezza.tipo = 5;
    PoniUnitaMisuraFoglio(*d, kDrawingWidthUnit);
    EXPECT_EQ(platform::ToUtf8(d->GetItemText(kDrawingWidthUnit)), "\"");
}

}  // namespace
