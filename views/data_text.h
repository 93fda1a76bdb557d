// The data window's text: one page of up to 500 points, one line each, or the
// measuring polygon's report while the calculator is open; the page menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pascal_string.h"

constexpr int32_t kPuntiPagina = 500;
constexpr int16_t kMenuPagineDati = 32;  // the page pop-up, filled at run time

extern int16_t NumDatiCorr;  // the page shown, from 1

// The line of point i: number, x, y, z1, z2 (metres as stored), then two
// blanks and the name. A number too long for its field widens it.
PStr255 RigaPuntoDati(int32_t i);
// The page menu's items for a survey of n points: "1...500", "501...1000"...
std::vector<std::string> PagineDati(int32_t n);
// The items the menu holds now (rebuilt by faitedati when the page count changed).
const std::vector<std::string>& MenuPagineDati();
// The title of the page shown: its menu item, empty when there is none.
std::string TitoloPaginaDati();

// Rebuilds the text now. The page is kept within the pages the survey has.
void faitedati();
// Rebuilds when the data window is open and the text is stale; clears aggdati.
void aggtesti();
// Shows page item (1-based) of the page menu from its top.
void MostraPaginaDati(int16_t item);
// The page selector, on a click in the data window outside its text: the
// page menu pops up at the page box with the page shown marked; a choice
// lists that page. Nothing with 500 points or fewer, or while the
// calculator is open.
void Do_DatiCorr();
