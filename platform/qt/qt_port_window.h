// A program window on Qt: a top-level window whose content is a port, a
// backing image that all drawing goes into; the paint event only copies the
// image to the screen. Scroll bars are child controls laid out by the
// program.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QScrollBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/qd_types.h"

namespace platform::qt {

class PortView : public QWidget {
public:
    explicit PortView(QWidget* parent = nullptr);
    // The backing image: a view of the port's pixels, valid until the next resize.
    QImage image();
    platform::RasterPort& port() { return port_; }
    Rect PortRect() const;

    std::function<void(int h, int v, uint16_t modifiers, int clicks)> onMouseDown;
    std::function<void(int h, int v)> onMouseMove;
    // Wheel steps on an axis (0 horizontal, 1 vertical), positive away from the user.
    std::function<void(uint16_t modifiers, int16_t axis, int delta)> onWheel;
    std::function<void(char c, uint16_t modifiers)> onKey;
    std::function<void()> onResized;
    // Local files, or a picture (the program's own picture type or any
    // image), dragged over the view: taken (highlighted) when acceptsFiles or
    // acceptsPicture says so; onDropFiles and onDropPicture get them at the
    // drop with its position. A file list wins over anything beside it;
    // remote URLs and plain text are never taken, nor a drag that started in
    // this view.
    std::function<bool(const std::vector<std::string>&)> acceptsFiles;
    std::function<void(const std::vector<std::string>&, int h, int v)> onDropFiles;
    std::function<bool()> acceptsPicture;
    std::function<void(std::vector<uint8_t> pict, int h, int v)> onDropPicture;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    enum class Drop { None, Files, Picture };
    Drop TakesDrop(const QDropEvent* e, std::vector<std::string>& files) const;
    void SetDropHighlight(bool on);
    platform::RasterPort port_{16, 16};
    bool dropHighlight_ = false;
    int wheelRest_[2] = {0, 0};  // eighths of a degree not yet turned into steps
};

class PortWindow : public QMainWindow {
public:
    explicit PortWindow(int index, QWidget* parent = nullptr);
    int index() const { return index_; }
    PortView* view() { return view_; }
    QScrollBar* scrollBar(bool vertical) { return vertical ? vbar_ : hbar_; }
    void SetScrollBarsVisible(bool on);
    void PlaceScrollBar(bool vertical, const Rect& r);
    // Shows the port (true) or an empty frame (false: the plan window while
    // no document is open).
    void SetPortShown(bool shown);

    std::function<bool()> onClose;  // true: the window may go
    std::function<void()> onActivate;
    std::function<void(bool vertical, int value)> onScroll;  // the thumb dragged
    // An arrow (20 up, 21 down) or page part (22 up, 23 down) clicked or
    // held; the bar's value is left to the handler.
    std::function<void(bool vertical, int16_t part)> onScrollPart;
    std::function<void()> onMoved;

protected:
    void closeEvent(QCloseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void changeEvent(QEvent*) override;

private:
    int index_;
    PortView* view_;
    QWidget* empty_;
    QScrollBar* vbar_;
    QScrollBar* hbar_;
};

// Converts a program rectangle to Qt's and back.
QRect ToQRect(const Rect& r);
Rect FromQRect(const QRect& r);

}  // namespace platform::qt
