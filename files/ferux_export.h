// The Ferux model file (File command 22, Export item 4): a 213-byte
// big-endian header, then one 134-byte record per triangle whose first 62
// bytes and plan positions are little-endian and whose elevations are
// big-endian. Positions in centimetres from the plan sheet's origin,
// elevations in centimetres above ZrifGlob.
#pragma once

#include <cstdint>

#include "foundation/pascal_string.h"

// The most triangles the header's 16-bit count can name.
constexpr int32_t kFeruxMaxTriangoli = 32767;

// The whole file on the open RefNum. With no points (or no extent north)
// beeps; with more triangles than kFeruxMaxTriangoli alerts; in both cases
// writes nothing and sets uscita, so that the file is dropped.
void ScriviFerux();
// The triangle records.
void DatiCmWrite();
// A text as its length byte and its characters.
void scriviS(PStr255 const& s);
