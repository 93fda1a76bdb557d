#include "platform/qt/qt_port_window.h"

#include <QCloseEvent>
#include <QPainter>
#include <QStackedWidget>

#include "platform/qt/qt_services.h"

namespace platform::qt {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Rect FromQRect(const QRect& r) {
    return Rect{static_cast<int16_t>(r.top()), static_cast<int16_t>(r.left()),
                static_cast<int16_t>(r.top() + r.height()), static_cast<int16_t>(r.left() + r.width())};
}

PortView::PortView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(16, 16);
    image_ = QImage(16, 16, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

Rect PortView::PortRect() const { return Rect{0, 0, static_cast<int16_t>(height()), static_cast<int16_t>(width())}; }

void PortView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect().topLeft(), image_, e->rect());
}

void PortView::resizeEvent(QResizeEvent*) {
    if (image_.size() != size()) {
        QImage grown(size().expandedTo(QSize(16, 16)), QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
        p.end();
        image_ = grown;
    }
    if (onResized) onResized();
}

void PortView::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown)
        onMouseDown(e->position().toPoint().x(), e->position().toPoint().y(), ModifiersFromQt(e->modifiers()), 1);
}

void PortView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (onMouseDown)
        onMouseDown(e->position().toPoint().x(), e->position().toPoint().y(), ModifiersFromQt(e->modifiers()), 2);
}

void PortView::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) onMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void PortView::wheelEvent(QWheelEvent* e) {
    wheelRest_ += e->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    if (steps && onWheel) onWheel(e->position().toPoint().x(), e->position().toPoint().y(), steps);
    e->accept();
}

void PortView::keyPressEvent(QKeyEvent* e) {
    const char c = CharFromKeyEvent(e);
    if (c && onKey)
        onKey(c, ModifiersFromQt(e->modifiers()));
    else
        QWidget::keyPressEvent(e);
}

PortWindow::PortWindow(int index, QWidget* parent) : QMainWindow(parent), index_(index) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* stack = new QStackedWidget(this);
    view_ = new PortView(stack);
    empty_ = new QWidget(stack);
    empty_->setAutoFillBackground(true);
    stack->addWidget(view_);
    stack->addWidget(empty_);
    setCentralWidget(stack);
    vbar_ = new QScrollBar(Qt::Vertical, view_);
    hbar_ = new QScrollBar(Qt::Horizontal, view_);
    for (QScrollBar* bar : {vbar_, hbar_}) {
        bar->setRange(0, 0);
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (onScroll) onScroll(bar == vbar_, value);
        });
    }
    setObjectName(QString("window%1").arg(index));
}

void PortWindow::SetScrollBarsVisible(bool on) {
    vbar_->setVisible(on);
    hbar_->setVisible(on);
}

void PortWindow::PlaceScrollBar(bool vertical, const Rect& r) {
    QScrollBar* bar = vertical ? vbar_ : hbar_;
    bar->setGeometry(ToQRect(r));
}

void PortWindow::SetPortShown(bool shown) {
    auto* stack = static_cast<QStackedWidget*>(centralWidget());
    stack->setCurrentWidget(shown ? static_cast<QWidget*>(view_) : empty_);
}

void PortWindow::closeEvent(QCloseEvent* e) {
    if (!onClose || onClose())
        e->accept();
    else
        e->ignore();
}

void PortWindow::moveEvent(QMoveEvent* e) {
    if (onMoved) onMoved();
    QMainWindow::moveEvent(e);
}

void PortWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && onActivate) onActivate();
    QMainWindow::changeEvent(e);
}

}  // namespace platform::qt
