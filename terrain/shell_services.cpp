/*
 * Passes requests about windows, menus, status text and the data window to an installed ShellHost.
 * With no host, Recording() is true: many requests are noted in ShellRecorder(), several questions
 * are answered from it, and forwarded calls land on a host that does nothing. Some operations also
 * go through the function pointers of InstalledShellParts(), which work with or without a host.
 * nowindow gates invalidation, text output and closing, so it must stay in step with the windows
 * really open.
 */
#include "terrain/shell_services.h"

#include "foundation/foundation_resources.h"
#include "terrain/survey_tables.h"
#include "terrain/terrain_resources.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/resources.h"
#include "platform/text_encoding.h"

PStr255 StrOperCorr("");
void* thewindow[6] = {};
uint8_t nowindow[6] = {1, 1, 1, 1, 1, 1};
Rect myviewrect[6] = {};
int16_t LarghIcone = 36;
int16_t theitem = 0;
PStr255 nomed("");
PStr255 nomelavoro("");
std::string myFSS;
std::string documentName;
std::string filexyz, filesketra, fileRIB;
PStr255 GenericStr("");
uint8_t aggdati = 0;
int32_t yvideo = 0;
void* htedati = nullptr;
void* calcdialog = nullptr;
uint8_t CalcWindow = 0;
RisultatiCalcT RisCalc = {};
platform::EventRecord myevent;
uint8_t gInBackground = 0, gHasWaitNextEvent = 1, gHasAppearence = 1, gHasColor = 1,
        gNavServicesExists = 1;
uint8_t inizio = 0;
uint8_t fine = 0;
// 72 points per inch over 0.0254 metres per inch, cut to four decimals.
double Puntiml = 2834.6456;
int16_t ParamGrafDia = kDialogDrawing, ParamSezDia = kDialogSections;
uint8_t VediSup[2] = {1, 0};
uint8_t CrossHatch = 0;
int16_t retini[7] = {20, 22, 23, 4, 3, 2, 1};
uint8_t OKGrafTesti = 1;
double scalaImmagineX = 1.0, scalaImmagineY = 1.0;

namespace {

// Plain base-class host, so Host() can hand out a reference without callers testing for null.
ShellHost gNullHost;
ShellHost* gHost = nullptr;
ShellHost& Host() { return gHost ? *gHost : gNullHost; }
bool Recording() { return gHost == nullptr; }

std::string MenuChange(int16_t menu, int16_t item, const char* what) {
    return std::to_string(menu) + "/" + std::to_string(item) + " " + what;
}

}  // namespace

// The pointer is kept, not owned: the host must outlive its use or be replaced by null first.
void SetShellHost(ShellHost* host) { gHost = host; }

ShellParts& InstalledShellParts() {
    static ShellParts parts;
    return parts;
}

ShellRecord& ShellRecorder() {
    static ShellRecord r;
    return r;
}

void DrawOperazCorr() {
    // A closed plan window silences the hosted case only; without a host the text is recorded even
    // then.
    if (nowindow[kPlanWindow] && !Recording()) return;
    if (Recording()) {
        ++ShellRecorder().statusDraws;
        ShellRecorder().statusTexts.push_back(platform::ToUtf8(StrOperCorr));
    }
    Host().DrawStatus();
}

void DrawDatiCorr() {
    if (nowindow[kDataWindow]) return;
    Host().DrawDataHeader();
}

// A depth rather than a flag, so that nested scopes stay active until the outermost one ends.
int ViewOnlyInvalidation::depth_ = 0;

void InvalWind(int16_t window) {
    // Comes before the window test on purpose: the tables count as changed even if the window is
    // closed or the index is out of range.
    if (!ViewOnlyInvalidation::Active()) TablesChanged();
    if (window < 1 || window > 5 || nowindow[window]) return;
    if (Recording()) ShellRecorder().invalidated.push_back(window);
    Host().InvalidateWindow(window);
}

void invalfinestre() {
    for (int16_t w = 1; w <= 5; ++w) InvalWind(w);
}

void setupwindow(int16_t wind, int16_t index) {
    if (Recording()) {
        ShellRecorder().windowsSetUp.push_back({wind, index});
        if (index >= 1 && index <= 5) nowindow[index] = 0;
    }
    Host().SetupWindow(wind, index);
}

