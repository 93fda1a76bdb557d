// What the terrain model, the settings, the file formats and the views use of
// the application shell: its globals and operations. The Qt shell installs a
// ShellHost; without one (tests) the operations are recorded and do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pascal_string.h"
#include "platform/events.h"
#include "platform/qd_types.h"

namespace platform {
class Port;
}

// Window indices.
enum : int16_t { kPlanWindow = 1, kSectionWindow = 2, kAxonWindow = 3, kDataWindow = 4, k3DWindow = 5 };

// Calculator result record.
#pragma pack(push, 2)
struct RisultatiCalcT {
    double registro[20];         // 0 the memory, 1 the accumulator, 2 the display, 3.. results
    int16_t numVertici;          // vertex count of the measuring polygon
    unsigned char etichetta[21];  // label of the displayed value, length-prefixed, at most 20 characters
};
#pragma pack(pop)
static_assert(offsetof(RisultatiCalcT, etichetta) == 162);

extern PStr255 StrOperCorr;       // status text of the plan window
extern void* thewindow[6];        // windows by index 1..5 (platform handles)
extern uint8_t nowindow[6];       // 1 while that window is closed
extern Rect myviewrect[6];        // drawing area of each window
extern int16_t LarghIcone;        // width of the plan's tool column
extern int16_t theitem;           // item of the menu command being run
extern PStr255 nomed;             // name of the current document (Mac Roman)
extern PStr255 nomelavoro;        // job name, a copy of nomed
extern std::string documentName;  // nomed as the file system holds it (UTF-8): the name shown
extern std::string myFSS;         // path of the current document
extern std::string filexyz, filesketra, fileRIB;  // proposed export names (UTF-8)
extern PStr255 GenericStr;
extern uint8_t aggdati;           // the data window's text is stale
extern int32_t yvideo;            // vertical extent of the data window's text (pixels)
extern void* htedati;             // the data window's text, null while closed
extern void* calcdialog;          // the calculator, null while closed
extern uint8_t CalcWindow;        // 1 while the calculator is open
extern RisultatiCalcT RisCalc;
extern platform::EventRecord myevent;
extern uint8_t gInBackground, gHasWaitNextEvent, gHasAppearence, gHasColor, gNavServicesExists;
extern uint8_t inizio;            // start-up mode of the settings families
extern uint8_t fine;              // the event loop ends
extern double Puntiml;            // typographic points per metre of paper
extern int16_t ParamGrafDia, ParamSezDia;
extern uint8_t VediSup[2];        // surface 1 and surface 2 shown
extern uint8_t CrossHatch;
extern int16_t retini[7];
extern uint8_t OKGrafTesti;
extern double scalaImmagineX, scalaImmagineY;

// Menus by resource number; item 0 stands for the whole menu.
enum : int16_t { kFileMenu = 2, kEditMenu = 3, kMenu5 = 5, kMenu6 = 6, kZoomMenu = 7,
                 kExportMenu = 41, kImportMenu = 42 };

// The shell's side of these operations, installed by the program.
class ShellHost {
public:
    virtual ~ShellHost() = default;
    virtual void DrawStatus() {}
    virtual void DrawDataHeader() {}
    virtual void InvalidateWindow(int16_t window) {}
    virtual void SetupWindow(int16_t resource, int16_t index) {}
    virtual void SetMenuItemEnabled(int16_t menu, int16_t item, bool enabled) {}
    virtual void CheckMenuItem(int16_t menu, int16_t item, bool checked) {}
    virtual void DoActivate(int16_t window, bool active) {}
    virtual void DrawPalette(int16_t window) {}
    virtual void AddPaletteControl(int16_t window) {}
    virtual void HidePaletteControls() {}
    virtual bool PaletteIsOpen() { return false; }
    virtual void EnablePalette() {}
    virtual void SelectWindow(int16_t window) {}
    virtual int16_t FrontWindow() { return -1; }  // index 1..5, -1 none
    virtual void AppendDataText(const PStr255& line) {}
    virtual void ClearDataText() {}
    virtual void SetScrollMax(int16_t window, bool vertical, int32_t max) {}
    virtual void SetCalcItemText(int16_t item, const PStr255& text) {}
    virtual void SetScrollValue(int16_t window, bool vertical, int32_t value) {}
    virtual void SetWindowTitle(int16_t window, const std::string& utf8) {}
    virtual std::string WindowTitle(int16_t window) { return {}; }
    virtual void CloseWindow(int16_t window) {}
    virtual void DisablePalette() {}
    // The backing port of window 1..5 (null while closed).
    virtual platform::Port* WindowPort(int16_t window) { return nullptr; }
    // The window 1..5 whose content holds the global point, with the point
    // in that window's coordinates; -1 when none.
    virtual int16_t FindContentWindow(Point global, Point& local) { return -1; }
    // The scroll bars of windows 1..4: the value (kept within 0..max) and the maximum.
    virtual int32_t GetScrollValue(int16_t window, bool vertical) { return 0; }
    virtual int32_t GetScrollMax(int16_t window, bool vertical) { return 0; }
    // Pops MENU menu up at a global point with item marked; the item chosen, 0 none.
    virtual int16_t PopUpMenu(int16_t menu, Point global, int16_t marked) { return 0; }
    // Appends an item to a menu filled at run time (the renderer menu).
    virtual void AppendMenuItem(int16_t menu, const std::string& text) {}
    // Gives window 1..5 a port of width x height pixels (a refused size undone).
    virtual void SizeWindow(int16_t window, int16_t width, int16_t height) {}
};

