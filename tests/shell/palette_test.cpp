/*
 * Tests the palette that can stand in for the tool column: its saved state, its effect on the plan
 * window's left edge, the tear-off drag and the enabling of its tools. The calls under test work
 * on global state and a real file, and the tests read the results from LarghIcone, myviewrect and
 * the recorders. Each test runs in a parameter folder named after the process, reached through
 * XDG_CONFIG_HOME, so that variable has to be set before anything is read or saved.
 */
#include "shell/palette.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/files.h"
#include "platform/headless/headless_tracking.h"
#include "shell/tool_column.h"
#include "shell/windows.h"
#include <unistd.h>
#include "tests/shell/shell_fixture.h"

namespace {

using platform::Point16;

class PaletteTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("kelvo-palette-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "KelvoC");
        // The value is copied into a string because setenv may invalidate the pointer getenv
        // returned. An unset variable is kept as an empty string, and TearDown then unsets it.
        old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        // The plan starts to the right of the tool column, so a change of its left edge shows
        // whether the palette took the column's place.
        myviewrect[kPlanWindow] = Rect{0, LarghIcone, 500, 700};
        ShellRecorder().ports[kPlanWindow] = &port;
        platform::headless::Tracking().Reset();
    }
    void TearDown() override {
        old.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", old.c_str(), 1);
        std::filesystem::remove_all(folder);
        platform::headless::Tracking().Reset();
        ShellTest::TearDown();
    }
    // The file holds one flag byte, then h and v as 16-bit numbers with the high byte first: 0x02
    // 0x58 is 600 and 0x00 0x50 is 80.
    std::filesystem::path File() const { return folder / "KelvoC" / "palettePar"; }
    void WriteFile(const std::vector<uint8_t>& bytes) {
        std::ofstream f(File(), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadFile() const {
        std::ifstream f(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder;
    std::string old;
    platform::RasterPort port{720, 520};
};

TEST_F(PaletteTest, ReadingTheFile) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool missing;
        bool open;
        Point position;
    };
    // Taken before any case runs, since the loop replaces the recorder.
    const Point def = PaletteRecorder().defaultPosition;
    const Case cases[] = {
        {"no file: first run", {}, true, true, def},
        {"closed at quit", {0}, false, false, {0, 0}},
        {"open at (600, 80)", {1, 0x02, 0x58, 0x00, 0x50}, false, true, {80, 600}},
        {"flag only: a first run", {1}, false, true, def},
        {"empty file: a first run", {}, false, true, def},
        {"off every screen: the default place", {1, 0xF0, 0x00, 0xF0, 0x00}, false, true, def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(File());
        if (!c.missing) WriteFile(c.bytes);
        // The case before may have left the palette open. It is closed before the record is
        // replaced, so each case starts closed and at the default position.
        ClosePalette();
        PaletteRecorder() = PaletteRecord();
        alerts().Reset();
        // Set by hand so that a closed palette must leave the column's width alone and an open one
        // must bring it to 0.
        LarghIcone = kToolColumnWidth;
        ReadPalette();
        EXPECT_EQ(PaletteOpen(), c.open);
        EXPECT_EQ(LarghIcone, c.open ? 0 : kToolColumnWidth);
        // A closed palette has no position to compare, so the {0, 0} of that case is never looked
        // at.
        if (c.open) {
            EXPECT_EQ(PaletteRecorder().position.h, c.position.h);
            EXPECT_EQ(PaletteRecorder().position.v, c.position.v);
        }
        EXPECT_TRUE(alerts().shown.empty());
    }
}

TEST_F(PaletteTest, SavingAndReadingBack) {
    SavePalette();
    EXPECT_EQ(ReadFile(), (std::vector<uint8_t>{0}));
    ASSERT_TRUE(OpenPalette());
    // Point takes v first: this is h 600, v 80, while the file stores h first.
    PaletteRecorder().position = Point{80, 600};
    SavePalette();
    EXPECT_EQ(ReadFile(), (std::vector<uint8_t>{1, 0x02, 0x58, 0x00, 0x50}));
    ClosePalette();
    // Cleared so that the 600 and 80 checked below can only have come from the file.
    PaletteRecorder().position = Point{0, 0};
    ReadPalette();
    EXPECT_TRUE(PaletteOpen());
    EXPECT_EQ(PaletteRecorder().position.h, 600);
    EXPECT_EQ(PaletteRecorder().position.v, 80);
}

TEST_F(PaletteTest, UnderAWindowManagerThatPlacesWindowsNothingMoves) {
    WriteFile({1, 0x02, 0x58, 0x00, 0x50});
    // The file does hold a position, so an empty list of moves means it was not applied to the
    // window.
    PaletteRecorder().placeable = false;
    ReadPalette();
    EXPECT_TRUE(PaletteOpen());
    EXPECT_TRUE(PaletteRecorder().moves.empty());
}

TEST_F(PaletteTest, AWindowThatCannotBeMadeKeepsTheColumn) {
    PaletteRecorder().refuseCreate = true;
    EXPECT_FALSE(OpenPalette());
    EXPECT_EQ(LarghIcone, kToolColumnWidth);
    EXPECT_TRUE(ToolButtonsRecorder().visible);
}

TEST_F(PaletteTest, OpenAndCloseMoveTheDrawingAreasEdge) {
    ASSERT_TRUE(OpenPalette());
    EXPECT_EQ(LarghIcone, 0);
    EXPECT_EQ(myviewrect[kPlanWindow].left, 0);
    EXPECT_FALSE(ToolButtonsRecorder().visible);
    ClosePalette();
    EXPECT_EQ(LarghIcone, kToolColumnWidth);
    EXPECT_EQ(myviewrect[kPlanWindow].left, kToolColumnWidth);
    EXPECT_TRUE(ToolButtonsRecorder().visible);
}

TEST_F(PaletteTest, TearOff) {
    // Released over the column: nothing.
    platform::headless::Tracking().ScriptDrag({Point16{5, 10}, Point16{8, 20}, Point16{8, 30}});
    EXPECT_FALSE(StripPalette());
    EXPECT_FALSE(PaletteOpen());
    // A new port of the same size is the blank picture to compare with; an outline left over from
    // the drag would differ.
    EXPECT_EQ(port.Pixels(), platform::RasterPort(720, 520).Pixels());  // the outline is gone
    // Released at h 200: opened at the outline's corner, moved by (190, 40).
    platform::headless::Tracking().ScriptDrag({Point16{5, 10}, Point16{25, 100}, Point16{45, 200}});
    // Point16 takes v first here, so the drag runs from h 10 to h 200 and from v 5 to v 45. The
    // differences, 190 and 40, are the position checked below.
    EXPECT_TRUE(StripPalette());
    EXPECT_TRUE(PaletteOpen());
    EXPECT_EQ(LarghIcone, 0);
    EXPECT_EQ(myviewrect[kPlanWindow].left, 0);
    EXPECT_EQ(PaletteRecorder().position.h, 190);
    EXPECT_EQ(PaletteRecorder().position.v, 40);
}

TEST_F(PaletteTest, ToolsAreEnabledOnlyWithThePlanInFront) {
    ASSERT_TRUE(OpenPalette());
    struct {
        int16_t front;
        // The plan comes first and last, so the tools must also come back on after another window
        // has been in front.
        bool enabled;
    } cases[] = {{kPlanWindow, true}, {kSectionWindow, false}, {kDataWindow, false}, {kPlanWindow, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.front);
        ActivateWindow(c.front);
        EXPECT_EQ(PaletteRecorder().enabled, c.enabled);
    }
}

}  // namespace
