// The calculator's window on Qt: a modeless dialog built from DLOG 138.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <map>

#include "platform/dialogs.h"
#include "platform/qt/qt_services.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "shell/calculator.h"
#include "shell/calculator_items.h"
#include "shell/calculator_qt.h"

namespace {

// Rect holds edges and QRect wants a size, so left 10 and right 70 become a width of 60.
QRect ItemRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The close box and Escape both end in ChiudiCalcolatrice, so the menu mark and CalcWindow change
// together with the window.
class CalculatorDialog : public QDialog {
public:
    explicit CalculatorDialog(QWidget* parent) : QDialog(parent) {}

protected:
    // Ignoring the event stops Qt from hiding the dialog by itself.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        ChiudiCalcolatrice();
    }
    // Escape in a QDialog calls reject, which by default would only hide the dialog.
    void reject() override { ChiudiCalcolatrice(); }
};

// The dialog owns its child widgets; the maps and label_ merely point at them and are emptied when
// it goes. QObject is a base so that this object can serve as event filter.
class QtCalculator : public QObject, public CalculatorWindow {
public:
    // Fails before anything is built when the resource cannot be read. Call it with no dialog
    // open, because dialog_ is simply overwritten.
    bool Create() override {
        platform::DialogSpec spec;
        if (!platform::GetDialogResource(kCalcDialog, spec)) return false;
        dialog_ = new CalculatorDialog(QApplication::activeWindow());
        dialog_->setObjectName("calculator");
        dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog_->setWindowTitle(QString::fromStdString(spec.title));
        dialog_->setFixedSize(spec.bounds.right - spec.bounds.left, spec.bounds.bottom - spec.bounds.top);
        fields_.clear();
        buttons_.clear();
        for (const auto& item : spec.items) {
            const QString text = QString::fromStdString(item.text);
            if (item.kind == platform::DialogItemKind::EditText) {
                auto* edit = new QLineEdit(dialog_);
                edit->setObjectName(QString("field%1").arg(item.number));
                edit->setGeometry(ItemRect(item.rect));
                // The filter sees a key before the field does, so a '+' can run its button without
                // being typed.
                edit->installEventFilter(this);
                fields_[item.number] = edit;
                // textEdited fires for the user's typing but not for setText, so SetFieldText on
                // field 2 does not come back as a hit.
                if (item.number == 2)
                    QObject::connect(edit, &QLineEdit::textEdited, [] { CalcItemHit(2, false); });
            } else if (item.kind == platform::DialogItemKind::Button) {
                auto* button = new QPushButton(text, dialog_);
                button->setObjectName(QString("button%1").arg(item.number));
                button->setGeometry(ItemRect(item.rect));
                // An auto-default button in a QDialog would be clicked by Return, which belongs to
                // equals here.
                button->setAutoDefault(false);
                // A clicked button leaves the focus in the field, so typing can go on there.
                button->setFocusPolicy(Qt::NoFocus);
                // The number is copied for the lambda, since spec is gone by the time the button
                // is clicked.
                const int16_t n = item.number;
                QObject::connect(button, &QPushButton::clicked, [n] {
                    const bool option = platform::System().Modifiers() & platform::optionKey;
                    CalcItemHit(n, option);
                });
                buttons_[n] = button;
            } else if (item.text == "^0") {
                label_ = new QLabel(dialog_);
                label_->setObjectName("label");
                label_->setGeometry(ItemRect(item.rect));
            } else {
                auto* label = new QLabel(text, dialog_);
                label->setGeometry(ItemRect(item.rect));
            }
        }
        // Catches keys that reach the dialog itself, for instance when no field has the focus.
        dialog_->installEventFilter(this);
        dialog_->show();
        dialog_->raise();
        dialog_->activateWindow();
        if (fields_.count(1)) fields_[1]->setFocus();
        return true;
    }
    void Dispose() override {
        if (!dialog_) return;
        dialog_->hide();
        // Closing can start inside an event handler of this very dialog, so deletion waits for the
        // event loop. The pointers are cleared at once, which turns later calls into no-ops.
        dialog_->deleteLater();
        dialog_ = nullptr;
        label_ = nullptr;
        fields_.clear();
        buttons_.clear();
    }
    void Raise() override {
        if (!dialog_) return;
        dialog_->raise();
        dialog_->activateWindow();
    }
    bool IsFront() override { return dialog_ && dialog_->isActiveWindow(); }
    PStr255 FieldText(int16_t item) override {
        QLineEdit* f = Field(item);
        return f ? platform::FromUtf8(f->text().toStdString()) : PStr255("");
    }
    void SetFieldText(int16_t item, const PStr255& text) override {
        if (QLineEdit* f = Field(item)) f->setText(QString::fromStdString(platform::ToUtf8(text)));
    }
    void SetLabel(const PStr255& label) override {
        if (label_) label_->setText(QString::fromStdString(platform::ToUtf8(label)));
    }
    void SelectField(int16_t item, int16_t start, int16_t end) override {
        QLineEdit* f = Field(item);
        if (!f) return;
        const int len = f->text().size();
        // Limits past the text are cut back: with "12.5", 0 to 100 becomes 0 to 4. setSelection
        // takes a start and a length, hence b - a.
        const int a = std::clamp<int>(start, 0, len), b = std::clamp<int>(end, 0, len);
        f->setFocus();
        f->setSelection(a, b - a);
    }
    bool FocusFieldReplaced() override {
        for (auto& [n, f] : fields_)
            if (f->hasFocus()) return f->text().isEmpty() || f->selectedText() == f->text();
        return false;
    }

protected:
    // Operator keys, Return and Enter run their buttons; the rest goes to the
    // fields. Ctrl shortcuts are left to Qt (the field's copy and paste).
    bool eventFilter(QObject* watched, QEvent* e) override {
        // False passes the event on to its widget; true swallows it.
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->modifiers() & Qt::ControlModifier) return false;
        const char c = platform::qt::CharFromKeyEvent(k);
        static const std::map<char, int16_t> kButtonOf = {
            {'+', 18}, {'-', 19}, {'*', 20}, {'/', 21}, {'=', 22}, {13, 22}, {3, 22}};
        const auto it = kButtonOf.find(c);
        if (it == kButtonOf.end()) return false;
        // CalcKey has already done the button's work when it returns true; what follows only shows
        // the button pressed.
        if (!CalcKey(c)) return false;
        if (auto b = buttons_.find(it->second); b != buttons_.end() && b->second) {
            b->second->setDown(true);
            QPushButton* button = b->second;
            // With the button as context, the timer is cancelled if the dialog is deleted first.
            // An interval of 400 ms keeps the button down for 133 ms.
            QTimer::singleShot(QApplication::doubleClickInterval() / 3, button, [button] { button->setDown(false); });
        }
        return true;
    }

private:
    QLineEdit* Field(int16_t item) {
        auto it = fields_.find(item);
        return it == fields_.end() ? nullptr : it->second;
    }

    CalculatorDialog* dialog_ = nullptr;
    QLabel* label_ = nullptr;
    std::map<int16_t, QLineEdit*> fields_;
    std::map<int16_t, QPushButton*> buttons_;
};

QtCalculator* gCalculator = nullptr;

}  // namespace

void InstallQtCalculator() {
    if (!gCalculator) gCalculator = new QtCalculator;
    SetCalculatorWindow(gCalculator);
}

void RemoveQtCalculator() {
    // Uninstalled first, so that Calculator() no longer hands out the object about to be deleted.
    // Dispose is needed because the dialog is not a child of this object.
    SetCalculatorWindow(nullptr);
    if (gCalculator) gCalculator->Dispose();
    delete gCalculator;
    gCalculator = nullptr;
}
