/*
 * Runs the colour dialog from queued clicks, typing and pop-up answers, and checks the colour
 * table, the colour menu, the ParamColor file and the colours stored in points and texts.
 * SceltaColori(1) loads the table from the file or falls back to the seven built-in colours;
 * SceltaColori(0) then runs the dialog over that table, so a script has to be queued before it.
 * Colours are numbered from 1, while ArrColori starts at 0.
 */
#include "foundation/foundation_resources.h"
#include "params/colour_dialog.h"

#include <cstdlib>

#include "params/params_resources.h"
#include "settings_fixture.h"
#include "shell/command_dispatcher.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "terrain/undo.h"
#include "tests/support/survey_fixture.h"
#include "terrain/graphic_elements.h"
#include "view3d/view3d_wiring.h"

namespace {

// Dialog items used by the scripts: 1 OK, 2 Cancel, 4 the name, 7 the colour pop-up, 8 the pen
// pop-up, 9 Save, 10 defaults, 13 the tint picker, 14 Add and 15 Delete.
class ColourDialogTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        ColorCorrente = 1;
    }
    // nome holds its length in byte 0. Reading by that length keeps zero bytes inside the name,
    // which the damaged-file test relies on.
    static std::string Name(int16_t colour) {
        const unsigned char* n = ArrColori[colour - 1].nome;
        return std::string(reinterpret_cast<const char*>(n + 1), n[0]);
    }
    // Reads the menu itself rather than ArrColori, so a table change that never reached the menu
    // is noticed.
    static std::vector<std::string> MenuNames() {
        platform::MenuSpec m;
        platform::GetMenuResource(kMenuColori, m);
        std::vector<std::string> names;
        for (const auto& i : m.items) names.push_back(i.text);
        return names;
    }
    // A ParamColor of n colours "Colour k", tint k*100, k*200, k*300, pen 1.
    static std::vector<unsigned char> FileOf(int n, int length = -1) {
        // The layout is a two-byte count, then 30 bytes a colour: a length byte, 21 name bytes,
        // three tints and the pen. A length of -1 means the real one; another value plants a false
        // length byte.
        std::vector<unsigned char> b;
        PutI16(b, n);
        for (int k = 1; k <= n; ++k) {
            std::string name = "Colour " + std::to_string(k);
            name.resize(21, '\0');
            b.push_back(uint8_t(length < 0 ? std::strlen(name.c_str()) : length));
            b.insert(b.end(), name.begin(), name.end());
            PutI16(b, k * 100), PutI16(b, k * 200), PutI16(b, k * 300), PutI16(b, 1);
        }
        return b;
    }
    // Ten colours in force, points of colours 7 to 10 and a text of colour 9.
    static void TenColoursAndPoints() {
        WriteFile("ParamColor", FileOf(10));
        SceltaColori(1);
        ASSERT_EQ(ColoriPresenti, 10);
        // Points 1 to 4 get colours 7 to 10 in order, so PointColours reads as a before-and-after
        // list.
        for (int16_t c = 7; c <= 10; ++c) punto[survey_fixture::AddPoint(c, c)]->colore = c;
        IndElemGraf = 1;
        ArrElemGraf[0]->tipo = kElemTesto;
        ArrElemGraf[0]->testo.colore = 9;
    }
    static std::vector<int16_t> PointColours() {
        std::vector<int16_t> c;
        for (int32_t i = 1; i <= numpunti; ++i) c.push_back(punto[i]->colore);
        return c;
    }
    // Shows colour c in the dialog through the colour pop-up.
    static void ChooseInPopUp(int16_t c) {
        Script().popUpAnswers.push_back(c);
        Script().Click(7);
    }
};

