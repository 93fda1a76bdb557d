/*
 * Shows a port's pixels in a widget and passes input, drops, resizes and window events on to
 * callbacks, skipping those not set. Painting copies the exposed part of the port's bitmap, so the
 * port must be drawn into before update is called. A drag is judged on entry, the verdict is kept
 * as the highlight flag while it moves, and it is judged again at the drop. The window stacks that
 * view with an empty page and reports scroll bar use in two ways, as values and as parts.
 */
#include "platform/qt/qt_port_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QPainter>
#include <QStackedWidget>
#include <algorithm>

#include "platform/clipboard.h"
#include "platform/image_files.h"
#include "platform/pict.h"
#include "platform/qt/qt_images.h"
#include "platform/qt/qt_services.h"

namespace platform::qt {

QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

Rect FromQRect(const QRect& r) {
    // Built from top plus height, since QRect's own bottom() and right() lie one pixel inside the
    // edge that Rect stores.
    return Rect{static_cast<int16_t>(r.top()), static_cast<int16_t>(r.left()),
                static_cast<int16_t>(r.top() + r.height()), static_cast<int16_t>(r.left() + r.width())};
}

PortView::PortView(QWidget* parent) : QWidget(parent) {
    // paintEvent covers each exposed pixel from the image, so Qt need not clear the background
    // first. Mouse tracking brings move events with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumSize(16, 16);
}

// Wraps the port's memory without copying it, so drawing into the image draws into the port.
QImage PortView::image() {
    Bitmap& b = port_.Pixels();
    return QImage(reinterpret_cast<uchar*>(b.Data()), b.Width(), b.Height(), b.BytesPerLine(),
                  QImage::Format_RGB32);
}

Rect PortView::PortRect() const { return Rect{0, 0, static_cast<int16_t>(height()), static_cast<int16_t>(width())}; }

void PortView::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect().topLeft(), image(), e->rect());
    if (dropHighlight_) {
        // Over the image only, so that hiding it needs no redraw of the view.
        p.setPen(QPen(palette().highlight().color(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

PortView::Drop PortView::TakesDrop(const QDropEvent* e, std::vector<std::string>& files) const {
    files.clear();
    if (e->source() == this) return Drop::None;
    const QMimeData* data = e->mimeData();
    // The file list wins over the plain text a file manager sends beside it.
    if (data->hasUrls()) {
        // Remote URLs are passed over. When none is local, files stays empty and the data can
        // still be taken as a picture; when one is, a refusal by acceptsFiles is final.
        for (const QUrl& url : data->urls())
            if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
        if (!files.empty()) return acceptsFiles && acceptsFiles(files) ? Drop::Files : Drop::None;
    }
    const QStringList formats = data->formats();
    const bool picture =
        data->hasFormat(QString::fromLatin1(kPictMime)) || data->hasImage() ||
        std::any_of(formats.begin(), formats.end(), [](const QString& f) { return f.startsWith("image/"); });
    if (picture && acceptsPicture && acceptsPicture()) return Drop::Picture;
    return Drop::None;
}

// The program's own picture bytes, or an image made into them; empty when neither.
std::vector<uint8_t> DroppedPicture(const QMimeData* data) {
    const QString own = QString::fromLatin1(kPictMime);
    if (data->hasFormat(own)) {
        const QByteArray b = data->data(own);
        return std::vector<uint8_t>(b.begin(), b.end());
    }
    Bitmap image;
    // The resolution stands at 72 dots per inch unless ImageOfMime changes it.
    double h = 72, v = 72;
    if (ImageOfMime(data, image, h, v) == ClipboardImage::Ok) return WritePixelPict(image, h, v);
    // An image handed over inside this process (or by another Qt program).
    const QImage qimage = qvariant_cast<QImage>(data->imageData());
    if (qimage.isNull()) return {};
    image = BitmapFromImage(qimage);
    if (image.Width() == 0) return {};
    // Dots per metre times 0.0254 gives dots per inch: 2835 becomes about 72.
    h = UsableResolution(qimage.dotsPerMeterX() * 0.0254);
    v = UsableResolution(qimage.dotsPerMeterY() * 0.0254);
    return WritePixelPict(image, h, v);
}

void PortView::SetDropHighlight(bool on) {
    if (dropHighlight_ == on) return;
    dropHighlight_ = on;
    update();
}

void PortView::dragEnterEvent(QDragEnterEvent* e) {
    std::vector<std::string> files;
    if (TakesDrop(e, files) != Drop::None) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
        SetDropHighlight(true);
    } else {
        e->ignore();
    }
}

// Relies on the verdict of dragEnterEvent, held in dropHighlight_, so the callbacks are not asked
// again at each move.
void PortView::dragMoveEvent(QDragMoveEvent* e) {
    if (dropHighlight_) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void PortView::dragLeaveEvent(QDragLeaveEvent*) { SetDropHighlight(false); }

void PortView::dropEvent(QDropEvent* e) {
    // A drop brings no leave event, so the highlight is taken off here, whatever becomes of the
    // data.
    SetDropHighlight(false);
    std::vector<std::string> files;
    const QPoint at = e->position().toPoint();
    switch (TakesDrop(e, files)) {
        case Drop::Files:
            if (!onDropFiles) break;
            e->setDropAction(Qt::CopyAction);
            e->accept();
            onDropFiles(files, at.x(), at.y());
            return;
        case Drop::Picture: {
            std::vector<uint8_t> pict = DroppedPicture(e->mimeData());
            // Bytes that yield no picture leave the switch and reach the ignore below, so the
            // source learns that nothing was taken.
            if (pict.empty() || !onDropPicture) break;
            e->setDropAction(Qt::CopyAction);
            e->accept();
            onDropPicture(std::move(pict), at.x(), at.y());
            return;
        }
        case Drop::None:
            break;
    }
    e->ignore();
}

void PortView::resizeEvent(QResizeEvent*) {
    const QSize want = size().expandedTo(QSize(16, 16));
    if (port_.Pixels().Width() != want.width() || port_.Pixels().Height() != want.height()) {
        // The old pixels are set aside and the part common to both sizes is put back: going from
        // 300 by 200 to 200 by 400 keeps 200 columns of 200 rows. The owner draws the rest from
        // onResized, which is called even when the port kept its size.
        const Bitmap old = port_.Pixels();
        port_.Resize(want.width(), want.height());
        Bitmap& b = port_.Pixels();
        const int w = std::min(old.Width(), b.Width());
        for (int y = 0; y < std::min(old.Height(), b.Height()); ++y)
            std::copy(old.Row(y), old.Row(y) + w, b.Row(y));
    }
    if (onResized) onResized();
}

void PortView::mousePressEvent(QMouseEvent* e) {
    if (onMouseDown)
        onMouseDown(e->position().toPoint().x(), e->position().toPoint().y(), ModifiersFromQt(e->modifiers()), 1);
}

// Qt sends an ordinary press before this event, so a double click reaches onMouseDown first with 1
// and then with 2.
void PortView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (onMouseDown)
        onMouseDown(e->position().toPoint().x(), e->position().toPoint().y(), ModifiersFromQt(e->modifiers()), 2);
}

void PortView::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) onMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
}

void PortView::wheelEvent(QWheelEvent* e) {
    const QPoint turned = e->angleDelta();
    const uint16_t modifiers = ModifiersFromQt(e->modifiers());
    for (int16_t axis = 0; axis < 2; ++axis) {
        // 120 units make one step, and the remainder is carried over for fine-grained wheels and
        // touchpads: three turns of 50 give no step, no step, then one step with 30 left. Division
        // truncates toward zero, so turning back works alike.
        wheelRest_[axis] += axis ? turned.y() : turned.x();
        const int steps = wheelRest_[axis] / 120;
        wheelRest_[axis] -= steps * 120;
        if (steps && onWheel) onWheel(modifiers, axis, steps);
    }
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
    // Closing only hides the window; the object stays until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* stack = new QStackedWidget(this);
    view_ = new PortView(stack);
    empty_ = new QWidget(stack);
    empty_->setAutoFillBackground(true);
    stack->addWidget(view_);
    stack->addWidget(empty_);
    setCentralWidget(stack);
    // Children of the view, so they are placed in port coordinates and vanish with it when the
    // empty page shows.
    vbar_ = new QScrollBar(Qt::Vertical, view_);
    hbar_ = new QScrollBar(Qt::Horizontal, view_);
    for (QScrollBar* bar : {vbar_, hbar_}) {
        bar->setRange(0, 0);
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setSingleStep(15);
        // Qt emits this for a value set by the program too, not just for a dragged thumb.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (onScroll) onScroll(bar == vbar_, value);
        });
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
            int16_t part = 0;
            switch (action) {
                case QAbstractSlider::SliderSingleStepSub: part = 20; break;
                case QAbstractSlider::SliderSingleStepAdd: part = 21; break;
                case QAbstractSlider::SliderPageStepSub: part = 22; break;
                case QAbstractSlider::SliderPageStepAdd: part = 23; break;
                default: return;
            }
            if (!onScrollPart) return;
            // Qt has already moved the slider position but not yet the value. Putting the position
            // back cancels the step: at value 100 an arrow click proposes 115, and this returns it
            // to 100. Without a handler the step goes through and is reported by onScroll.
            bar->setSliderPosition(bar->value());
            onScrollPart(bar == vbar_, part);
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
    // The event comes for losing activation as well as gaining it, hence the test of
    // isActiveWindow.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && onActivate) onActivate();
    QMainWindow::changeEvent(e);
}

}  // namespace platform::qt
