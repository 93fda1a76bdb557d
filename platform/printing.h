// Printing: the page format and print settings kept between operations, the
// page set-up and print dialogs, and print jobs whose pages are drawing ports
// in points (72 per inch) with the page's printable area at (0, 0).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/drawing.h"

namespace platform {

// Error codes of the print service: 0 done, 128 the user cancelled a dialog.
enum : int16_t { kPrintOk = 0, kPrintCancelled = 128, kPrintFailed = -30870 };

// The paper and its printable area, in points from the paper's top-left.
struct PageFormat {
    double paperWidth = 595.0, paperHeight = 842.0;
    double left = 0, top = 0, right = 595.0, bottom = 842.0;  // the adjusted page rectangle
    bool landscape = false;
    std::string paperName;
};

// What to print and where: a page range (first page 1, last kAllPages for
// all) and the destination (a printer by name, or a PDF file when pdfFile is set).
struct PrintSettings {
    static constexpr int32_t kAllPages = 0x7FFFFFFF;
    int32_t firstPage = 1, lastPage = kAllPages;
    int16_t copies = 1;
    std::string printer;
    std::string pdfFile;
};

// One document being printed. Each page is a port of the page's printable
// size in points; the port is valid until EndPage.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual Port* BeginPage() = 0;
    virtual void EndPage() = 0;
    virtual int16_t EndDocument() = 0;
    // Drops the document: nothing of it is printed or kept.
    virtual void Abort() = 0;
};

class PrintService {
public:
    virtual ~PrintService() = default;
    // The defaults of the current printer.
    virtual int16_t DefaultFormat(PageFormat& format) = 0;
    virtual int16_t DefaultSettings(PrintSettings& settings) = 0;
    // The dialogs change their argument only when confirmed (0); 128 when cancelled.
    virtual int16_t PageSetupDialog(PageFormat& format) = 0;
    virtual int16_t PrintDialog(const PageFormat& format, PrintSettings& settings) = 0;
    // Null (and err set) when the document cannot be started.
    virtual std::unique_ptr<PrintJob> BeginDocument(const std::string& jobName,
                                                    const PageFormat& format,
                                                    const PrintSettings& settings,
                                                    int16_t& err) = 0;
};

// Headless: dialogs answer from the script below; every page is recorded as
// a picture of what was drawn on it.
class HeadlessPrinting : public PrintService {
public:
    int16_t DefaultFormat(PageFormat& format) override;
    int16_t DefaultSettings(PrintSettings& settings) override;
    int16_t PageSetupDialog(PageFormat& format) override;
    int16_t PrintDialog(const PageFormat& format, PrintSettings& settings) override;
    std::unique_ptr<PrintJob> BeginDocument(const std::string& jobName, const PageFormat& format,
                                            const PrintSettings& settings, int16_t& err) override;

    // The script.
    PageFormat defaultFormat;
    PrintSettings defaultSettings;
    int16_t pageSetupAnswer = kPrintOk;  // what the page set-up dialog returns
    PageFormat pageSetupChoice;          // and the format it gives when confirmed
    int16_t printAnswer = kPrintOk;
    int32_t printFirst = 1, printLast = PrintSettings::kAllPages;
    int16_t beginError = kPrintOk;

    // The record.
    struct Document {
        std::string name;
        PageFormat format;
        PrintSettings settings;
        std::vector<std::unique_ptr<Picture>> pages;
        bool ended = false, aborted = false;
    };
    std::vector<Document> documents;
    int pageSetupDialogs = 0, printDialogs = 0;
};

PrintService& Printing();
HeadlessPrinting& HeadlessPrintingStore();
void SetPrintService(PrintService* service);  // null restores the headless one

}  // namespace platform