TEST_F(ColourDialogTest, NoFileGivesTheSevenBuiltInColours) {
    SceltaColori(1);
    EXPECT_EQ(ColoriPresenti, 7);
    EXPECT_EQ(ArrColori[3].colore.red, 4729);
    EXPECT_EQ(ArrColori[3].colore.green, 5167);
    EXPECT_EQ(ArrColori[3].colore.blue, 65535);
    EXPECT_EQ(Name(1), "Black");
    EXPECT_EQ(ArrColori[6].penna, 7);
    EXPECT_EQ(MenuNames(), (std::vector<std::string>{"Black", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"}));
}

TEST_F(ColourDialogTest, DamagedFilesAreRefusedOrClamped) {
    struct Case {
        const char* name;
        std::vector<unsigned char> file;
        int16_t count;
        std::string first;
    } cases[] = {
        {"ten colours", FileOf(10), 10, "Colour 1"},
        {"count 101", FileOf(101), 7, "Black"},
        {"count 0", FileOf(0), 7, "Black"},
        {"count 6", FileOf(6), 7, "Black"},
        {"count -3", FileOf(-3), 7, "Black"},
        {"cut short", [] { auto f = FileOf(9); f.resize(f.size() - 31); return f; }(), 7, "Black"},
        {"length byte 200 read as 21", FileOf(8, 200), 8, std::string("Colour 1\0\0\0\0\0\0\0\0\0\0\0\0\0", 21)},
    };
    // Counts from 7 to 100 are taken; others bring back the seven built-in colours. The cut file
    // is 272 - 31 = 241 bytes, one short of eight full records. The cases follow one another
    // without a reset, so the ten colours of the first must be gone in the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("ParamColor", c.file);
        // A partial read must not leave colour 1 as the file had it.
        SceltaColori(1);
        EXPECT_EQ(ColoriPresenti, c.count);
        EXPECT_EQ(Name(1), c.first);
        EXPECT_EQ(MenuNames().size(), size_t(c.count));
        if (c.count == 7) {
            EXPECT_EQ(ArrColori[0].colore.red, 0);
        }
    }
}

TEST_F(ColourDialogTest, PenOutsideTheMenuBecomesOne) {
    auto f = FileOf(7);
    // Colour k starts at 2 + 30 * (k - 1) and its pen is in the last two bytes, high byte first;
    // 99 is replaced, 8 still counts as valid.
    f[2 + 30 * 2 + 28] = 0, f[2 + 30 * 2 + 29] = 99;  // pen of colour 3
    f[2 + 30 * 3 + 28] = 0, f[2 + 30 * 3 + 29] = 8;   // colour 4: the last pen
    WriteFile("ParamColor", f);
    SceltaColori(1);
    EXPECT_EQ(ArrColori[2].penna, 1);
    EXPECT_EQ(ArrColori[3].penna, 8);
}

TEST_F(ColourDialogTest, SaveWritesTheTableAsTheOutsideDecoderReadsIt) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    SceltaColori(1);
    // Add a colour named "Ocre" with a tint from the picker, pen 3; Save.
    Script().Click(14);
    // The steps here are only queued: the tint and pen answers sit in their own lists and are
    // taken when items 13 and 8 are clicked.
    Script().Type(4, "Ocre");
    platform::headless::ColorPicker().answers.push_back(RGBColor{50000, 40000, 1234});
    Script().Click(13);
    Script().popUpAnswers.push_back(3);
    Script().Click(8);
    Script().Click(9);
    SceltaColori(0);
    ASSERT_EQ(ColoriPresenti, 8);
    // Save also applies the table: the added colour becomes the current one, for lines too.
    EXPECT_EQ(ColorCorrente, 8);
    EXPECT_EQ(colorCorrenteLinea, 8);
    const auto bytes = ReadFile("ParamColor");
    EXPECT_EQ(bytes.size(), 2u + 30u * 8u);
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "param_color.py").string();
    const std::string out = PathOf("decoded.txt");
    const int rc = std::system(("python3 '" + script + "' decode '" + PathOf("ParamColor") + "' > '" + out + "'").c_str());
    const auto text = ReadFile("decoded.txt");
    const std::string lines(text.begin(), text.end());
    EXPECT_EQ(rc, 0) << lines;
    EXPECT_NE(lines.find("4 Blue 4729 5167 65535 4 "), std::string::npos) << lines;
    // 4f637265 is "Ocre" in hex; the 34 zero digits are the other 17 of its 21 name bytes.
    EXPECT_NE(lines.find("8 Ocre 50000 40000 1234 3 4f637265" + std::string(34, '0') + "\n"), std::string::npos)
        << lines;
    // Read back at the next start-up, bytes past each name included.
    ArrColori[7] = ColoreT{};
    // With the count and the eighth entry spoilt, the values checked below can come only from the
    // file.
    ColoriPresenti = 1;
    SceltaColori(1);
    EXPECT_EQ(ColoriPresenti, 8);
    EXPECT_EQ(Name(8), "Ocre");
    TSceltaColori w;
    w.scrivipar();
    EXPECT_EQ(ReadFile("ParamColor"), bytes);
}

