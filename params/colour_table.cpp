/*
 * Holds the live colour table and the services built on it. ColoreFisso supplies the built-in
 * entries used when no valid file is read, and RebuildColourMenu makes the menu match the table,
 * so it has to be called after the table or the current colour changes.
 */
#include "params/colour_table.h"

#include <algorithm>
#include <cstring>

#include "foundation/foundation_resources.h"
#include "params/params_resources.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"

// Black only, until the colour settings are read.
ColoreT ArrColori[kMaxColori] = {{{5, 'B', 'l', 'a', 'c', 'k'}, {0, 0, 0}, 1}};
int16_t ColoriPresenti = 1;
int16_t colorCorrenteLinea = 2;

ColoreT ColoreFisso(int16_t n) {
    static const RGBColor kTints[kColoriFissi] = {
        {0, 0, 0},          {65535, 7033, 4531},  {5528, 49151, 8083},    {4729, 5167, 65535},
        {2618, 65535, 64907}, {65535, 4114, 44860}, {64034, 65535, 5125}};
    n = std::clamp<int16_t>(n, 1, kColoriFissi);
    ColoreT c{};
    // Colour 1 takes string kStrFirstColourName itself, colour 7 the sixth after it.
    const PStr255 name = platform::GetIndString(kStrTexts, int16_t(kStrFirstColourName - 1 + n));
    c.nome[0] = static_cast<unsigned char>(std::min<int>(name.Lengthp(), 21));
    std::memcpy(c.nome + 1, name.Chars(), c.nome[0]);
    c.colore = kTints[n - 1];
    c.penna = n;
    return c;
}

// At least 1, so pen 1 stays valid even with an empty menu.
int16_t NumeroPenne() { return std::max<int16_t>(1, platform::CountMenuItems(kMenuPenne)); }

void RebuildColourMenu() {
    platform::DeleteAllMenuItems(kMenuColori);
    for (int16_t i = 0; i < ColoriPresenti; ++i)
        platform::AppendMenuItem(kMenuColori, PStr255(ArrColori[i].nome));
    ChkOnOffItem(kMenuColori, ColorCorrente, 1, ColoriPresenti);
}