void SetShellHost(ShellHost* host);  // null: the recording stand-in

// The shell's own parts behind some of these operations (the icon strip, the
// tool column and palette, the calculator), installed by the shell at
// start-up (InstallShellServices); unset, those operations do nothing.
struct ShellParts {
    void (*DrawIconStrip)(int16_t window) = nullptr;
    void (*HideToolButtons)() = nullptr;
    bool (*PaletteOpen)() = nullptr;
    void (*EnablePaletteTools)() = nullptr;
    void (*DisablePaletteTools)() = nullptr;
    void (*SetCalcField)(int16_t item, const PStr255& text) = nullptr;
    void (*Reset)() = nullptr;  // the calculator, tool column and palette as at start-up
};
ShellParts& InstalledShellParts();

// Recording stand-in, for tests.
struct ShellRecord {
    int statusDraws = 0;
    std::vector<std::string> statusTexts;  // UTF-8 text at each DrawOperazCorr
    std::vector<int16_t> invalidated;
    std::vector<std::pair<int16_t, int16_t>> windowsSetUp;
    std::vector<std::string> menuChanges;  // "menu/item on|off|check|uncheck"
    std::vector<std::string> dataText;     // lines of the data window
    std::vector<std::string> titles;       // UTF-8 titles given to the plan window
    std::vector<int16_t> windowsClosed;
    std::vector<std::string> menuAppends;  // "menu/text" of each item appended
    std::vector<std::string> windowSizes;  // "window WxH" of each SizeWindow
    platform::Port* ports[6] = {};         // WindowPort answers, set by tests
    int32_t scrollValue[6][2] = {};        // scroll bars: [window][vertical]
    int32_t scrollMax[6][2] = {};
    int16_t contentWindow = -1;            // FindContentWindow's answer
    int16_t frontWindow = -1;              // CercaWindowFront's answer
    Point contentLocal{0, 0};
    std::vector<int16_t> popUps;           // menus popped up
    int16_t popUpAnswer = 0;               // the item they answer
    void Reset() { *this = ShellRecord(); }
};
ShellRecord& ShellRecorder();

void DrawOperazCorr();
void DrawDatiCorr();
// Invalidate window 1 to 5, or all. Each counts as a change of the tables
// (TablesChanged) unless made inside a ViewOnlyInvalidation.
void InvalWind(int16_t window);
void invalfinestre();
// Invalidations made while one lives change only what is shown (a zoom, a
// scroll, a selection, a display switch), not the survey's tables.
class ViewOnlyInvalidation {
public:
    ViewOnlyInvalidation() { ++depth_; }
    ~ViewOnlyInvalidation() { --depth_; }
    ViewOnlyInvalidation(const ViewOnlyInvalidation&) = delete;
    ViewOnlyInvalidation& operator=(const ViewOnlyInvalidation&) = delete;
    static bool Active() { return depth_ > 0; }

private:
    static int depth_;
};
void setupwindow(int16_t wind, int16_t index);
int16_t CercaWindowFront();  // index of the front window, -1 when none of the five
void SelectNFWindow(int16_t window);
void DoActivate(int16_t window, bool active);
void DrawPallette(int16_t window);
void AddPalletteControl(int16_t window);
void HidePaletteControls();
bool PaletteIsOpen();
void EnablePalette();
void EnableItem(int16_t menu, int16_t item);
void DisableItem(int16_t menu, int16_t item);
void ChkOnOffItem(int16_t menu, int16_t n, int16_t first, int16_t last);
void AppendMenuItem(int16_t menu, const std::string& text);
void SizeWindow(int16_t window, int16_t width, int16_t height);
void homevid(int16_t window);
void writelnvid(PStr255 const& s);
// The data window's text as written since the last homevid, line by line.
const std::vector<PStr255>& DataTextLines();
void SetScrollMax(int16_t window, bool vertical, int32_t max);
void SetScrollValue(int16_t window, bool vertical, int32_t value);
void SetWTitle(int16_t window, const PStr255& title);
void SetWTitleText(int16_t window, const std::string& utf8);
std::string WindowTitleText(int16_t window);  // empty without a window
// Names the document: documentName as given, nomed its Mac Roman form.
void SetDocumentName(const std::string& utf8);

// Saves the status text and shows text (a string of list 129 by index, or
// given) for the length of an operation; the destructor puts the old back.
class StatusText {
public:
    explicit StatusText(int16_t str129Index);
    explicit StatusText(const PStr255& text);
    ~StatusText();
    void Show(const PStr255& text);

private:
    PStr255 saved_;
};

// Resets every shell global to its start-up value (tests, start-up).
void ResetShellGlobals();

// Writes text into an item of the open calculator (the stand-in records it).
void SetCalcItemText(int16_t item, const PStr255& text);
std::vector<std::pair<int16_t, std::string>>& CalcItemTexts();  // the stand-in's record

platform::Port* WindowPort(int16_t window);
int16_t FindContentWindow(Point global, Point& local);
int32_t GetScrollValue(int16_t window, bool vertical);
int32_t GetScrollMax(int16_t window, bool vertical);

// Centre of the roto-translation, metres; the importers put it at the centre
// of the plan's sheet when they open the plan window.
extern double CentroXRotra, CentroYRotra;

// Disposes window 1 to 5 and marks it closed (no questions asked).
void CloseWindow(int16_t window);
void DisablePalette();
// Pops MENU menu up at a global point (the recording stand-in answers
// popUpAnswer); the item chosen, 0 none.
int16_t PopUpMenuAt(int16_t menu, Point global, int16_t marked);
