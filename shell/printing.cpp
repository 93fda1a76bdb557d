/*
 * Prints one window as a job: the views as tiles of a sheet, the data window as lines of text.
 * DoPrint picks the kept or default format and settings and hands them to print_dis, which holds a
 * JobBracket for the whole job and chooses PrintPicture or PrintTesto. Both open a document, count
 * the pages in the chosen range for PageProgress, and then for each such page begin it, reset its
 * port with StartPage, draw and end it. The views are drawn by the same drawdisp as on screen, so
 * PrintPicture first rewrites the view's global scale, origin and grid for paper.
 */
#include "shell/printing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "params/section_settings.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "terrain/triangulation.h"
#include "views/clipboard_pictures.h"
#include "views/plan_drawing.h"
#include "views/transforms.h"
#include "terrain/view_state.h"

std::optional<platform::PageFormat> hPageFormat;
std::optional<platform::PrintSettings> hPrintSettings;

namespace {

// Baselines fall at kTextAscent plus whole line heights: 9, 20, 31 and so on down the page.
constexpr int32_t kTextLineHeight = 11;
constexpr int16_t kTextFont = 4;  // the monospaced family
constexpr int16_t kTextSize = 9;
constexpr int16_t kTextAscent = 9;

// Port coordinates are 16-bit. A bare cast would wrap 40000 to -25536 and throw the edge to the
// other side; clamped, it stays far off the page at 32767.
int16_t Clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -32768, 32767)); }

// The port current before the job, and the cursors around it.
class JobBracket {
public:
    // okstampa is 1 exactly as long as this object lives, so each way out of the job, errors and
    // cancelling included, sets it back to 0.
    JobBracket() : port_(platform::GetPort()) {
        platform::System().SetCursor(platform::kClockCursor);
        okstampa = 1;
    }
    ~JobBracket() {
        okstampa = 0;
        // The port is restored before SetOrigin, which acts on whichever port is current.
        platform::SetPort(port_);
        platform::SetOrigin(0, 0);
        platform::System().SetCursor(platform::kArrowCursor);
    }

private:
    platform::Port* port_;
};

// Makes the page's port current with a clean state for the drawing.
void StartPage(platform::Port* page, int32_t w, int32_t h) {
    // Each page comes with its own port, so nothing set on the page before can be counted on. The
    // font is not set here; PrintTesto sets its own after this call.
    platform::SetPort(page);
    platform::SetOrigin(0, 0);
    platform::ClipRect(Rect{0, 0, Clamp16(h), Clamp16(w)});
    platform::PenNormal();
    platform::ForeColor(platform::kBlackColor);
}

bool InRange(int32_t page, const platform::PrintSettings& s) {
    return page >= s.firstPage && page <= s.lastPage;
}

// The pages of 1..total in the range.
int32_t PagesInRange(int64_t total, const platform::PrintSettings& s) {
    // With 6 pages in all and a range of 3 to 9 the result is 6 - 3 + 1 = 4; a range of 8 to 9
    // gives -1, which is raised to 0.
    const int64_t first = std::max<int64_t>(1, s.firstPage), last = std::min<int64_t>(total, s.lastPage);
    return int32_t(std::max<int64_t>(0, last - first + 1));
}

// "Printing page k of n" in the status line while the job runs; between
// pages Command-period stops it.
class PageProgress {
public:
    explicit PageProgress(int32_t pages) : pages_(pages) {}
    // False when the user asked to stop before the next page.
    bool Next() {
        // The first page never asks: the test of page_ comes first and skips checkuscita.
        if (++page_ > 1 && checkuscita()) return false;
        const PStr255 text = ConCat2(ConCat2(ConCat2(platform::GetIndString(kStrTexts, kStrPrintingPage),
                                                     formatint(page_, 1)),
                                             platform::GetIndString(kStrTexts, kStrPageOf)),
                                     formatint(pages_, 1));
        // The status text is made with the first page printed, so a job with no page in range
        // shows none, and it goes away with this object.
        if (status_)
            status_->Show(text);
        else
            status_.emplace(text);
        return true;
    }

private:
    int32_t pages_, page_ = 0;
    std::optional<StatusText> status_;
};

