/*
 * Keeps the current print service and supplies the headless one when none is installed. The
 * headless service answers dialogs from preset fields, counts them, and adds an entry to its list
 * for a document that starts; the job it returns writes into that entry. A page goes through
 * BeginPage, drawing on the returned port, and EndPage, which stores the recorded picture.
 */
#include "platform/printing.h"

namespace platform {

namespace {

PrintService* gPrinting = nullptr;

class HeadlessJob : public PrintJob {
public:
    HeadlessJob(HeadlessPrinting& store, size_t index) : store_(store), index_(index) {}
    Port* BeginPage() override {
        // The printable size is cut to whole points: the default format gives a page 842 high and
        // 595 wide.
        const Rect page{0, 0, int16_t(Doc().format.bottom - Doc().format.top),
                        int16_t(Doc().format.right - Doc().format.left)};
        port_ = std::make_unique<PicturePort>(page);
        return port_.get();
    }
    void EndPage() override {
        // With no page open there is nothing to record, so no blank page is added.
        if (!port_) return;
        Doc().pages.push_back(std::make_unique<Picture>(port_->Recorded()));
        port_.reset();
    }
    int16_t EndDocument() override {
        Doc().ended = true;
        return kPrintOk;
    }
    void Abort() override {
        port_.reset();
        Doc().aborted = true;
    }

private:
    // Looked up by index each time, because starting another document can reallocate the vector
    // and move its entries.
    HeadlessPrinting::Document& Doc() { return store_.documents[index_]; }
    HeadlessPrinting& store_;
    size_t index_;
    std::unique_ptr<PicturePort> port_;
};

}  // namespace

int16_t HeadlessPrinting::DefaultFormat(PageFormat& format) {
    format = defaultFormat;
    return kPrintOk;
}

int16_t HeadlessPrinting::DefaultSettings(PrintSettings& settings) {
    settings = defaultSettings;
    return kPrintOk;
}

int16_t HeadlessPrinting::PageSetupDialog(PageFormat& format) {
    ++pageSetupDialogs;
    if (pageSetupAnswer == kPrintOk) format = pageSetupChoice;
    return pageSetupAnswer;
}

int16_t HeadlessPrinting::PrintDialog(const PageFormat&, PrintSettings& settings) {
    ++printDialogs;
    // Any answer but kPrintOk leaves settings untouched; a confirmed dialog changes only the page
    // range.
    if (printAnswer != kPrintOk) return printAnswer;
    settings.firstPage = printFirst;
    settings.lastPage = printLast;
    return kPrintOk;
}

std::unique_ptr<PrintJob> HeadlessPrinting::BeginDocument(const std::string& jobName,
                                                          const PageFormat& format,
                                                          const PrintSettings& settings,
                                                          int16_t& err) {
    err = beginError;
    if (err != kPrintOk) return nullptr;
    documents.push_back(Document{jobName, format, settings, {}, false});
    return std::make_unique<HeadlessJob>(*this, documents.size() - 1);
}

HeadlessPrinting& HeadlessPrintingStore() {
    static HeadlessPrinting store;
    return store;
}

PrintService& Printing() { return gPrinting ? *gPrinting : HeadlessPrintingStore(); }

void SetPrintService(PrintService* service) { gPrinting = service; }

}  // namespace platform
