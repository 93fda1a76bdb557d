/*
 * Gathers export text in one block of fixed size and hands it to writeBlockDisco when room runs
 * out or on Flush. Numbers are formatted straight into the block once Room has made space. The
 * object must be flushed or destroyed before the file is closed, or its last bytes come too late.
 */
#include "files/export_text.h"

#include <charconv>
#include <cstring>
#include <string>

#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/pas_utils.h"
#include "platform/text_encoding.h"

namespace {
constexpr size_t kBlockBytes = 1 << 20;
constexpr size_t kNumberRoom = 400;  // the longest fixed text of a double with 13 decimals, and more
}  // namespace

ExportText::ExportText() : buf_(kBlockBytes) {}

void ExportText::Flush() {
    if (used_ > 0 && !uscita) writeBlockDisco(buf_.data(), static_cast<int32_t>(used_));
    // Emptied even when nothing was written, so that after an error Add still finds room and its
    // loop ends.
    used_ = 0;
}

void ExportText::Add(std::string_view ascii) {
    // A long text is split: with 10 bytes free, 25 bytes go in as 10, then a flush, then 15.
    while (!ascii.empty()) {
        Room(1);
        const size_t n = std::min(ascii.size(), buf_.size() - used_);
        std::memcpy(buf_.data() + used_, ascii.data(), n);
        used_ += n;
        ascii.remove_prefix(n);
    }
}

int FixedText(double value, int decimals, char* out) {
    return static_cast<int>(FixedDecimalText(value, decimals, out) - out);
}

void ExportText::AddReal(double value, int decimals) {
    Room(kNumberRoom + static_cast<size_t>(decimals < 0 ? 0 : decimals));
    used_ += static_cast<size_t>(FixedText(value, decimals, buf_.data() + used_));
}

void ExportText::AddInt(long value) {
    Room(24);
    used_ = static_cast<size_t>(std::to_chars(buf_.data() + used_, buf_.data() + used_ + 24, value).ptr -
                                buf_.data());
}

void ExportText::AddPadded(std::string_view text, int width) {
    for (int i = static_cast<int>(text.size()); i < width; ++i) Add(' ');
    Add(text);
}

void ExportText::AddField(std::string_view text, int width) {
    // At width 4, "1234" gets one blank in front; "123" gets its one blank from the padding.
    if (static_cast<int>(text.size()) >= width) Add(' ');
    AddPadded(text, width);
}

void ExportText::AddUtf8(PString const& s) {
    AddUtf8(platform::MacRomanToUtf8(std::string_view(s.Chars(), s.Lengthp())));
}

void ExportText::AddUtf8(std::string_view utf8) {
    // The cast matters: where char is signed, bytes above 127 would compare as negative and become
    // blanks.
    for (char c : utf8) Add(static_cast<unsigned char>(c) < 32 ? ' ' : c);
}

void ExportText::AddDxf(PString const& s) {
    for (int i = 1; i <= s.Lengthp(); ++i) {
        const unsigned char b = s[i];
        if (b < 32) {
            Add(' ');
        } else if (b == '^') {
            Add("^ ");
        } else {
            Add(static_cast<char>(platform::MacRomanToWindows1252(b)));
        }
    }
}
