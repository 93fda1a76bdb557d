/*
 * Sends menu commands through docommand and checks which handler runs, with what number, and what
 * state changes. Handlers are hooks, replaced here by spies that append a line to calls, so one
 * vector shows both the choice of handler and the order. A menu and item number are packed into
 * one command by MakeCommand. Other tests look at the globals, beeps, alerts and recorded menu or
 * window changes that the dispatcher leaves behind.
 */
#include "foundation/menu_items.h"
#include "shell/command_dispatcher.h"

#include "platform/system.h"
#include "shell/document_close.h"
#include "shell/windows.h"
#include "tests/shell/shell_fixture.h"

namespace {

// The spies capture this and write to calls, so the hooks must not be run after the fixture is
// gone.
class Dispatcher : public ShellTest {
protected:
    std::vector<std::string> calls;
    ShellHooks::Fn Spy(const std::string& name) {
        // theitem is read when the hook runs, not when the spy is made, so the text shows the item
        // number the handler would see.
        return [this, name] { calls.push_back(name + " item " + std::to_string(theitem)); };
    }
    ShellHooks::FnInt SpyArg(const std::string& name) {
        return [this, name](int16_t n) { calls.push_back(name + " " + std::to_string(n)); };
    }
};

// The number a handler gets is not always the menu's own: item 4 of menu 41 reaches archivia as
// item 22, and items 9 and 10 reach FaiQD3DMetafile as 1 and 2.
TEST_F(Dispatcher, CommandsReachTheirHandlersByNumber) {
    Hooks().archivia = Spy("archivia");
    Hooks().FaiFerux = Spy("FaiFerux");
    Hooks().FaiXYZAsci = Spy("FaiXYZAsci");
    Hooks().LeggiDEM = Spy("LeggiDEM");
    Hooks().paramgen = Spy("paramgen");
    Hooks().SelRettCalc = SpyArg("SelRettCalc");
    Hooks().FaiQD3DMetafile = SpyArg("FaiQD3DMetafile");
    struct Case {
        int16_t menu, item;
        const char* expected;
    } cases[] = {
        {2, 4, "archivia item 4"},  {2, 5, "archivia item 5"},    {41, 4, "archivia item 22"},
        {41, 2, "FaiXYZAsci item 2"}, {42, 5, "LeggiDEM item 5"}, {5, 9, "paramgen item 9"},
        {6, 3, "SelRettCalc 0"},     {41, 10, "FaiQD3DMetafile 2"}, {41, 9, "FaiQD3DMetafile 1"},
    };
    for (const Case& c : cases) {
        calls.clear();
        docommand(MakeCommand(c.menu, c.item));
        // Exactly one call, so a command that also ran a second handler would fail here.
        ASSERT_EQ(calls.size(), 1u) << c.menu << "/" << c.item;
        EXPECT_EQ(calls[0], c.expected) << c.menu << "/" << c.item;
    }
    // Option picks the text 3D file.
    platform::headless::System().modifiers = platform::optionKey;
    calls.clear();
    docommand(MakeCommand(kExportMenu, kItemExport3dmf));
    EXPECT_EQ(calls, std::vector<std::string>{"FaiQD3DMetafile 0"});
}

// A command with no row, or whose hook is not set, is ignored without a redraw. CommandAvailable
// follows the hooks: the XYZ export turns available as soon as FaiXYZAsci is set.
TEST_F(Dispatcher, UnknownOrMissingCommandsDoNothing) {
    for (int32_t command : {MakeCommand(2, 6), MakeCommand(9, 1), MakeCommand(kExportMenu, kItemExportXyzAll),
                            MakeCommand(kMenu6, kItemComputeTriangulate)})
        docommand(command);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
    EXPECT_FALSE(CommandAvailable(kExportMenu, kItemExportXyzAll));
    EXPECT_FALSE(CommandAvailable(kMenu6, kItemComputeTriangulate));
    EXPECT_FALSE(CommandAvailable(2, 6));
    EXPECT_TRUE(CommandAvailable(kFileMenu, kItemFileQuit));
    EXPECT_TRUE(CommandAvailable(kFileMenu, kItemFileImport));  // opens the Import submenu
    Hooks().FaiXYZAsci = Spy("FaiXYZAsci");
    EXPECT_TRUE(CommandAvailable(kExportMenu, kItemExportXyzAll));
    // The Ferux export runs through archivia, but only once its writer exists.
    Hooks().archivia = Spy("archivia");
    // Only the writer is missing now; archivia alone is not enough.
    Hooks().FaiFerux = nullptr;
    EXPECT_FALSE(CommandAvailable(kExportMenu, kItemExportFerux));
}

// Loads every program menu and checks that commands used by number exist there and are not
// separator lines, then looks up some shortcut keys.
TEST_F(Dispatcher, EveryMenuItemWithARowIsInTheResources) {
    for (int16_t id : AllProgramMenus()) {
        MenuDef m;
        ASSERT_TRUE(LoadMenuDef(id, m)) << id;
    }
    const std::pair<int16_t, int16_t> named[] = {{kFileMenu, kItemFileNew},
                                                 {kFileMenu, kItemFileClose},
                                                 {kFileMenu, kItemFileQuit},
                                                 {kEditMenu, kItemEditSelection},
                                                 {kDrawMenu, kItemDrawSurface2},
                                                 {kMenu5, kItemDataRendererSettings},
                                                 {kMenu6, kItemComputeCalculator},
                                                 {kZoomMenu, kItemZoomOut},
                                                 {kSectionMenu, 20},
                                                 {kExportMenu, kItemExportTextReport},
                                                 {kImportMenu, kItemImportAddModel}};
    for (auto [menu, item] : named) {
        MenuDef m;
        LoadMenuDef(menu, m);
        // Item numbers start at 1, so item n is m.items[n - 1] and the menu needs at least n
        // items. ASSERT stops the test before an index past the end.
        ASSERT_GE(static_cast<int>(m.items.size()), item) << menu;
        EXPECT_FALSE(m.items[item - 1].separator()) << menu << "/" << item;
    }
    EXPECT_EQ(MenuKey('q', false), MakeCommand(kFileMenu, kItemFileQuit));
    // The flag picks between commands on the same letter: 's' with it set is Save As. A key that
    // belongs to no command gives 0.
    EXPECT_EQ(MenuKey('s', true), MakeCommand(kFileMenu, kItemFileSaveAs));
    EXPECT_EQ(MenuKey('.', false), 0);
}

// Hiding surface 1 while surface 2 is hidden is ignored, without even a redraw. Once surface 2 is
// shown, the same command hides surface 1 and unchecks its menu item.
TEST_F(Dispatcher, SurfaceToggleNeverHidesTheLastShownSurface) {
    VediSup[0] = 1, VediSup[1] = 0;
    docommand(MakeCommand(kDrawMenu, kItemDrawSurface1));
    EXPECT_EQ(VediSup[0], 1);
    EXPECT_TRUE(ShellRecorder().invalidated.empty());
    docommand(MakeCommand(kDrawMenu, kItemDrawSurface2));
    EXPECT_EQ(VediSup[1], 1);
    EXPECT_EQ(LastChange(4, 22), "check");
    docommand(MakeCommand(kDrawMenu, kItemDrawSurface1));
    EXPECT_EQ(VediSup[0], 0);
    EXPECT_EQ(LastChange(4, 21), "uncheck");
    // From the state with both hidden, the toggle can still show one.
    VediSup[0] = VediSup[1] = 0;
    docommand(MakeCommand(kDrawMenu, kItemDrawSurface1));
    EXPECT_EQ(VediSup[0], 1);
}

// Fit runs FaiZoom 8 twice for a single command, while a fixed scale runs it once.
TEST_F(Dispatcher, FitTheSurveyZoomsTwice) {
    Hooks().FaiZoom = SpyArg("FaiZoom");
    docommand(MakeCommand(kZoomMenu, kItemZoomFit));
    docommand(MakeCommand(kZoomMenu, kItemZoomScale2));
    EXPECT_EQ(calls, (std::vector<std::string>{"FaiZoom 8", "FaiZoom 8", "FaiZoom 3"}));
}

// With a selection the colour goes to the selected elements and the current colour stays 1.
// Without one it becomes the current colour, and item 0 is ignored.
TEST_F(Dispatcher, ColourGoesToTheSelectionOrBecomesCurrent) {
    bool selected = true;
    Hooks().HasSelection = [&] { return selected; };
    Hooks().CambiaColoreSelezionati = SpyArg("CambiaColoreSelezionati");
    ColorCorrente = 1;
    docommand(MakeCommand(kColourMenu, 3));
    EXPECT_EQ(calls, std::vector<std::string>{"CambiaColoreSelezionati 3"});
    EXPECT_EQ(ColorCorrente, 1);
    selected = false;
    docommand(MakeCommand(kSwatchMenu, 4));
    EXPECT_EQ(ColorCorrente, 4);
    docommand(MakeCommand(kSwatchMenu, 0));
    EXPECT_EQ(ColorCorrente, 4);
}

// Moving points without a selection beeps 300 and does not reach SpostaPunti. Editing a point with
// none in the survey and none chosen beeps 10. The beeps add up in one list, so the second check
// includes the first.
TEST_F(Dispatcher, SelectionCommandsBeepWithoutASelection) {
    Hooks().HasSelection = [] { return false; };
    Hooks().SpostaPunti = Spy("SpostaPunti");
    docommand(MakeCommand(kDrawMenu, kItemDrawMovePoints));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(platform::headless::System().beeps, std::vector<int16_t>{300});
    Hooks().SetUndo = SpyArg("SetUndo");
    Hooks().IngressoPunti = [](int32_t) {};
    Hooks().sceglinum = [](int32_t) { return 0; };
    numpunti = 0;
    docommand(MakeCommand(kMenu5, kItemDataEditPoint));
    EXPECT_EQ(platform::headless::System().beeps, (std::vector<int16_t>{300, 10}));
}

TEST_F(Dispatcher, RemovingTheTriangulationTakesASnapshotFirst) {
    Hooks().SetUndo = SpyArg("SetUndo");
    // The 6 fixed lines are part of the 40, so removing the triangulation leaves numsegm at 6.
    // Remove All then takes the fixed lines too.
    numsegm = 40, segmfissi = 6, NumTriangoli = 20;
    docommand(MakeCommand(kEditMenu, kItemEditRemoveTriangulation));
    EXPECT_EQ(calls, std::vector<std::string>{"SetUndo 1"});
    EXPECT_EQ(numsegm, 6);
    EXPECT_EQ(NumTriangoli, 0);
    docommand(MakeCommand(kEditMenu, kItemEditRemoveAll));
    EXPECT_EQ(numsegm, 0);
    EXPECT_EQ(segmfissi, 0);
    EXPECT_FALSE(ShellRecorder().invalidated.empty());
}

// Open asks for the file first and closes the current survey (asking to save
// it) only once one was chosen: cancelling either question keeps the survey.
TEST_F(Dispatcher, OpenAsksForTheFileBeforeClosingTheDocument) {
    std::string answer;
    // Records how many alerts had been shown when the file was asked for; 0 proves the save
    // question had not come yet.
    Hooks().ChooseDocument = [&](std::string& path) {
        calls.push_back("choose, " + std::to_string(alerts().shown.size()) + " alerts");
        path = answer;
        return !answer.empty();
    };
    // Records the plan window's state at the moment of opening, which shows that the old survey
    // was closed first.
    Hooks().OpenChosenDocument = [&](const std::string& path) {
        calls.push_back("open " + path + ", plan window " + (nowindow[kPlanWindow] ? "closed" : "open"));
    };
    Hooks().SaveDocument = [] { return true; };
    numpunti = 3;
    // The alerts count tells the two cancels apart: 0 when the file dialog was cancelled, 1 when
    // the save question was.
    struct Case {
        const char* file;
        std::vector<int16_t> answers;
        std::vector<std::string> calls;
        size_t alerts;
        bool closed;
    } cases[] = {
        {"", {kDontSave}, {"choose, 0 alerts"}, 0, false},  // the dialog cancelled: no question
        {"/s/b.kec", {kCancelClose}, {"choose, 0 alerts"}, 1, false},
        {"/s/b.kec", {kDontSave}, {"choose, 0 alerts", "open /s/b.kec, plan window closed"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // nowindow is 1 for a closed window, so 0 opens the plan window again for each row.
        nowindow[kPlanWindow] = 0;
        calls.clear();
        alerts().Reset();
        alerts().answers.assign(c.answers.begin(), c.answers.end());
        answer = c.file;
        docommand(MakeCommand(kFileMenu, kItemFileOpen));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(alerts().shown.size(), c.alerts);
        EXPECT_EQ(nowindow[kPlanWindow], c.closed ? 1 : 0);
    }
}

TEST_F(Dispatcher, ChoosingASectionWithItsWindowClosedOnlyMarksIt) {
    docommand(MakeCommand(kSectionMenu, 7));
    EXPECT_EQ(SezCorrente, 7);
    EXPECT_EQ(LastChange(40, 7), "check");
    EXPECT_EQ(LastChange(40, 1), "uncheck");
    // Overrides only the two calls the test looks at and keeps the base behaviour for the rest.
    struct TitleSpy : ShellHost {
        std::vector<std::pair<int16_t, std::string>> titles;
        std::vector<int16_t> invalidated;
        void SetWindowTitle(int16_t w, const std::string& t) override { titles.push_back({w, t}); }
        void InvalidateWindow(int16_t w) override { invalidated.push_back(w); }
    } spy;
    SetShellHost(&spy);
    Hooks().CalcSez = SpyArg("CalcSez");
    // Opens the section window. From here a choice also computes the section through CalcSez, sets
    // the window's title and redraws it; the earlier choice of 7 only moved the check mark.
    nowindow[kSectionWindow] = 0;
    docommand(MakeCommand(kSectionMenu, 3));
    // The spy is a local, so it is taken out before the checks, where a failing ASSERT would leave
    // the test.
    SetShellHost(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"CalcSez 3"});
    ASSERT_EQ(spy.titles.size(), 1u);
    EXPECT_EQ(spy.titles[0].first, kSectionWindow);
    EXPECT_EQ(spy.invalidated, std::vector<int16_t>{kSectionWindow});
}

}  // namespace

namespace {

TEST_F(Dispatcher, NewPointOpensAtTheLastPointWithItsStatusText) {
    std::vector<int32_t> opened;
    std::vector<std::string> status;
    Hooks().SetUndo = SpyArg("SetUndo");
    // The status text is copied inside the hook because it is in place only while the command
    // runs; afterwards it reads "before" again.
    Hooks().IngressoPunti = [&](int32_t n) {
        opened.push_back(n);
        status.push_back(platform::ToUtf8(StrOperCorr));
    };
    StrOperCorr = "before";
    // A 16-bit count would turn 70000 into 4464, so the number passed on shows that it stays 32
    // bits wide.
    numpunti = 70000;  // past the 16-bit range
    docommand(MakeCommand(kMenu5, kItemDataNewPoint));
    // An empty survey has no last point, so the entry opens at 1 and not at 0.
    numpunti = 0;
    docommand(MakeCommand(kMenu5, kItemDataNewPoint));
    EXPECT_EQ(opened, (std::vector<int32_t>{70000, 1}));
    EXPECT_EQ(status[0], "New point");
    EXPECT_EQ(platform::ToUtf8(StrOperCorr), "before");
    EXPECT_EQ(calls, (std::vector<std::string>{"SetUndo 1", "SetUndo 1"}));
}

}  // namespace
