/*
 * Writes the data window's text, one page of survey points at a time, and runs the menu that picks
 * the page. faitedati does the rebuild: it brings NumDatiCorr into range, refreshes the menu items
 * if the point count changed, then writes the header and the rows. A choice goes from Do_DatiCorr
 * to MostraPaginaDati, which marks the text stale and lets aggtesti rebuild it. While CalcWindow
 * is set, faitedati hands over to CalcoloArea instead.
 */
#include "views/data_text.h"

#include <algorithm>

#include "files/files_resources.h"
#include "foundation/foundation_resources.h"
#include "foundation/number_format.h"
#include "platform/drawing.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/areas_volumes.h"
#include "terrain/survey_tables.h"

int16_t NumDatiCorr = 1;

namespace {

std::vector<std::string> gMenu;
int32_t gMenuPoints = 0;  // the point count the menu was built for

const PStr255& Hyphens() {
    static const PStr255 line(std::string(66, '-').c_str());
    return line;
}

// Rounds up, with one page even for an empty survey: 0 and 500 points give 1, 501 gives 2.
int32_t Pages(int32_t n) { return std::max<int32_t>(1, (n + kPuntiPagina - 1) / kPuntiPagina); }

}  // namespace

// i counts from 1 and is not checked, so punto[i] must exist.
PStr255 RigaPuntoDati(int32_t i) {
    const puntotNew& p = *punto[i];
    // Copies: the packed record's fields may be misaligned for a reference.
    const double x = p.x, y = p.y, z1 = p.z[0], z2 = p.z[1];
    PStr255 line = formatint(i, 4);
    line += formatreal(x, 12, 3);
    line += formatreal(y, 12, 3);
    line += formatreal(z1, 10, 3);
    line += formatreal(z2, 10, 3);
    line += "  ";
    line += PStr255(p.nome);
    return line;
}

std::vector<std::string> PagineDati(int32_t n) {
    std::vector<std::string> items;
    if (n <= 0) return items;
    for (int32_t p = 1; p <= n / kPuntiPagina; ++p)
        items.push_back(std::to_string(kPuntiPagina * p - kPuntiPagina + 1) + "..." +
                        std::to_string(kPuntiPagina * p));
    // The last, partly filled page: 1200 points end with "1001...1200", while 1000 points leave no
    // remainder and add nothing.
    if (n % kPuntiPagina)
        items.push_back(std::to_string(n / kPuntiPagina * kPuntiPagina + 1) + "..." +
                        std::to_string(n));
    return items;
}

const std::vector<std::string>& MenuPagineDati() { return gMenu; }

std::string TitoloPaginaDati() {
    if (NumDatiCorr < 1 || NumDatiCorr > int32_t(gMenu.size())) return {};
    return gMenu[NumDatiCorr - 1];
}

void faitedati() {
    if (CalcWindow) {
        CalcoloArea();
        return;
    }
    platform::System().SetCursor(platform::kClockCursor);
    // A smaller survey or deleted points can leave the page past the end.
    NumDatiCorr = int16_t(std::clamp<int32_t>(NumDatiCorr, 1, Pages(numpunti)));
    // Page 2 of 700 points runs from 501 to 700. With no points first is 1 and last is 0, so the
    // loop writes no rows.
    const int32_t first = kPuntiPagina * NumDatiCorr - kPuntiPagina + 1;
    const int32_t last = std::min(kPuntiPagina * NumDatiCorr, numpunti);
    // A 1,000-item menu is rebuilt only when the survey's size changed.
    if (numpunti != gMenuPoints) {
        gMenu = PagineDati(numpunti);
        gMenuPoints = numpunti;
    }
    homevid(kDataWindow);
    writelnvid(Hyphens());
    writelnvid(platform::GetIndString(kStrTexts, kStrPointListHeader));
    writelnvid(Hyphens());
    for (int32_t i = first; i <= last; ++i) writelnvid(RigaPuntoDati(i));
    // Must follow the writing, since yvideo is read as the extent of the text.
    SetScrollMax(kDataWindow, true, yvideo);
    SetScrollMax(kDataWindow, false, 300);
    DrawDatiCorr();
    platform::System().SetCursor(platform::kArrowCursor);
}

void aggtesti() {
    if (!nowindow[kDataWindow] && aggdati) faitedati();
    // Cleared even when the window is closed, so the flag does not keep a rebuild pending until it
    // opens.
    aggdati = 0;
}

void MostraPaginaDati(int16_t item) {
    if (item < 1 || item > int32_t(gMenu.size())) return;
    NumDatiCorr = item;
    aggdati = 1;
    aggtesti();
    SetScrollValue(kDataWindow, true, 0);
}

void Do_DatiCorr() {
    if (CalcWindow || nowindow[kDataWindow] || numpunti <= kPuntiPagina) return;
    platform::Port* port = WindowPort(kDataWindow);
    if (!port) return;
    platform::Port* before = platform::GetPort();
    platform::SetPort(port);
    // The conversion uses the current port, so the data window's port is set just for this call
    // and the earlier one put back.
    const Point global = platform::LocalToGlobal(Point{myviewrect[kDataWindow].bottom, 0});
    platform::SetPort(before);
    const int16_t chosen = PopUpMenuAt(kMenuPagineDati, global, NumDatiCorr);
    if (chosen > 0) MostraPaginaDati(chosen);
    DrawDatiCorr();
}
