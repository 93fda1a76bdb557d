/*
 * The tests run ParamMemoria in its two modes: at start-up, with inizio set, it loads three table
 * capacities from the file GMEM without a dialog; otherwise it shows them in a dialog and writes
 * the file on an accepted OK. Missing or out-of-range values become the maxima 30000, 500000 and
 * 4000000. The dialog edits the file's values and leaves the capacities in use alone, so a change
 * counts from the next start.
 */
#include "foundation/foundation_resources.h"
#include "params/memory_dialog_items.h"
#include "params/memory_settings.h"

#include "params/params_resources.h"
#include "settings_fixture.h"
#include "terrain/survey_tables.h"
#include "terrain/view_state.h"

namespace {

class MemorySettingsTest : public SettingsTest {
protected:
    // Builds the 12-byte image of GMEM: elements, points, contour records, four bytes each. The
    // parameters are 64-bit so that a test can also pass values outside the signed 32-bit range.
    static std::vector<unsigned char> FileOf(int64_t e, int64_t p, int64_t r) {
        std::vector<unsigned char> b;
        PutI32(b, e);
        PutI32(b, p);
        PutI32(b, r);
        return b;
    }
    static void StartUp() {
        // inizio selects the silent load. It must go back to 0 afterwards, or a later ParamMemoria
        // in the same test would show no dialog.
        inizio = 1;
        ParamMemoria();
        inizio = 0;
    }
};

TEST_F(MemorySettingsTest, WithoutAFileTheMaximaSilently) {
    // Starting from 1 proves that the maxima were really assigned and not left over.
    MaxElementiGraf = MaxPunti = maxrecpol = 1;
    StartUp();
    EXPECT_EQ(MaxElementiGraf, 30000);
    EXPECT_EQ(MaxPunti, 500000);
    EXPECT_EQ(maxrecpol, 4000000);
    EXPECT_TRUE(AlertIds().empty());
    EXPECT_TRUE(Script().shown.empty());
    EXPECT_FALSE(platform::FileExists(PathOf("GMEM")));
}

TEST_F(MemorySettingsTest, StartUpTakesTheFileAndChecksEveryValue) {
    WriteFile("GMEM", FileOf(300, 3000, 8000));
    StartUp();
    EXPECT_EQ(MaxElementiGraf, 300);
    EXPECT_EQ(MaxPunti, 3000);
    EXPECT_EQ(maxrecpol, 8000);

    // A damaged file never sizes a table: each bad value gets the maximum.
    WriteFile("GMEM", FileOf(-5, 0x7FFFFFFF, int64_t(0x80000000u)));
    StartUp();
    EXPECT_EQ(MaxElementiGraf, 30000);
    EXPECT_EQ(MaxPunti, 500000);
    EXPECT_EQ(maxrecpol, 4000000);
    // One below the lowest element count, a valid point count, one above the highest record count:
    // the good 100 survives between two replaced values, so the check works value by value.
    WriteFile("GMEM", FileOf(9, 100, 4000001));
    StartUp();
    EXPECT_EQ(MaxElementiGraf, 30000);
    EXPECT_EQ(MaxPunti, 100);
    EXPECT_EQ(maxrecpol, 4000000);
    EXPECT_TRUE(AlertIds().empty());

    auto bytes = FileOf(300, 3000, 8000);
    // Eleven bytes instead of twelve. A short file is reported, unlike a bad value, and MaxPunti
    // goes from 100 back to the maximum.
    bytes.pop_back();
    WriteFile("GMEM", bytes);
    StartUp();
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFileError});
    EXPECT_EQ(MaxPunti, 500000);
}

TEST_F(MemorySettingsTest, TheDialogShowsTheFileAndWritesAnAcceptedOkAtOnce) {
    WriteFile("GMEM", FileOf(300, 3000, 8000));
    // Differs from the 3000 in the file, so the test can tell which of the two the dialog works
    // on.
    MaxPunti = 12345;
    Script().Type(kMemoryPoints, "600000");
    Script().Click(kItemOk);  // refused
    Script().Type(kMemoryPoints, "500000");
    Script().Click(kItemOk);
    ParamMemoria();
    const auto& d = LastDialog();
    EXPECT_EQ(d.params[0], "30000");
    EXPECT_EQ(d.params[1], "500000");
    EXPECT_EQ(d.params[2], "4000000");
    EXPECT_EQ(d.params[3], "");
    EXPECT_EQ(d.Text(kMemoryElementsLabel), "Graphic elements (10 to 30000)");
    EXPECT_EQ(d.Text(kMemoryElements), "300");
    EXPECT_EQ(d.Text(kMemoryContourRecords), "8000");
    EXPECT_EQ(d.Hilite(2), 0);  // never disabled
    // After the refusal the text of the points field is selected, ready to be typed over.
    EXPECT_EQ(d.Logged("select"), std::vector<std::string>{"select 6 0 100"});
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertNumberTooLarge});
    EXPECT_EQ(ReadFile("GMEM"), FileOf(300, 500000, 8000));
    EXPECT_EQ(MaxPunti, 12345);  // the running program keeps its capacity
}

struct MemoryCase {
    const char* name;
    int16_t item;
    const char* text;
    bool accepted;
};

class MemoryTyped : public MemorySettingsTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryTyped, TypedValue) {
    const MemoryCase& c = GetParam();
    Script().Type(c.item, c.text);
    Script().Click(kItemOk);
    if (!c.accepted) Script().Click(kItemCancel);  // Cancel leaves after a refused value
    ParamMemoria();
    EXPECT_TRUE(LastDialog().closed);
    // An alert appears exactly when the value is refused.
    EXPECT_EQ(AlertIds().empty(), c.accepted);
    int64_t v[3] = {30000, 500000, 4000000};
    // The three fields are items 4, 6 and 8, which gives indexes 0, 1 and 2. For "1000.5" or "abc"
    // atol yields a number too, but v is compared just for accepted values.
    v[(c.item - 4) / 2] = std::atol(c.text);
    if (c.accepted)
        EXPECT_EQ(ReadFile("GMEM"), FileOf(v[0], v[1], v[2]));
    else
        EXPECT_FALSE(platform::FileExists(PathOf("GMEM")));  // Cancel writes nothing
}

// The values sit on the limits and one step beyond them, with a negative, a decimal and a
// non-numeric text besides. The lambda uses the case names as test names, so they must be unique
// and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Values, MemoryTyped,
                         ::testing::Values(MemoryCase{"ElementsLowest", kMemoryElements, "10", true},
                                           MemoryCase{"ElementsTooFew", kMemoryElements, "9", false},
                                           MemoryCase{"ElementsTooMany", kMemoryElements, "30001", false},
                                           MemoryCase{"PointsHighest", kMemoryPoints, "500000", true},
                                           MemoryCase{"PointsNegative", kMemoryPoints, "-100", false},
                                           MemoryCase{"PointsDecimal", kMemoryPoints, "1000.5", false},
                                           MemoryCase{"RecordsHighest", kMemoryContourRecords, "4000000", true},
                                           MemoryCase{"RecordsTooMany", kMemoryContourRecords, "4000001", false},
                                           MemoryCase{"RecordsLetters", kMemoryContourRecords, "abc", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MemorySettingsTest, CancelWritesNothing) {
    Script().Type(kMemoryElements, "500");
    Script().Click(kItemCancel);
    ParamMemoria();
    EXPECT_FALSE(platform::FileExists(PathOf("GMEM")));
    // Without a file the fields open with the maxima.
    EXPECT_EQ(LastDialog().Text(kMemoryPoints), "500000");
}

}  // namespace