int16_t CercaWindowFront() {
    if (Recording()) return ShellRecorder().frontWindow;
    return Host().FrontWindow();
}
void SelectNFWindow(int16_t window) { Host().SelectWindow(window); }
void DoActivate(int16_t window, bool active) { Host().DoActivate(window, active); }
void DrawPallette(int16_t window) {
    if (InstalledShellParts().DrawIconStrip) InstalledShellParts().DrawIconStrip(window);
    Host().DrawPalette(window);
}
void AddPalletteControl(int16_t window) { Host().AddPaletteControl(window); }
void HidePaletteControls() {
    if (InstalledShellParts().HideToolButtons) InstalledShellParts().HideToolButtons();
}
bool PaletteIsOpen() { return InstalledShellParts().PaletteOpen && InstalledShellParts().PaletteOpen(); }
void EnablePalette() {
    if (InstalledShellParts().EnablePaletteTools) InstalledShellParts().EnablePaletteTools();
}

void EnableItem(int16_t menu, int16_t item) {
    if (Recording()) ShellRecorder().menuChanges.push_back(MenuChange(menu, item, "on"));
    Host().SetMenuItemEnabled(menu, item, true);
}

void DisableItem(int16_t menu, int16_t item) {
    if (Recording()) ShellRecorder().menuChanges.push_back(MenuChange(menu, item, "off"));
    Host().SetMenuItemEnabled(menu, item, false);
}

// Checks item n and unchecks the others from first to last: n = 3 over 2..4 gives off, on, off. An
// n outside the range unchecks them all.
void ChkOnOffItem(int16_t menu, int16_t n, int16_t first, int16_t last) {
    for (int16_t i = first; i <= last; ++i) {
        if (Recording())
            ShellRecorder().menuChanges.push_back(MenuChange(menu, i, i == n ? "check" : "uncheck"));
        Host().CheckMenuItem(menu, i, i == n);
    }
}

void AppendMenuItem(int16_t menu, const std::string& text) {
    if (Recording()) ShellRecorder().menuAppends.push_back(std::to_string(menu) + "/" + text);
    Host().AppendMenuItem(menu, text);
}

void SizeWindow(int16_t window, int16_t width, int16_t height) {
    if (Recording())
        ShellRecorder().windowSizes.push_back(std::to_string(window) + " " + std::to_string(width) + "x" +
                                              std::to_string(height));
    Host().SizeWindow(window, width, height);
}

namespace {
std::vector<PStr255> gDataText;
}

const std::vector<PStr255>& DataTextLines() { return gDataText; }

// Starts the text afresh. yvideo restarts at 15 and writelnvid adds 12 a line, so three lines
// leave it at 51. With a host and the data window closed, the old text and extent stay as they
// were.
void homevid(int16_t window) {
    if (nowindow[kDataWindow] && !Recording()) return;
    gDataText.clear();
    if (Recording()) ShellRecorder().dataText.clear();
    Host().ClearDataText();
    yvideo = 15;
}

void writelnvid(PStr255 const& s) {
    if (nowindow[kDataWindow] && !Recording()) return;
    gDataText.push_back(s);
    if (Recording()) ShellRecorder().dataText.push_back(platform::ToUtf8(s));
    Host().AppendDataText(s);
    yvideo += 12;
}

void SetScrollMax(int16_t window, bool vertical, int32_t max) {
    // The range test protects the record's arrays only; the host is called for any window.
    if (Recording() && window >= 1 && window <= 5) {
        ShellRecord& r = ShellRecorder();
        r.scrollMax[window][vertical] = max < 0 ? 0 : max;
        // A lowered maximum pulls the recorded value down with it: value 80 with a new maximum of
        // 50 becomes 50.
        if (r.scrollValue[window][vertical] > r.scrollMax[window][vertical])
            r.scrollValue[window][vertical] = r.scrollMax[window][vertical];
    }
    Host().SetScrollMax(window, vertical, max);
}



void SetWTitle(int16_t window, const PStr255& title) { SetWTitleText(window, platform::ToUtf8(title)); }

void SetWTitleText(int16_t window, const std::string& utf8) {
    if (Recording() && window == kPlanWindow) ShellRecorder().titles.push_back(utf8);
    Host().SetWindowTitle(window, utf8);
}

std::string WindowTitleText(int16_t window) { return Host().WindowTitle(window); }

void SetDocumentName(const std::string& utf8) {
    documentName = utf8;
    nomed = platform::FromUtf8(utf8);
}

// saved_ is copied before Show overwrites StrOperCorr. Nested objects must end in reverse order of
// creation, as scopes do, or an older text would come back last.
StatusText::StatusText(int16_t str129Index) : saved_(StrOperCorr) {
    Show(platform::GetIndString(kStrTexts, str129Index));
}

