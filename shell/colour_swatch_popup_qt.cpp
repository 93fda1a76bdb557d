// The colour swatch menu on screen: a pop-up window showing the rows the
// menu definition draws into a port of its own. A list taller than the
// screen scrolls with the wheel.
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include "platform/drawing.h"
#include "shell/shell_host_qt.h"
#include "views/colour_swatch_menu.h"

namespace {

// The whole menu is drawn once into port_, in coordinates starting at 0,0; the window shows the
// part of it that begins at offset_. The caller runs loop and reads chosen afterwards, 0 meaning
// no choice.
class SwatchPopup : public QWidget {
public:
    explicit SwatchPopup(const Rect& r)
        : QWidget(nullptr, Qt::Popup), menu_(Rect{0, 0, int16_t(r.bottom - r.top), int16_t(r.right - r.left)}),
          port_(r.right - r.left + 1, r.bottom - r.top + 1) {
        // Without tracking, moves would arrive only while a button is held.
        setMouseTracking(true);
        // The popup lives on its caller's stack, so Qt must not delete it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        Redraw();
    }
    int16_t chosen = 0;
    QEventLoop loop;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const platform::Bitmap& b = port_.Pixels();
        // The image wraps the port's pixels without copying them, so it must not outlive this
        // paint.
        QImage img(reinterpret_cast<const uchar*>(b.Row(0)), b.Width(), b.Height(), b.BytesPerLine(),
                   QImage::Format_RGB32);
        p.drawImage(0, -offset_, img);
    }
    void mouseMoveEvent(QMouseEvent* e) override { Track(e->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint p = e->position().toPoint();
        chosen = rect().contains(p) ? Track(p) : int16_t(0);
        close();
    }
    void wheelEvent(QWheelEvent* e) override {
        // The range is 0 when the list fits. A wheel notch counts 120, so one notch up moves the
        // view back by two rows.
        const int most = std::max(0, port_.Pixels().Height() - height());
        offset_ = std::clamp(offset_ - e->angleDelta().y() / 120 * kSwatchRow * 2, 0, most);
        update();
    }
    // Closing by other means than a release ends the loop too, with chosen still 0.
    void closeEvent(QCloseEvent*) override { loop.quit(); }

private:
    int16_t Track(QPoint p) {
        platform::Port* saved = platform::GetPort();
        platform::SetPort(&port_);
        current_ = DoChooseCMessage(menu_, Point{int16_t(p.y() + offset_), int16_t(p.x())}, current_);
        platform::SetPort(saved);
        update();
        return current_;
    }
    void Redraw() {
        platform::Port* saved = platform::GetPort();
        platform::SetPort(&port_);
        DoDrawCMessage(menu_);
        platform::SetPort(saved);
    }
    Rect menu_;
    platform::RasterPort port_;
    int16_t current_ = 0;  // the highlight starts on no row
    int offset_ = 0;
};

}  // namespace

int16_t QtPopUpSwatchMenu(Point global) {
    QScreen* screen = QGuiApplication::screenAt(QPoint(global.h, global.v));
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect g = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // QRect's bottom and right are the last pixels inside, so a screen 768 high from 0 gives 767.
    const Rect bounds{int16_t(g.top()), int16_t(g.left()), int16_t(g.bottom()), int16_t(g.right())};
    // Measured with a port of the popup's own kind, whose text the rows use.
    platform::RasterPort measure(1, 1);
    platform::Port* saved = platform::GetPort();
    platform::SetPort(&measure);
    const Rect r = CalcRectC(global.v, global.h, bounds);
    platform::SetPort(saved);
    SwatchPopup popup(r);
    // Only the window is cut to the screen; the menu keeps its full height and the wheel reaches
    // the rest.
    popup.setGeometry(r.left, std::max<int>(r.top, g.top()), r.right - r.left + 1,
                      std::min<int>(r.bottom - r.top + 1, g.height()));
    popup.show();
    popup.loop.exec();
    return popup.chosen;
}
