/*
 * Turns negative file results into stop alerts and raises uscita, the flag that also stops the
 * field codec. ioerr2 picks the alert, while the text and block writers reach it through
 * ReportOnce, which stays silent once the flag is up. Those writers still attempt their writes
 * after a failure, so a failing export runs to its end without a string of alerts.
 */
#include "foundation/file_errors.h"

#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "platform/alerts.h"
#include "platform/files.h"

PStr255 stparam[4];
int16_t num = 0;
int16_t sererr = 0;

namespace {

void FileAlert(const char* text) {
    stparam[0] = text;
    // Blanks the other three parameters so that text left by an earlier alert cannot show in this
    // one.
    for (int i = 1; i < 4; ++i) stparam[i] = "";
    platform::ParamText(stparam[0], stparam[1], stparam[2], stparam[3]);
    num = platform::StopAlert(kAlertFileError);
}

// Reports result unless an earlier failure of this operation was alerted.
void ReportOnce(short result) {
    if (result < 0 && uscita) return;
    ioerr2(result);
}

}  // namespace

// uscita is not consulted here: two failures passed in directly give two alerts.
void ioerr2(short result) {
    if (result >= 0) return;
    struct Named {
        short result;
        const char* text;
    };
    static constexpr Named kNamed[] = {
        {platform::dskFulErr, "-34 Disk full"},
        {platform::ioErr, "-36 Input or output error"},
        {platform::bdNamErr, "-37 Bad document name"},
        {platform::fnOpnErr, "-38 Document not open"},
        {platform::eofErr, "-39 End of document: the document is damaged or incomplete"},
        {platform::tmfoErr, "-42 Too many documents open"},
        {platform::wPrErr, "-44 Locked disk"},
        {platform::fLckdErr, "-45 Locked document"},
        {platform::dupFNErr, "-48 A document of that name exists"},
        {platform::permErr, "-54 Permission denied"},
        {platform::dirNFErr, "-120 Folder not found"},
    };
    if (result == platform::nsvErr) {
        num = platform::StopAlert(kAlertVolumeNotFound);
    } else if (result == platform::fnfErr) {
        num = platform::StopAlert(kAlertFileNotFound);
    } else {
        const Named* named = nullptr;
        for (const Named& n : kNamed)
            if (n.result == result) named = &n;
        // Room for the longest short, -32768, with its terminating zero; codes outside the table
        // are shown as bare numbers.
        char buf[8];
        if (!named) std::snprintf(buf, sizeof buf, "%d", result);
        FileAlert(named ? named->text : buf);
    }
    uscita = 1;
}

void ioerrtext(FILE* f) {
    // Taken before fclose, after which the stream can no longer be queried.
    const int err = std::ferror(f);
    if (err == 0) return;
    std::fclose(f);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", err);
    stparam[0] = buf;
    platform::ParamText(stparam[0], stparam[1], stparam[2], stparam[3]);
    num = platform::StopAlert(kAlertFileError);
    uscita = 1;
}

void writeDisco(PStr255 const& s) {
    int32_t count = s.Lengthp();
    ReportOnce(platform::FSWriteBytes(RefNum, count, s.Chars()));
}

void writelnDisco(PStr255 const& s) {
    writeDisco(s);
    const unsigned char cr = 13;
    int32_t count = 1;
    // sererr keeps the result of the byte 13 alone; a failure of the text before it goes only to
    // ReportOnce.
    sererr = platform::FSWriteBytes(RefNum, count, &cr);
    ReportOnce(sererr);
}

void writeBlockDisco(const void* bytes, int32_t count) {
    ReportOnce(platform::FSWriteBytes(RefNum, count, bytes));
}
