/*
 * Checks that running a tool of the column reaches the right operation. The fixture fills the
 * hooks with lambdas that write their name and argument into calls; a test then uses RunTool and
 * compares that log, or the button states held by ToolButtonsRecorder.
 */
#include "shell/tool_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/calculator.h"
#include "tests/shell/shell_fixture.h"

namespace {

class ToolColumnTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ShellHooks& h = Hooks();
        // The returned lambda copies s, since the parameter is gone by the time the hook runs.
        auto log = [this](std::string s) { return [this, s] { calls.push_back(s); }; };
        auto logInt = [this](std::string s) {
            return [this, s](int16_t n) { calls.push_back(s + "(" + std::to_string(n) + ")"); };
        };
        // Logs the section number seen during the call, so RunTool must store the variant in
        // SezCorrente before it.
        h.FaiSezioneCorrente = [this] { calls.push_back("FaiSezione " + std::to_string(SezCorrente)); };
        h.DisSegmento = log("DisSegmento");
        h.DisPoligono = log("DisPoligono");
        h.SelRettCalc = logInt("SelRettCalc");
        h.DisPolCalc = logInt("DisPolCalc");
        h.FaiNuovopunto = logInt("FaiNuovopunto");
        h.MuoviZpunti = log("MuoviZpunti");
        h.MuoviZprecedente = log("MuoviZprecedente");
        h.SpostaNodoTria = log("SpostaNodoTria");
        h.SpostaZpunti = log("SpostaZpunti");
        h.SpostaPunti = log("SpostaPunti");
    }
    std::vector<std::string> calls;
};

TEST_F(ToolColumnTest, EachToolAndVariantRunsItsOperation) {
    struct Case {
        int16_t tool, variant;
        const char* call;
    };
    // Row order matters: variant 0 of tool 6 repeats the variant used last, which is 2 from the
    // row before, hence DisPolCalc(1).
    const Case cases[] = {
        {1, 3, "FaiSezione 3"},    {2, 0, "DisSegmento"},      {3, 0, "DisPoligono"},
        {4, 0, "SelRettCalc(1)"},  {5, 0, "SelRettCalc(0)"},   {6, 1, "DisPolCalc(0)"},
        {6, 2, "DisPolCalc(1)"},   {6, 0, "DisPolCalc(1)"},    // the remembered variant
        {8, 1, "FaiNuovopunto(0)"}, {8, 2, "FaiNuovopunto(1)"}, {9, 1, "MuoviZpunti"},
        {9, 2, "MuoviZprecedente"}, {10, 0, "SpostaNodoTria"}, {11, 0, "SpostaZpunti"},
        {12, 0, "SpostaPunti"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tool) + "/" + std::to_string(c.variant));
        calls.clear();
        RunTool(c.tool, c.variant);
        EXPECT_EQ(calls, (std::vector<std::string>{c.call}));
        EXPECT_EQ(ToolButtonsRecorder().value[c.tool], 0);  // released after the tool
    }
    EXPECT_EQ(ToolButtonsRecorder().menuValue[6], 2);
    EXPECT_EQ(SezCorrente, 3);
}

TEST_F(ToolColumnTest, ToolsWithoutTheirOperationAreDisabled) {
    Hooks().SpostaNodoTria = nullptr;
    Hooks().DisPoligono = nullptr;
    // The recorded enabled flags are brought up to date by this call, after the hooks have been
    // cleared.
    RefreshToolButtons();
    for (int16_t t = 1; t <= kToolCount; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(ToolButtonsRecorder().enabled[t], t != 10 && t != 3);
    }
    RunTool(10, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ToolColumnTest, TheCalculatorsButtonFollowsTheCalculator) {
    // Unlike the tools in the table above, 7 keeps its button at 1 after RunTool returns, until
    // the calculator is closed.
    RunTool(7, 0);
    EXPECT_EQ(CalcWindow, 1);
    EXPECT_EQ(ToolButtonsRecorder().value[7], 1);
    RunTool(7, 0);  // a second click only brings it forward
    EXPECT_EQ(ToolButtonsRecorder().value[7], 1);
    ChiudiCalcolatrice();  // the close box
    EXPECT_EQ(ToolButtonsRecorder().value[7], 0);
}

}  // namespace
