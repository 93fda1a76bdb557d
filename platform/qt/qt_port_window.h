// A program window on Qt: a top-level window whose content is a port, a
// backing image that all drawing goes into; the paint event only copies the
// image to the screen. Scroll bars are child controls laid out by the
// program.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QScrollBar>
#include <functional>

#include "platform/qd_types.h"

namespace platform::qt {

class PortView : public QWidget {
public:
    explicit PortView(QWidget* parent = nullptr);
    QImage& image() { return image_; }
    Rect PortRect() const;

    std::function<void(int h, int v, uint16_t modifiers, int clicks)> onMouseDown;
    std::function<void(int h, int v)> onMouseMove;
    std::function<void(int h, int v, int delta)> onWheel;
    std::function<void(char c, uint16_t modifiers)> onKey;
    std::function<void()> onResized;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QImage image_;
    int wheelRest_ = 0;  // eighths of a degree not yet turned into steps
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
    std::function<void(bool vertical, int value)> onScroll;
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