TEST_F(ColourDialogTest, ScriptFileReadsAndWritesBack) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string script = (std::filesystem::path(__FILE__).parent_path() / "param_color.py").string();
    std::filesystem::create_directories(platform::ParameterFolder(true));
    ASSERT_EQ(std::system(("python3 '" + script + "' write '" + PathOf("ParamColor") + "' 100").c_str()), 0);
    const auto bytes = ReadFile("ParamColor");
    ASSERT_EQ(bytes.size(), 3002u);
    SceltaColori(1);
    EXPECT_EQ(ColoriPresenti, 100);
    EXPECT_EQ(Name(100), "Colour 100");
    EXPECT_EQ(ArrColori[99].colore.blue, 30000);
    TSceltaColori w;
    w.scrivipar();
    EXPECT_EQ(ReadFile("ParamColor"), bytes);
}

TEST_F(ColourDialogTest, SaveKeepsTheBytesPastAnUnchangedName) {
    auto file = FileOf(7);
    file[2 + 1 + 15] = 0xAA;  // colour 1's name "Colour 1", a stray byte past its end
    WriteFile("ParamColor", file);
    SceltaColori(1);
    Script().Click(9);
    SceltaColori(0);
    EXPECT_EQ(ReadFile("ParamColor"), file);
    // A renamed colour gets zeros past its new name.
    Script().Type(4, "Ink");
    Script().Click(9);
    SceltaColori(0);
    const auto renamed = ReadFile("ParamColor");
    EXPECT_EQ(renamed[2], 3);
    // The new name takes bytes 3 to 5 and the rest of its field runs to byte 23, so the stray byte
    // at 18 has to be cleared as well.
    EXPECT_EQ(std::vector<unsigned char>(renamed.begin() + 6, renamed.begin() + 24), std::vector<unsigned char>(18, 0));
}

TEST_F(ColourDialogTest, DeletionRenumbersOnlyWhenTheTableIsApplied) {
    TenColoursAndPoints();
    // Delete colour 8 of ten and confirm.
    ChooseInPopUp(8);
    platform::headless::Alerts().answers.push_back(kAnswerDelete);
    Script().Click(15);
    EXPECT_EQ(PointColours(), (std::vector<int16_t>{7, 8, 9, 10})) << "nothing before OK";
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(ColoriPresenti, 9);
    EXPECT_EQ(Name(8), "Colour 9");
    // Colours above the deleted one move down by one. A point of colour 8 keeps its number, which
    // now names the former colour 9.
    EXPECT_EQ(PointColours(), (std::vector<int16_t>{7, 8, 8, 9}));
    EXPECT_EQ(ArrElemGraf[0]->testo.colore, 8);
    EXPECT_EQ(MenuNames().size(), 9u);
}

TEST_F(ColourDialogTest, DeletingTheLastColourGivesItsPointsTheOneBefore) {
    TenColoursAndPoints();
    ChooseInPopUp(10);
    platform::headless::Alerts().answers.push_back(kAnswerDelete);
    Script().Click(15);
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(ColoriPresenti, 9);
    // No colour follows the tenth to take over its number, so its point falls back to 9.
    EXPECT_EQ(PointColours(), (std::vector<int16_t>{7, 8, 9, 9}));
    EXPECT_EQ(ArrElemGraf[0]->testo.colore, 9);
}

