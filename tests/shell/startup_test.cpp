/*
 * Checks how the program comes up: tables are sized from the memory settings, the start-up hooks
 * run in a fixed order, built-in defaults stand in for missing or damaged parameter files, and the
 * wiring calls make menu items and tools available. Tests install lambdas in Hooks() that record
 * the calls and whether inizio was still set. Inputs and results share globals such as MaxPunti.
 * The last test forks, because it has to starve a process of memory.
 */
#include "shell/shell_resources.h"
#include "shell/startup.h"

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "platform/files.h"
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "views/plan_dxf_export.h"
#include "shell/command_dispatcher.h"
#include "shell/tool_column.h"
#include "shell/windows.h"
#include <cmath>

#include "terrain/terrain_resources.h"
#include "tests/shell/shell_fixture.h"
#include "view3d/view3d_wiring.h"
#include "views/graphic_picking.h"

namespace {

class StartUpTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        nowindow[kPlanWindow] = 1;
    }
    std::vector<std::string> steps;
};

TEST_F(StartUpTest, TablesAreSizedFromTheMemorySettings) {
    struct Case {
        const char* name;
        int32_t maxPunti;
        int status;
        int32_t records;  // MaxPunti after sizing
    } cases[] = {
        {"above the cap", 600000, 0, 500000},
        {"the cap itself", 500000, 0, 500000},
        {"small", 100, 0, 100},
        {"ten", 10, 0, 10},
        {"nine", 9, 1, 0},
    };
    // MaxPunti goes in as the wish and comes out as the size used: 600000 comes back as 500000, 10
    // is kept and 9 is refused with status 1. It is therefore set again for each row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts().Reset();
        bool dialog = false;
        Hooks().ParamMemoria = [&] { dialog = true; };
        MaxPunti = c.maxPunti;
        maxrecpol = 8000;
        EXPECT_EQ(SizeAndAllocateTables(1ull << 32), c.status);
        EXPECT_FALSE(dialog);
        if (c.status == 0) {
            EXPECT_EQ(MaxPunti, c.records);
            EXPECT_EQ(StartUpTableSizes().maxElementiGraf, 30000);
            EXPECT_TRUE(alerts().shown.empty());
        } else {
            EXPECT_EQ(alerts().Ids(), std::vector<int16_t>{kAlertNoMemoryForTables});
        }
    }
}

TEST_F(StartUpTest, RunsInTheProgramsOrderWithNoParameterFiles) {
    Hooks().ParamMemoria = [&] { steps.push_back(inizio ? "memory read" : "memory dialog"); };
    Hooks().AboutKelvo = [&] { steps.push_back(inizio ? "about (start-up)" : "about"); };
    // theitem and inizio are read when the hook runs, so this step shows that start-up had
    // selected item 20 and already cleared inizio.
    Hooks().archivia = [&] { steps.push_back("archivia " + std::to_string(theitem) + " inizio " + std::to_string(inizio)); };
    Hooks().InitializeUndoRedo = [&] { steps.push_back("undo cleared"); };
    ASSERT_EQ(StartUp(false), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"memory read", "undo cleared", "about (start-up)",
                                               "archivia 20 inizio 0"}));
    EXPECT_EQ(inizio, 0);
    EXPECT_EQ(fine, 0);
    EXPECT_EQ(MaxPunti, 500000);
    EXPECT_EQ(maxrecpol, 4000000);
    EXPECT_EQ(ShellRecorder().windowsSetUp, (std::vector<std::pair<int16_t, int16_t>>{{kWindPlan, 1}}));
    EXPECT_EQ(gNavServicesExists, 1);
}

TEST_F(StartUpTest, MemoryDialogFirstWhenAskedAndNothingElseChanges) {
    // ParamMemoria runs twice here, told apart by inizio: zero for the dialog that was asked for,
    // then nonzero for the ordinary reading during start-up.
    Hooks().ParamMemoria = [&] { steps.push_back(inizio ? "memory read" : "memory dialog"); };
    ASSERT_EQ(StartUp(true), 0);
    EXPECT_EQ(steps, (std::vector<std::string>{"memory dialog", "memory read"}));
    EXPECT_EQ(gNavServicesExists, 1);
}

TEST_F(StartUpTest, BuiltInDefaultsAndFirstMenuStates) {
    INIZIALIZE2();
    EXPECT_EQ(Equidist, 10.0);
    EXPECT_EQ(Intorno, 500.0);
    EXPECT_EQ(coeffBezier, 0.7);
    EXPECT_EQ(MarkerCorrente, 4);
    EXPECT_EQ(retini[0], 20);
    EXPECT_EQ(retini[6], 1);
    EXPECT_EQ(RisCalc.registro[kRegFactor], 1.0);
    EXPECT_EQ(RisCalc.registro[kRegDistance], 0.0);
    // The limits rise in steps of 15 degrees, held in radians, from 15 to 90, while passo shrinks:
    // 0.24 for the first entry, 0.12 for the second, 0.04 for the sixth.
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(Pendtria[i].limite, (i + 1) * M_PI / 12);
        EXPECT_DOUBLE_EQ(Pendtria[i].passo, 0.24 / (i + 1));
    }
    EXPECT_EQ(ColoreSup[0].blue, 55535);
    EXPECT_EQ(blockedGraphic, 1);
    EXPECT_EQ(NumIsoPrinc, 5);
    EXPECT_EQ(LastChange(4, 21), "check");
    EXPECT_EQ(LastChange(40, 1), "check");
    for (int16_t item : {1, 4, 5, 15}) EXPECT_EQ(LastChange(2, item), "off") << item;
    EXPECT_EQ(LastChange(6, 0), "off");
    EXPECT_EQ(LastChange(5, 20), "off");
}

}  // namespace

