// Printing: the plan, the section sheet and the axonometric view at the
// drawing scale, tiled over as many pages as the sheet needs; the data
// window's text page by page. The page format and the print settings are kept
// between operations.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/pascal_string.h"
#include "platform/printing.h"

// Null until the first page set-up, print dialog or default completion.
extern std::optional<platform::PageFormat> hPageFormat;
extern std::optional<platform::PrintSettings> hPrintSettings;

// Forgets the kept format and settings (start-up).
void setupprport();
// Completes the kept format and settings with the printer's defaults.
int16_t DoDefault();
// File > Page Setup; 128 when cancelled.
int16_t DoPageSetupDialog();
// The print dialog; 0 when confirmed and nothing failed.
int16_t DoPrintSetup();
// Prints window n with the kept format and settings (or the defaults).
int16_t DoPrint(int16_t n);
// Windows 1 to 3 as views, any other as the data window's text.
int16_t print_dis(int16_t n, const platform::PageFormat& format,
                  const platform::PrintSettings& settings);

// The page's printable size in whole points.
int32_t PageWidth(const platform::PageFormat& format);
int32_t PageHeight(const platform::PageFormat& format);

// Tiles of a sheet of w x h points on pages of pw x ph points: the quotients
// rounded up, at least one page.
struct PageTiles {
    int32_t rows = 0, columns = 0;
};
PageTiles TilesOf(int32_t w, int32_t h, int32_t pw, int32_t ph);

// The data text broken into lines that fit width points in the printing font.
std::vector<PStr255> BreakTextLines(const std::vector<PStr255>& text, int32_t width);
