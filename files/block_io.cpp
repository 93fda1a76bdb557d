/*
 * Moves blocks of bytes on the open file and checks counts before a reader relies on them. Results
 * go to ioerr2, and the functions look at uscita first, so after an error further calls do nothing
 * and a caller can test once after several transfers. A reader checks a count against its table,
 * then against the file, and only then reads.
 */
#include "files/block_io.h"

#include <algorithm>
#include <new>

#include "files/files_resources.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "platform/alerts.h"
#include "platform/files.h"

int64_t BlockByteLimit = INT32_MAX;

void WriteBlock(const void* bytes, int32_t count) {
    if (uscita || count <= 0) return;
    int32_t n = count;
    platform::OSErr e = platform::FSWriteBytes(RefNum, n, bytes);
    // A write that reports no error but fewer bytes than asked still counts as a failure.
    if (!e && n != count) e = platform::ioErr;
    ioerr2(e);
}

void ReadBlock(void* bytes, int32_t count) {
    if (uscita || count <= 0) return;
    int32_t n = count;
    ioerr2(platform::FSReadBytes(RefNum, n, bytes));
}

int64_t BytesLeft() {
    if (uscita) return -1;
    int32_t pos = 0, size = 0;
    platform::OSErr e = platform::FSGetFilePos(RefNum, pos);
    if (!e) e = platform::FSGetEOF(RefNum, size);
    ioerr2(e);
    if (uscita) return -1;
    // A position beyond the end gives 0, which keeps -1 for errors alone.
    return std::max<int64_t>(0, int64_t(size) - pos);
}

void SkipBytes(int64_t count) {
    if (uscita || count <= 0) return;
    int32_t pos = 0;
    platform::OSErr e = platform::FSGetFilePos(RefNum, pos);
    if (!e) e = platform::FSSetFilePos(RefNum, static_cast<int32_t>(pos + count));
    ioerr2(e);
}

bool FileHolds(int64_t count, int64_t size) {
    int64_t left = BytesLeft();
    if (uscita) return false;
    // The product is taken in 64 bits; records that end exactly at the end of the file pass.
    if (count < 0 || size < 0 || count * size > left) {
        ioerr2(platform::eofErr);
        return false;
    }
    return true;
}

void DocumentDamaged(const char* what) {
    if (uscita) return;
    platform::ParamText(what);
    platform::StopAlert(kAlertDocumentDamaged);
    uscita = 1;
}

bool CountWithin(int64_t count, int64_t capacity, const char* what) {
    if (uscita) return false;
    if (count < 0 || count > capacity) {
        DocumentDamaged(what);
        return false;
    }
    return true;
}

bool ReadHeldBlock(int64_t count, std::vector<unsigned char>& out, bool alert) {
    out.clear();
    if (uscita || count <= 0) return false;
    bool held = count <= BlockByteLimit;
    if (held) {
        try {
            out.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            held = false;
        }
    }
    if (!held) {
        out.clear();
        // Clearing alone keeps the capacity, so the memory is asked back separately.
        out.shrink_to_fit();
        if (alert) platform::StopAlert(kAlertNoMemoryForPicture);
        SkipBytes(count);
        return false;
    }
    ReadBlock(out.data(), static_cast<int32_t>(count));
    return !uscita;
}
