// Printing through Qt: the page set-up and print dialogs on one printer kept
// for the run (a real printer or a PDF file), and pages drawn as vectors with
// a QPainter in points.
#pragma once

#include <QTransform>
#include <memory>

#include "platform/printing.h"

class QPainter;
class QPrinter;
class QPainterPath;

namespace platform::qt {

// A port that draws with a painter whose units are points: lines, shapes and
// text stay vectors. XOR and invert (the selection highlight) are not drawn;
// picture comment 182 scales the line widths as the printed views ask.
class PainterPort : public Port {
public:
    PainterPort(QPainter& painter, int width, int height);

protected:
    void DoLine(Point from, Point to) override;
    void DoRect(int verb, const Rect& r) override;
    void DoOval(int verb, const Rect& r) override;
    void DoPoly(int verb, const Point* pts, int n) override;
    int DoText(Point at, const uint8_t* chars, int n) override;
    void DoComment(int16_t kind, const uint8_t* data, int size) override;
    void DoBitmap(const Bitmap& src, const Rect& srcRect, const Rect& dst, int16_t mode) override;
    Region DoScroll(const Rect&, int, int) override { return {}; }

private:
    // Sets the clip and transform when they changed; false when nothing is
    // drawn (XOR, or bounds off the page and its clip).
    bool Prepare(const Rect& bounds);
    void Fill(int verb, const QPainterPath& path);
    void Shape(int verb, const Rect& r, bool oval);
    QPainter& painter_;
    QTransform base_;              // points on the page
    uint32_t appliedSerial_ = 0;   // the state serial the painter was set for
    Rect visible_{0, 0, 0, 0};     // the page within the clip, local
    double widthScale_ = 1.0;
};

class QtPrinting : public PrintService {
public:
    QtPrinting();
    ~QtPrinting() override;
    int16_t DefaultFormat(PageFormat& format) override;
    int16_t DefaultSettings(PrintSettings& settings) override;
    int16_t PageSetupDialog(PageFormat& format) override;
    int16_t PrintDialog(const PageFormat& format, PrintSettings& settings) override;
    std::unique_ptr<PrintJob> BeginDocument(const std::string& jobName, const PageFormat& format,
                                            const PrintSettings& settings, int16_t& err) override;

private:
    struct Printer;
    QPrinter& Kept();
    Printer* printer_ = nullptr;
};

// Makes Printing() the Qt one (one for the whole run).
void InstallQtPrinting();

}  // namespace platform::qt
