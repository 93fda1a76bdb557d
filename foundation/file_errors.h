// File-error alerts, and the CR-terminated text lines written on RefNum.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/pascal_string.h"

extern PStr255 stparam[4];  // parameter texts of the next alert
extern int16_t num;         // item returned by the last alert
extern int16_t sererr;      // result of the last line-end write

// Nothing for a result of 0 or more; otherwise the stop alert naming the
// failure, and uscita = 1.
void ioerr2(short result);
// When the stream's error indicator is set: closes the stream (the caller
// must not use or close it again), alerts with the error number and sets
// uscita. Nothing when the indicator is clear.
void ioerrtext(FILE* f);
// The characters of s on RefNum. A failure is alerted only while uscita is
// clear, so a failing export alerts once.
void writeDisco(PStr255 const& s);
// writeDisco, then one byte 13.
void writelnDisco(PStr255 const& s);
// count bytes on RefNum, alerted like writeDisco (the buffered exports).
void writeBlockDisco(const void* bytes, int32_t count);
