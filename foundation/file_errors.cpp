#include "foundation/file_errors.h"

#include "foundation/field_codec.h"
#include "platform/alerts.h"
#include "platform/files.h"

PStr255 stparam[4];
int16_t num = 0;
int16_t sererr = 0;

namespace {

void FileAlert(const char* text) {
    stparam[0] = text;
    for (int i = 1; i < 4; ++i) stparam[i] = "";
    platform::ParamText(stparam[0], stparam[1], stparam[2], stparam[3]);
    num = platform::StopAlert(1013);
}

// Reports result unless an earlier failure of this operation was alerted.
void ReportOnce(short result) {
    if (result < 0 && uscita) return;
    ioerr2(result);
}

}  // namespace

void ioerr2(short result) {
    if (result >= 0) return;
    switch (result) {
        case platform::nsvErr: num = platform::StopAlert(1007); break;
        case platform::fnfErr: num = platform::StopAlert(1006); break;
        case platform::fnOpnErr: FileAlert("-38 Document not open"); break;
        case platform::eofErr: FileAlert("-39 End of document"); break;
        case platform::wPrErr: FileAlert("-44 Locked disk"); break;
        case platform::fLckdErr: FileAlert("-45 Locked document"); break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%d", result);
            FileAlert(buf);
        }
    }
    uscita = 1;
}

void ioerrtext(FILE* f) {
    const int err = std::ferror(f);
    if (err == 0) return;
    std::fclose(f);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", err);
    stparam[0] = buf;
    platform::ParamText(stparam[0], stparam[1], stparam[2], stparam[3]);
    num = platform::StopAlert(1013);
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
    sererr = platform::FSWriteBytes(RefNum, count, &cr);
    ReportOnce(sererr);
}

void writeBlockDisco(const void* bytes, int32_t count) {
    ReportOnce(platform::FSWriteBytes(RefNum, count, bytes));
}