int16_t PrintPicture(int16_t n, const platform::PageFormat& format,
                     const platform::PrintSettings& settings) {
    // The per-view arrays count from 0, the windows from 1.
    const int k = n - 1;
    const int32_t w = PageWidth(format), h = PageHeight(format);
    if (w <= 0 || h <= 0) return platform::kPrintFailed;
    // Built before the first change to the globals of view k and alive until whichever return ends
    // the job.
    KeptView kept(k);
    int16_t err = platform::kPrintOk;
    auto job = platform::Printing().BeginDocument(WindowTitleText(n).empty() && n == kPlanWindow
                                                      ? documentName
                                                      : WindowTitleText(n),
                                                  format, settings, err);
    if (!job) return err;
    // From here the view is measured at the drawing scale in printed points instead of the
    // screen's zoom, and the grid spans the whole sheet, not one page.
    scalavid[k] = Puntiml / scaladis[k];
    larggriglia[k] = largpunti[k];
    altgriglia[k] = altpunti[k];
    DerivePlanQuantities();
    int64_t v0 = 0, h0 = 0;
    if (n == kSectionWindow) {
        ComputeSectionLayout();
        // The section sheet is tiled over the plan's sheet turned a quarter.
        largpunti[1] = int16_t(std::trunc(0.5 + altfoglio[0] * punticm));
        altpunti[1] = int16_t(std::trunc(0.5 + largfoglio[0] * punticm));
    } else {
        PrintScaleSheet(k);
        SheetOriginAtPrintScale(k, v0, h0);
    }
    // Read only now, because the branches above set the sheet's size in points that the tiling
    // divides.
    const PageTiles tiles = TilesOf(largpunti[k], altpunti[k], w, h);
    PageProgress progress(PagesInRange(int64_t(tiles.rows) * tiles.columns, settings));
    int32_t page = 0;
    // Pages are numbered down each column before moving right: with 2 rows and 3 columns, page 3
    // is the top of the second column. The number advances for skipped tiles too, so the range
    // always refers to the full tiling.
    for (int32_t c = 1; c <= tiles.columns; ++c)
        for (int32_t r = 1; r <= tiles.rows; ++r) {
            ++page;
            if (!InRange(page, settings)) continue;
            if (!progress.Next()) {
                job->Abort();
                return platform::kPrintCancelled;
            }
            platform::Port* port = job->BeginPage();
            if (!port) continue;
            origleft[k] = h0 + int64_t(c - 1) * w;
            // The vertical origin steps by a page height per row, adding for the section and
            // subtracting for the other views, whose vertical origin runs the other way.
            origtop[k] = n == kSectionWindow ? v0 + int64_t(r - 1) * h : v0 - int64_t(r - 1) * h;
            // The whole grid's rectangle, shifted so that this tile's corner falls at 0, 0 of the
            // page. With a 1000-point grid and 700-point pages, row 2 gets top -700 and bottom
            // 300; the page's clip cuts the rest.
            rectgriglia[k] = Rect{Clamp16(int64_t(1 - r) * h), Clamp16(int64_t(1 - c) * w),
                                  Clamp16(altgriglia[k] - int64_t(r - 1) * h),
                                  Clamp16(larggriglia[k] - int64_t(c - 1) * w)};
            StartPage(port, w, h);
            drawdisp(n);
            job->EndPage();
        }
    return job->EndDocument();
}

int16_t PrintTesto(int16_t n, const platform::PageFormat& format,
                   const platform::PrintSettings& settings) {
    const int32_t w = PageWidth(format);
    int32_t bottom = PageHeight(format);
    // Trims the height so that whole lines remain. For 783 points: 763 % 11 is 4, so bottom
    // becomes 783 - 4 - 20 = 759, and (759 - 20) / 11 gives 67 lines a page.
    bottom = bottom - ((bottom - 20) % kTextLineHeight) - 20;
    const int32_t perPage = (bottom - 20) / kTextLineHeight;
    if (w <= 0 || perPage <= 0) return platform::kPrintFailed;
    int16_t err = platform::kPrintOk;
    auto job = platform::Printing().BeginDocument(WindowTitleText(n), format, settings, err);
    if (!job) return err;
    std::vector<PStr255> lines;
    {
        // Measured in the printing font on a port of its own.
        platform::NullPort measure;
        platform::Port* before = platform::GetPort();
        platform::SetPort(&measure);
        platform::TextFont(kTextFont);
        platform::TextSize(kTextSize);
        lines = BreakTextLines(DataTextLines(), w);
        platform::SetPort(before);
    }
    // Every page is printed: the text has no page limit.
    const size_t pages = std::max<size_t>(1, (lines.size() + perPage - 1) / perPage);
    PageProgress progress(PagesInRange(int64_t(pages), settings));
    for (size_t p = 0; p < pages; ++p) {
        if (!InRange(int32_t(p + 1), settings)) continue;
        if (!progress.Next()) {
            job->Abort();
            return platform::kPrintCancelled;
        }
        platform::Port* port = job->BeginPage();
        if (!port) continue;
        StartPage(port, w, PageHeight(format));
        platform::TextFont(kTextFont);
        platform::TextSize(kTextSize);
        platform::TextFace(0);
        const size_t first = p * perPage, last = std::min(lines.size(), first + perPage);
        for (size_t i = first; i < last; ++i) {
            platform::MoveTo(0, int16_t((i - first) * kTextLineHeight + kTextAscent));
            platform::DrawString(lines[i]);
        }
        job->EndPage();
    }
    return job->EndDocument();
}

}  // namespace

