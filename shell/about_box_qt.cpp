// The about box on Qt.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "platform/alerts.h"
#include "platform/resources.h"
#include "platform/qt/qt_placement.h"
#include "platform/system.h"
#include "shell/shell_host_qt.h"
#include "shell/shell_resources.h"
#include "terrain/survey_tables.h"

namespace {

// Any key closes the box at once; a click anywhere once it has been up for
// four seconds.
class ClickCloser : public QObject {
public:
    ClickCloser(QDialog* dialog, uint32_t start) : dialog_(dialog), start_(start) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            dialog_->accept();
            // Swallows the key, so the button never acts on it as well.
            return true;
        }
        // At 60 ticks a second, 240 ticks are four seconds. The unsigned difference stays right
        // even if the counter wraps. The press is passed on in either case, so the button still
        // works before the time is up.
        if (e->type() == QEvent::MouseButtonPress && platform::TickCount() - start_ > 239) dialog_->accept();
        return false;
    }

private:
    QDialog* dialog_;
    uint32_t start_;
};

}  // namespace

// Builds the dialog from its resource and runs it modally. The parameter texts must be set first,
// because the item texts are expanded from them further down. Without the resource an empty box of
// 360 x 150 opens, which a key or a late click still closes.
void AboutKelvoQt() {
    platform::ParamText(PStr255(""), PStr255(std::to_string(MaxPunti).c_str()),
                        PStr255(std::to_string(numpunti).c_str()), PStr255(" v.10.0.1"));
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("about");
    const platform::ResourceBlock* b = platform::FindResource("DLOG", kDialogAbout);
    int width = 360, height = 150;
    if (b && b->header.size() >= 5) {
        // The header holds top, left, bottom, right and title, in that order.
        height = std::stoi(b->header[2]) - std::stoi(b->header[0]);
        width = std::stoi(b->header[3]) - std::stoi(b->header[1]);
        dialog.setWindowTitle(QString::fromStdString(b->header[4]));
    }
    dialog.setFixedSize(width, height);
    const uint32_t start = platform::TickCount();
    if (b) {
        for (const auto& l : b->lines) {
            if (l.size() < 7) continue;
            // Item fields 2 to 5 are top, left, bottom, right, while QRect wants x, y, width,
            // height: 10, 20, 30, 100 becomes QRect(20, 10, 80, 20).
            const QRect r(std::stoi(l[3]), std::stoi(l[2]), std::stoi(l[5]) - std::stoi(l[3]),
                          std::stoi(l[4]) - std::stoi(l[2]));
            const QString text = QString::fromStdString(
                platform::ExpandAlertText(l[6], platform::CurrentParamTextUtf8()));
            if (l[0] == "button") {
                auto* button = new QPushButton(text, &dialog);
                button->setGeometry(r);
                button->setDefault(true);
                QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
            } else {
                auto* label = new QLabel(text, &dialog);
                label->setGeometry(r);
                label->setWordWrap(true);
            }
        }
    }
    ClickCloser closer(&dialog, start);
    dialog.installEventFilter(&closer);
    // Mouse presses go to the child under the pointer first, so the filter has to sit on the
    // children too. They must exist by now; one added later would not be covered.
    for (QWidget* child : dialog.findChildren<QWidget*>()) child->installEventFilter(&closer);
    // A zero timer fires only once exec() runs the event loop, when the dialog has been shown.
    QTimer::singleShot(0, &dialog, [&dialog] { platform::qt::KeepFrameOnScreen(&dialog); });
    dialog.exec();
}