TEST_F(ColourDialogTest, CancelAfterAddOrDeleteChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> script;
    } cases[] = {
        {"add", [] { Script().Click(14); }},
        {"delete", [] {
             ChooseInPopUp(8);
             platform::headless::Alerts().answers.push_back(kAnswerDelete);
             Script().Click(15);
         }},
        {"defaults then add", [] {
             // Here the table has first been replaced by the defaults, so Cancel has to restore
             // all ten colours and not just undo the addition.
             Script().Click(10);
             Script().Click(14);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_state::ResetToStartUpState();
        TenColoursAndPoints();
        const auto names = MenuNames();
        c.script();
        Script().Click(2);
        SceltaColori(0);
        EXPECT_EQ(ColoriPresenti, 10);
        EXPECT_EQ(MenuNames(), names);
        EXPECT_EQ(PointColours(), (std::vector<int16_t>{7, 8, 9, 10}));
        EXPECT_EQ(ArrElemGraf[0]->testo.colore, 9);
        EXPECT_EQ(ColorCorrente, 1);
    }
}

TEST_F(ColourDialogTest, BuiltInColoursCannotBeDeleted) {
    SceltaColori(1);
    ChooseInPopUp(7);
    // No alert answer is queued: the refusal comes as its own alert in place of the delete
    // question.
    Script().Click(15);
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(AlertIds(), std::vector<int16_t>{kAlertFixedColours});
    EXPECT_EQ(ColoriPresenti, 7);
}

TEST_F(ColourDialogTest, TooLongANameKeepsTheDialogOpen) {
    SceltaColori(1);
    // 21 characters, then Add: a beep, the excess selected, nothing added.
    Script().Type(4, "Ventuno caratteri abc");
    Script().Click(14);
    Script().Type(4, "Ochre");
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(platform::headless::System().beeps, std::vector<int16_t>{30});
    // Characters from position 20 on are selected: the first 20 are the longest name allowed.
    EXPECT_FALSE(LastDialog().Logged("select 4 20 100").empty());
    EXPECT_EQ(ColoriPresenti, 7);
    EXPECT_EQ(Name(1), "Ochre");
}

TEST_F(ColourDialogTest, TwentyCharactersAreCountedInMacRoman) {
    SceltaColori(1);
    // Each é is two bytes in UTF-8 and one in Mac Roman; a limit on the UTF-8 length would refuse
    // this name.
    Script().Type(4, "Vert émeraude foncé");  // 19 characters, 21 UTF-8 bytes
    Script().Click(1);
    SceltaColori(0);
    EXPECT_TRUE(platform::headless::System().beeps.empty());
    EXPECT_EQ(platform::ToUtf8(PStr255(ArrColori[0].nome)), "Vert émeraude foncé");
}

TEST_F(ColourDialogTest, ThePopUpKeepsTheNameTypedForThePreviousColour) {
    SceltaColori(1);
    Script().Type(4, "Ink");
    // Switching colour stores the name in the field before colour 3 is shown; otherwise "Ink"
    // would be lost.
    ChooseInPopUp(3);
    Script().Type(4, "Grass");
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(Name(1), "Ink");
    EXPECT_EQ(Name(3), "Grass");
    EXPECT_EQ(ColorCorrente, 3);
    EXPECT_EQ(MenuNames()[0], "Ink");
}

TEST_F(ColourDialogTest, AHundredAndFirstColourBeeps) {
    WriteFile("ParamColor", FileOf(100));
    SceltaColori(1);
    Script().Click(14);
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(ColoriPresenti, 100);
    EXPECT_EQ(platform::headless::System().beeps, std::vector<int16_t>{30});
}

TEST_F(ColourDialogTest, AStaleCurrentColourIsShownInRange) {
    SceltaColori(1);
    ColorCorrente = 40;
    Script().Click(1);
    SceltaColori(0);
    EXPECT_EQ(ColorCorrente, 7);
}

TEST_F(ColourDialogTest, RecolouringTheSelection) {
    SceltaColori(1);
    for (int i = 0; i < 4; ++i) survey_fixture::AddPoint(i, i);
    IndElemGraf = 2;
    ArrElemGraf[0]->tipo = kElemTesto;
    ArrElemGraf[0]->testo.colore = 1;
    ArrElemGraf[1]->tipo = kElemPict;
    // Kind 0 selects a point and kind 3 a graphic element, both indexed from 1; with several set,
    // the points' own selected flags decide. In these cases an undo level is kept only when points
    // change.
    struct Case {
        const char* name;
        SelezioneT sel;
        std::vector<int16_t> points;
        int16_t text;
        int16_t undoLevels;
    } cases[] = {
        {"several", {.selected = 1, .several = 1, .kind = 0, .index = 0}, {1, 5, 1, 5}, 1, 1},
        {"one point", {.selected = 1, .several = 0, .kind = 0, .index = 3}, {1, 1, 5, 1}, 1, 1},
        {"stale point", {.selected = 1, .several = 0, .kind = 0, .index = 9}, {1, 1, 1, 1}, 1, 0},
        {"a text", {.selected = 1, .several = 0, .kind = 3, .index = 1}, {1, 1, 1, 1}, 5, 0},
        {"a picture", {.selected = 1, .several = 0, .kind = 3, .index = 2}, {1, 1, 1, 1}, 1, 0},
        {"nothing", {.selected = 0, .several = 0, .kind = 0, .index = 2}, {1, 1, 1, 1}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisposeUndo();
        // Only points 2 and 4 carry the flag; a single selection must ignore it.
        for (int32_t i = 1; i <= 4; ++i) punto[i]->colore = 1, punto[i]->selected = (i % 2 == 0);
        ArrElemGraf[0]->testo.colore = 1;
        puntoSel = c.sel;
        CambiaColoreSelezionati(5);
        EXPECT_EQ(PointColours(), c.points);
        EXPECT_EQ(ArrElemGraf[0]->testo.colore, c.text);
        EXPECT_EQ(indexUndo, c.undoLevels);
        if (c.undoLevels) {
            EXPECT_TRUE(GetUndo());
            EXPECT_EQ(PointColours(), (std::vector<int16_t>{1, 1, 1, 1}));
        }
    }
}

TEST_F(ColourDialogTest, TheColourMenuRecoloursTheSelectionOrSetsTheCurrentColour) {
    WireSubsystems();
    WireView3D();
    SceltaColori(1);
    for (int i = 0; i < 3; ++i) survey_fixture::AddPoint(i, i);
    // The menu item number is the colour number. With nothing selected it sets the current colour;
    // with point 2 selected it recolours that point and leaves the current colour at 4.
    docommand(MakeCommand(kMenuColori, 4));
    EXPECT_EQ(ColorCorrente, 4);
    EXPECT_EQ(PointColours(), (std::vector<int16_t>{1, 1, 1}));
    puntoSel = {.selected = 1, .kind = 0, .index = 2};
    docommand(MakeCommand(kMenuColori, 6));
    EXPECT_EQ(ColorCorrente, 4);
    EXPECT_EQ(PointColours(), (std::vector<int16_t>{1, 6, 1}));
    EXPECT_EQ(indexUndo, 1);
}

TEST(ColourAfterDeletion, FollowsTheShiftOfTheTable) {
    struct Case {
        int16_t v, gone, count, expected;
    } cases[] = {{7, 8, 10, 7}, {8, 8, 10, 8}, {9, 8, 10, 8}, {10, 8, 10, 9}, {12, 8, 10, 11},
                 {10, 10, 10, 9}, {9, 10, 10, 9}, {11, 10, 10, 11}};
    // Numbers above the deleted one drop by one, even past the table: 12 becomes 11. When the last
    // colour goes, only its own number changes: 10 becomes 9 and 11 stays.
    for (const Case& c : cases)
        EXPECT_EQ(ColourAfterDeletion(c.v, c.gone, c.count), c.expected) << c.v << " " << c.gone << " " << c.count;
}

}  // namespace