int32_t PageWidth(const platform::PageFormat& f) {
    // Each edge is truncated before subtracting, so edges of 18.7 and 576.9 give 576 - 18 = 558,
    // not 558.2.
    return int32_t(std::trunc(f.right)) - int32_t(std::trunc(f.left));
}

int32_t PageHeight(const platform::PageFormat& f) {
    return int32_t(std::trunc(f.bottom)) - int32_t(std::trunc(f.top));
}

PageTiles TilesOf(int32_t w, int32_t h, int32_t pw, int32_t ph) {
    // Without this a page of no size would divide by zero; the caller gets 0 rows and 0 columns.
    if (pw <= 0 || ph <= 0) return {};
    // Rounded up: a sheet that fits a whole number of pages gets no blank row
    // or column; an empty sheet still prints one page.
    auto count = [](int32_t extent, int32_t page) {
        // For pages of 500 points, an extent of 1000 gives 2 and 1001 gives 3. A negative extent
        // counts as 0. The sum is 64-bit so that it cannot overflow.
        return int32_t(std::max<int64_t>(1, (int64_t(std::max(extent, 0)) + page - 1) / page));
    };
    return PageTiles{count(h, ph), count(w, pw)};
}

std::vector<PStr255> BreakTextLines(const std::vector<PStr255>& text, int32_t width) {
    std::vector<PStr255> out;
    for (const PStr255& line : text) {
        const int len = line.Lengthp();
        int start = 1;
        // Runs at least once, so an empty line stays as one empty line. Positions count from 1, as
        // in any Pascal string.
        do {
            // The longest run from start that fits, broken after a blank when it can be.
            int end = start, lastBlank = 0;
            PStr255 run("");
            while (end <= len) {
                PStr255 trial = run;
                trial += char(line[end]);
                // The first character of a run is taken even when it alone is wider than width;
                // otherwise start would never advance.
                if (platform::StringWidth(trial) > width && end > start) break;
                run = trial;
                if (line[end] == ' ') lastBlank = end;
                ++end;
            }
            // The blank stays at the end of its line. With room for 10 characters, "alpha beta
            // gamma" stops at 11, goes back to the blank at 6 and gives "alpha " and "beta gamma".
            if (end <= len && lastBlank >= start) end = lastBlank + 1;
            out.push_back(line.Copy(start, end - start));
            start = end;
        } while (start <= len);
    }
    return out;
}

void setupprport() {
    hPageFormat.reset();
    hPrintSettings.reset();
}

// Fills in only what is absent and stores a value only when the printer delivered it, so after a
// failure the missing part is still empty and the next call tries again.
int16_t DoDefault() {
    int16_t err = platform::kPrintOk;
    if (!hPageFormat) {
        platform::PageFormat f;
        err = platform::Printing().DefaultFormat(f);
        if (err == platform::kPrintOk) hPageFormat = f;
    }
    if (err == platform::kPrintOk && !hPrintSettings) {
        platform::PrintSettings s;
        err = platform::Printing().DefaultSettings(s);
        if (err == platform::kPrintOk) hPrintSettings = s;
    }
    return err;
}

int16_t DoPageSetupDialog() {
    const int16_t err = DoDefault();
    if (err != platform::kPrintOk) return err;
    platform::System().SetCursor(platform::kArrowCursor);
    // The dialog edits a copy, so cancelling or failing leaves the kept format as it was.
    platform::PageFormat f = *hPageFormat;
    const int16_t result = platform::Printing().PageSetupDialog(f);
    if (result == platform::kPrintOk) hPageFormat = f;
    return result;
}

int16_t DoPrintSetup() {
    const int16_t err = DoDefault();
    if (err != platform::kPrintOk) return err;
    platform::System().SetCursor(platform::kArrowCursor);
    platform::PrintSettings s = *hPrintSettings;
    const int16_t result = platform::Printing().PrintDialog(*hPageFormat, s);
    if (result == platform::kPrintOk) hPrintSettings = s;
    return result;
}

// Defaults fetched here serve this job only; unlike DoDefault, it does not store them in the kept
// format and settings.
int16_t DoPrint(int16_t n) {
    platform::PageFormat f;
    platform::PrintSettings s;
    int16_t err = platform::kPrintOk;
    if (hPageFormat)
        f = *hPageFormat;
    else
        err = platform::Printing().DefaultFormat(f);
    if (err == platform::kPrintOk) {
        if (hPrintSettings)
            s = *hPrintSettings;
        else
            err = platform::Printing().DefaultSettings(s);
    }
    if (err != platform::kPrintOk) return err;
    return print_dis(n, f, s);
}

int16_t print_dis(int16_t n, const platform::PageFormat& format,
                  const platform::PrintSettings& settings) {
    JobBracket bracket;
    if (n >= kPlanWindow && n <= kAxonWindow) return PrintPicture(n, format, settings);
    return PrintTesto(n, format, settings);
}
