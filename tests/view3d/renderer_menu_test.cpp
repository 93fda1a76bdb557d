/*
 * Drives the renderer menu from a list of renderer classes and checks that choosing an item
 * replaces the document's renderer. Fill installs a list and builds the menu from it. The tests
 * then read the result from the shared document state and from the shell recorder, which logs menu
 * changes as text. The tests that install classes finish by passing an empty list, which stands
 * for the built-in Interactive and Wireframe pair.
 */
#include "view3d/renderer_menu.h"

#include "tests/view3d/engine3d_test_support.h"
#include "terrain/view3d_services.h"
#include "view3d/view3d_resources.h"

namespace {

using namespace scene3d;

RendererClass Class(const char* code, std::string name, bool settings = false) {
    // The first character lands in the top byte: "ctwn" gives 0x6374776E, the value the tests
    // compare with FourCC. Without the uint8_t casts a negative char would spread its sign into
    // the other bytes.
    const uint32_t type = (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
                          (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
    return {type, std::move(name), [type] { return std::make_shared<Renderer>(type, false); }, settings};
}

class RendererMenuTest : public Engine3DTest {
protected:
    void Fill(std::vector<RendererClass> classes) {
        SetRendererClasses(std::move(classes));
        ResetRendererMenu();
        // Cleared after the reset and before the build, so the recorder holds only what
        // RenderersMenu does.
        ShellRecorder().Reset();
        RenderersMenu(kRendererMenu);
    }
    // The items checked now, from the last check change of each item.
    static std::vector<int> Checked() {
        // A later entry overwrites an earlier one for the same item, so only its final state
        // counts. Entries of other menus, such as "5/20 off", are dropped.
        std::map<int, bool> on;
        for (const std::string& c : ShellRecorder().menuChanges) {
            int menu = 0, item = 0;
            char what[16] = {};
            if (std::sscanf(c.c_str(), "%d/%d %15s", &menu, &item, what) == 3 && menu == kRendererMenu)
                on[item] = std::string(what) == "check";
        }
        std::vector<int> r;
        for (auto [item, checked] : on)
            if (checked) r.push_back(item);
        return r;
    }
};

TEST_F(RendererMenuTest, MenuListsTheClassesAndChecksTheInteractiveOne) {
    struct Case {
        const char* name;
        std::vector<RendererClass> classes;
        std::vector<std::string> items;
        int checked;
    };
    // A class with a 256-character name gets no item and the next one takes its number, so item
    // numbers count the listed names, not the classes.
    const std::string longName(256, 'x');
    const Case cases[] = {
        {"built-in", {}, {"Interactive", "Wireframe"}, 1},
        {"interactive third", {Class("aaaa", "A"), Class("bbbb", "B"), Class("ctwn", "Interactive")}, {"A", "B", "Interactive"}, 3},
        {"long name skipped", {Class("aaaa", longName), Class("ctwn", "Interactive")}, {"Interactive"}, 1},
    };
    for (const Case& c : cases) {
        Fill(c.classes);
        EXPECT_EQ(RendererMenuItems(), c.items) << c.name;
        EXPECT_EQ(gDocumento3D.rendererItem, c.checked) << c.name;
        EXPECT_EQ(Checked(), std::vector<int>{c.checked}) << c.name;
        std::vector<std::string> appends;
        for (const std::string& i : c.items) appends.push_back("43/" + i);
        EXPECT_EQ(ShellRecorder().menuAppends, appends) << c.name;
    }
    SetRendererClasses({});
}

TEST_F(RendererMenuTest, NothingIsListedWithoutAnEngine) {
    gQuickDraw3DOk = 0;
    ResetRendererMenu();
    ShellRecorder().Reset();
    EXPECT_EQ(RenderersMenu(kRendererMenu), 0);
    EXPECT_TRUE(ShellRecorder().menuAppends.empty());
}

TEST_F(RendererMenuTest, ChoosingMakesANewRendererAndRebuildsOnce) {
    Fill({Class("ctwn", "Interactive"), Class("wrfr", "Wireframe"), Class("gear", "With Settings", true)});
    OpenWindow();
    const RendererRef first = gDocumento3D.renderer;
    View3DRecorder().Reset();
    ShellRecorder().menuChanges.clear();
    SetRenderer(1, kRendererMenu);  // the checked item again
    EXPECT_NE(gDocumento3D.renderer, first);
    EXPECT_EQ(gDocumento3D.renderer->classType, FourCC("ctwn"));
    EXPECT_EQ(View3DRecorder().aggiornaFinestra, 1);
    UpdateVistaQD3D();
    EXPECT_EQ(gVista3D->GetRenderer(), gDocumento3D.renderer);

    SetRenderer(2, kRendererMenu);
    EXPECT_EQ(rendererObjectType, FourCC("wrfr"));
    EXPECT_EQ(gDocumento3D.rendererItem, 2);
    EXPECT_EQ(Checked(), std::vector<int>{2});
    // Item 20 of menu 5 follows the class's settings flag: off for Wireframe, on for the third
    // class.
    EXPECT_EQ(ShellRecorder().menuChanges.back(), "5/20 off");
    SetRenderer(3, kRendererMenu);
    EXPECT_EQ(ShellRecorder().menuChanges.back(), "5/20 on");
    SetRendererClasses({});
}

TEST_F(RendererMenuTest, UnknownNameLeavesTheRendererInPlace) {
    Fill({Class("ctwn", "Interactive"), Class("wrfr", "Wireframe")});
    const RendererRef current = gDocumento3D.renderer;
    // The menu is not rebuilt, so item 2 still reads Wireframe while the list holds only
    // Interactive. The choice must end in one alert and keep the old renderer.
    SetRendererClasses({Class("ctwn", "Interactive")});  // the menu names a class no longer known
    SetRenderer(2, kRendererMenu);
    EXPECT_EQ(gDocumento3D.renderer, current);
    ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlert3DMessage});
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "Q3ObjectHierarchy_GetTypeFromString");
    SetRendererClasses({});
}

}  // namespace