namespace {

// The exports of the model are wired: their Export menu rows are enabled.
TEST_F(StartUpTest, ModelExportsAreInTheExportMenu) {
    WireSubsystems();
    WireView3D();
    for (int16_t item : {3, 4, 5, 6, 7, 8, 12}) EXPECT_TRUE(CommandAvailable(41, item)) << item;
}

// Drawing a section, the area command, the section sheet's DXF and the data
// window's page selector are wired.
TEST_F(StartUpTest, SectionAndAreaToolsAreWired) {
    WireSubsystems();
    EXPECT_TRUE(CommandAvailable(4, 2));
    EXPECT_TRUE(CommandAvailable(6, 16));
    EXPECT_TRUE(ToolAvailable(1));
    EXPECT_TRUE(bool(Hooks().Do_DatiCorr));
    EXPECT_NE(GrafSezDXFHook, nullptr);
    // This hook is a global outside Hooks(), so it is cleared by hand to keep it from reaching the
    // next test. The checks above are EXPECTs, so a failed one does not skip this line.
    GrafSezDXFHook = nullptr;
}

// The model-editing tools are wired: their tool column buttons and menu
// items are enabled.
TEST_F(StartUpTest, ModelEditingToolsAreWired) {
    WireSubsystems();
    for (int16_t tool : {2, 3, 8, 9, 10, 11, 12}) EXPECT_TRUE(ToolAvailable(tool)) << tool;
    EXPECT_TRUE(CommandAvailable(4, 1));
    EXPECT_TRUE(CommandAvailable(4, 18));
    EXPECT_TRUE(CommandAvailable(4, 19));
    EXPECT_TRUE(CommandAvailable(3, 20));
}

TEST_F(StartUpTest, DamagedParameterFilesGiveTheBuiltInSettings) {
    const std::string folder = platform::ParameterFolder(true);
    for (const char* name : {"GMEM", "GeneParC5", "ParamSup5", "UnitParC"}) {
        FILE* f = std::fopen((folder + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("\x01\x02", f);
        std::fclose(f);
    }
    WireSubsystems();
    WireView3D();
    Hooks().AboutKelvo = [] {};
    EXPECT_EQ(StartUp(false), 0);
    EXPECT_GE(MaxPunti, 10);
    EXPECT_EQ(Equidist, 10.0);
    EXPECT_EQ(inizio, 0);
    for (const char* name : {"GMEM", "GeneParC5", "ParamSup5", "UnitParC"})
        std::remove((folder + "/" + name).c_str());
}

}  // namespace

namespace {

// In a child process whose address space is too small for the tables.
TEST_F(StartUpTest, AllocationFailureShowsTheAlertThenTheMemoryDialog) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers reserve the address space themselves";
#else
    // Tables left by an earlier test would exist in the child too, so they are freed before the
    // fork and the child has to allocate its own.
    FreeSurveyTables();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 64 MB as both soft and hard limit. It binds the child alone; the parent keeps its
        // address space.
        rlimit limit{64u << 20, 64u << 20};
        setrlimit(RLIMIT_AS, &limit);
        // Memory the earlier tests freed stays in the heap and could hold the
        // tables under the limit: take it all, then give back a small reserve.
        void* held = nullptr;
        // Takes 64 KB blocks until malloc returns null. The first word of a block holds the
        // address of the one taken before it, so the chain needs no memory of its own.
        while (void* block = std::malloc(64u << 10)) {
            *static_cast<void**>(block) = held;
            held = block;
        }
        // At most 64 blocks of 64 KB, or 4 MB, go back for small allocations such as the lists
        // compared below.
        for (int i = 0; i < 64 && held; ++i) {
            void* next = *static_cast<void**>(held);
            std::free(held);
            held = next;
        }
        bool dialog = false;
        Hooks().ParamMemoria = [&] { dialog = !inizio; };
        MaxPunti = 500000;
        maxrecpol = 320000;
        const int status = SizeAndAllocateTables(1ull << 32);
        const bool alert = alerts().Ids() == std::vector<int16_t>{kAlertNoMemoryForTables};
        // _exit keeps the child from running exit handlers or the remaining tests. A failed EXPECT
        // in the child would not count in the parent, so the results travel as bits of the exit
        // status: 1 for the refusal, 2 for the dialog, 4 for the alert.
        _exit(status + (dialog ? 2 : 0) + (alert ? 4 : 0));
    }
    int wstatus = 0;
    ASSERT_EQ(waitpid(child, &wstatus, 0), child);
    // A child killed by a signal has no exit status to decode, so it fails here.
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 1 + 2 + 4);
#endif
}

}  // namespace