StatusText::StatusText(const PStr255& text) : saved_(StrOperCorr) { Show(text); }

void StatusText::Show(const PStr255& text) {
    StrOperCorr = text;
    DrawOperazCorr();
}

StatusText::~StatusText() {
    StrOperCorr = saved_;
    DrawOperazCorr();
}

void ResetShellGlobals() {
    StrOperCorr = "";
    gDataText.clear();
    // The handles are only forgotten; no window is closed through the host here.
    for (auto& w : thewindow) w = nullptr;
    for (auto& n : nowindow) n = 1;
    LarghIcone = 36;
    theitem = 0;
    nomed = "";
    nomelavoro = "";
    documentName.clear();
    myFSS.clear();
    aggdati = 0;
    yvideo = 0;
    htedati = nullptr;
    calcdialog = nullptr;
    CalcWindow = 0;
    // Zero bytes give zero registers and a zero length byte, hence an empty label.
    std::memset(&RisCalc, 0, sizeof RisCalc);
    if (InstalledShellParts().Reset) InstalledShellParts().Reset();
    myevent = platform::EventRecord();
    gInBackground = 0;
    inizio = 0;
    fine = 0;
    VediSup[0] = 1;
    VediSup[1] = 0;
    CrossHatch = 0;
    ShellRecorder().Reset();
}

std::vector<std::pair<int16_t, std::string>>& CalcItemTexts() {
    static std::vector<std::pair<int16_t, std::string>> texts;
    return texts;
}

void SetCalcItemText(int16_t item, const PStr255& text) {
    // The raw characters are kept, without conversion to UTF-8. Writing an item twice adds a
    // second entry, so the latest text is the last one with that number.
    if (Recording()) CalcItemTexts().emplace_back(item, std::string(text.Chars(), text.Lengthp()));
    if (InstalledShellParts().SetCalcField) InstalledShellParts().SetCalcField(item, text);
    Host().SetCalcItemText(item, text);
}

platform::Port* WindowPort(int16_t window) {
    if (window < 1 || window > 5) return nullptr;
    // A closed window has no port even when the record holds one for it.
    if (Recording()) return nowindow[window] ? nullptr : ShellRecorder().ports[window];
    return Host().WindowPort(window);
}

int16_t FindContentWindow(Point global, Point& local) {
    if (Recording()) {
        local = ShellRecorder().contentLocal;
        return ShellRecorder().contentWindow;
    }
    return Host().FindContentWindow(global, local);
}

int32_t GetScrollValue(int16_t window, bool vertical) {
    if (window < 1 || window > 5) return 0;
    if (Recording()) return ShellRecorder().scrollValue[window][vertical];
    return Host().GetScrollValue(window, vertical);
}

void SetScrollValue(int16_t window, bool vertical, int32_t value) {
    if (window < 1 || window > 5) return;
    if (Recording()) {
        ShellRecord& r = ShellRecorder();
        // The upper bound must not be below 0 for std::clamp, which SetScrollMax ensures by
        // storing negatives as 0. The maximum starts at 0, so set it first: a value of 130 gives 0
        // before that, and 100 once the maximum is 100.
        r.scrollValue[window][vertical] = std::clamp(value, 0, r.scrollMax[window][vertical]);
    }
    Host().SetScrollValue(window, vertical, value);
}

int32_t GetScrollMax(int16_t window, bool vertical) {
    if (window < 1 || window > 5) return 0;
    if (Recording()) return ShellRecorder().scrollMax[window][vertical];
    return Host().GetScrollMax(window, vertical);
}

double CentroXRotra = 0, CentroYRotra = 0;

void CloseWindow(int16_t window) {
    // An already closed window returns here, so closing twice is harmless and is recorded once.
    if (window < 1 || window > 5 || nowindow[window]) return;
    if (Recording()) ShellRecorder().windowsClosed.push_back(window);
    // The host runs while the handle and the open mark still stand; both are cleared afterwards,
    // with or without a host.
    Host().CloseWindow(window);
    thewindow[window] = nullptr;
    nowindow[window] = 1;
}

void DisablePalette() {
    if (InstalledShellParts().DisablePaletteTools) InstalledShellParts().DisablePaletteTools();
}

int16_t PopUpMenuAt(int16_t menu, Point global, int16_t marked) {
    if (Recording()) {
        ShellRecorder().popUps.push_back(menu);
        // The prepared answer is returned whatever the menu, position or marked item.
        return ShellRecorder().popUpAnswer;
    }
    return Host().PopUpMenu(menu, global, marked);
}
