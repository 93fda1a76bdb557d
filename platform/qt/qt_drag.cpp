/*
 * Starts a drag from the active window and hands Qt a data object that names its types at once but
 * makes the content only on request. One run of the picture callback fills the cached picture,
 * bitmap and resolution, which then answer both offered types.
 */
#include "platform/qt/qt_drag.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include "platform/clipboard.h"
#include "platform/qt/qt_images.h"

namespace platform::qt {

namespace {

// Mime data whose content is made on the first request for it.
class PromisedData : public QMimeData {
public:
    explicit PromisedData(DragOut item) : item_(std::move(item)) {}

    QStringList formats() const override {
        if (item_.picture) return {"image/png", QString::fromLatin1(kPictMime)};
        if (item_.text) return {"text/plain"};
        return {};
    }
    bool hasFormat(const QString& mime) const override { return formats().contains(mime); }

protected:
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        if (item_.picture) {
            if (!made_) {
                // Set before the callback runs, so a failure is remembered too: later requests
                // find ok_ false and get an empty value without a second try.
                made_ = true;
                ok_ = item_.picture(pict_, raster_, ppi_);
            }
            if (!ok_) return {};
            if (mime == "image/png") return PngOf(raster_, ppi_);
            if (mime == QString::fromLatin1(kPictMime))
                return QByteArray(reinterpret_cast<const char*>(pict_.data()), qsizetype(pict_.size()));
            return {};
        }
        // Text isn't cached, so the callback runs again for each request.
        if (item_.text && mime == "text/plain") return QString::fromStdString(item_.text());
        return {};
    }

private:
    DragOut item_;
    mutable bool made_ = false, ok_ = false;
    mutable std::vector<uint8_t> pict_;
    mutable Bitmap raster_;
    mutable double ppi_ = 72;
};

}  // namespace

bool QtDrags::StartDrag(DragOut item) {
    QWidget* source = QApplication::activeWindow();
    if (!source) return false;
    auto* drag = new QDrag(source);  // owned by the source, deleted after exec
    drag->setMimeData(new PromisedData(std::move(item)));
    // A cancelled or refused drag comes back as IgnoreAction, which gives false.
    return drag->exec(Qt::CopyAction) != Qt::IgnoreAction;
}

void InstallQtDrags() {
    static QtDrags drags;
    SetDragService(&drags);
}

}  // namespace platform::qt
