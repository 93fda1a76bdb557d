// The text of an export on RefNum: lines ended by one CR, gathered into
// blocks of a megabyte. Numbers go through the program's own formatter, so
// the text does not depend on the locale. A failed write is alerted once and
// sets uscita; nothing more is written after it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/pascal_string.h"

class ExportText {
public:
    ExportText();
    ~ExportText() { Flush(); }
    ExportText(const ExportText&) = delete;
    ExportText& operator=(const ExportText&) = delete;

    void Add(std::string_view ascii);
    void Add(char c) {
        Room(1);
        buf_[used_++] = c;
    }
    // Fixed point with decimals, as rtostr writes it.
    void AddReal(double value, int decimals);
    void AddInt(long value);
    // The text with blanks in front up to width (never cut).
    void AddPadded(std::string_view text, int width);
    // As AddPadded, with one blank in front when the text fills or passes the
    // width, so that it never runs into the field before it.
    void AddField(std::string_view text, int width);
    // A text of the program (Mac Roman) as UTF-8, each control character a blank.
    void AddUtf8(PString const& s);
    // UTF-8 text as it is, each control character a blank.
    void AddUtf8(std::string_view utf8);
    // A text of the program as DXF text: Windows-1252 ('?' for what it
    // lacks), each control character a blank, '^' written "^ ".
    void AddDxf(PString const& s);
    void EndLine() { Add('\r'); }
    void Line(std::string_view ascii) {
        Add(ascii);
        EndLine();
    }
    // Hands the gathered bytes to the file.
    void Flush();

private:
    void Room(size_t n) {
        if (buf_.size() - used_ < n) Flush();
    }
    std::vector<char> buf_;
    size_t used_ = 0;
};

// Fixed-point text of value (rtostr's) into out, which holds 340 bytes or
// more for up to 13 decimals: the text's length.
int FixedText(double value, int decimals, char* out);
