/*
 * Shows the program's dialogs as Qt windows and lets the program drive them one item hit at a
 * time. Each dialog item becomes a child widget found by its number. Mouse clicks and the Return
 * and Enter keys are offered to the program's filter, which may replace the item hit; the result
 * joins a queue, and ModalStep runs a nested event loop until the queue has something to return.
 * Widgets report actions but leave check marks and the closing of the window to the program. The
 * colour picker is a plain wrapper over Qt's own dialog.
 */
#include "platform/qt/qt_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QListWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <deque>
#include <map>

#include "platform/color_picker.h"
#include "platform/dialogs.h"
#include "platform/text_encoding.h"
#include "platform/qt/qt_placement.h"

namespace platform::qt {
namespace {

QString ToQ(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }
QString ToQ(const PString& s) { return ToQ(ToUtf8(s)); }

// Check boxes and radio buttons change only when the program says so.
class ProgramCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt calls this on a click to toggle the box. Doing nothing keeps the mark as it was, while
    // the clicked signal is still sent; SetValue is what changes it.
    void nextCheckState() override {}
};

class ProgramRadioButton : public QRadioButton {
public:
    explicit ProgramRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
        // Otherwise Qt would treat sibling radio buttons as one group and uncheck the others by
        // itself, out of step with the values the program set.
        setAutoExclusive(false);
    }

protected:
    void nextCheckState() override {}
};

// A user or pop-up item: paints the program's drawing, reports clicks.
class UserItemWidget : public QWidget {
public:
    UserItemWidget(const Rect& r, QWidget* parent, std::function<void(QPoint)> onPress)
        : QWidget(parent), rect_(r), onPress_(std::move(onPress)) {}
    void SetOps(std::vector<DialogDrawOp> ops) {
        ops_ = std::move(ops);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The drawing is in dialog coordinates, so the origin is moved: a point at the item's own
        // left and top lands on the widget's (0, 0).
        p.translate(-rect_.left, -rect_.top);
        for (const auto& op : ops_) {
            // Colour components are 16 bits wide and QColor takes 8 here, so the high byte is
            // used: 65535 becomes 255.
            QColor c(op.color.red >> 8, op.color.green >> 8, op.color.blue >> 8);
            QRect r(op.rect.left, op.rect.top, op.rect.right - op.rect.left,
                    op.rect.bottom - op.rect.top);
            switch (op.kind) {
            case DialogDrawOp::Fill: p.fillRect(r, c); break;
            case DialogDrawOp::Frame:
                p.setPen(c);
                p.setBrush(Qt::NoBrush);
                // A one-pixel pen draws a rectangle's right and bottom edges one pixel outside its
                // size, so both are pulled in to keep the frame within the item's rectangle.
                p.drawRect(r.adjusted(0, 0, -1, -1));
                break;
            case DialogDrawOp::Line:
                p.setPen(c);
                p.drawLine(op.from.h, op.from.v, op.to.h, op.to.v);
                break;
            case DialogDrawOp::Text:
                p.setPen(c);
                // The point is the left end of the text's baseline, not its top-left corner.
                p.drawText(op.from.h, op.from.v, ToQ(op.text));
                break;
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Back to dialog coordinates, the reverse of the shift in paintEvent, so the filter sees
        // the same system for every item.
        onPress_(e->position().toPoint() + QPoint(rect_.left, rect_.top));
    }

private:
    Rect rect_;
    std::function<void(QPoint)> onPress_;
    std::vector<DialogDrawOp> ops_;
};

class QtDialog : public Dialog, public QObject {
public:
    explicit QtDialog(const DialogSpec& spec) : Dialog(spec) {
        dialog_ = new QDialog(nullptr);
        dialog_->setWindowTitle(ToQ(spec.title));
        dialog_->setFixedSize(spec.bounds.right - spec.bounds.left,
                              spec.bounds.bottom - spec.bounds.top);
        // Key and close events that reach the window pass through eventFilter before QDialog can
        // act on them.
        dialog_->installEventFilter(this);
        for (const auto& item : spec.items) Build(item);
    }
    ~QtDialog() override { delete dialog_; }

    void SetItemText(int16_t item, const PString& text) override {
        QWidget* w = W(item);
        if (auto* e = dynamic_cast<QLineEdit*>(w)) {
            e->setText(ToQ(text));
        } else if (auto* l = dynamic_cast<QLabel*>(w)) {
            // The unexpanded text is kept so that Draw can expand it again later; the label itself
            // holds only the expanded result, which is also what GetItemText returns.
            templates_[item] = ToUtf8(text);
            l->setText(ToQ(ExpandDialogText(templates_[item])));
        } else if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
            b->setText(ToQ(text));
        }
    }
    PStr255 GetItemText(int16_t item) override {
        QWidget* w = W(item);
        if (auto* e = dynamic_cast<QLineEdit*>(w)) return FromUtf8(e->text().toStdString());
        if (auto* l = dynamic_cast<QLabel*>(w)) return FromUtf8(l->text().toStdString());
        return PStr255("");
    }
    void SetListRows(int16_t item, const std::vector<std::string>& rows, int16_t clickItem,
                     int16_t doubleClickItem) override {
        // The list takes the place and number of the item's present widget, which is only hidden
        // and stays a child of the dialog. An unknown item is ignored.
        QWidget* old = W(item);
        if (!old) return;
        auto* list = new QListWidget(dialog_);
        list->setObjectName(QString("item%1").arg(item));
        list->setGeometry(old->geometry());
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        for (const auto& r : rows) list->addItem(QString::fromStdString(r));
        // Row clicks are queued directly, without going through the filter. The first click of a
        // double-click queues clickItem before doubleClickItem follows.
        QObject::connect(list, &QListWidget::itemClicked, list, [this, clickItem] { Hit(clickItem); });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                         [this, doubleClickItem] { Hit(doubleClickItem); });
        old->hide();
        list->show();
        widgets_[item] = list;
    }
    void SelectRow(int16_t item, int16_t row) override {
        if (auto* l = dynamic_cast<QListWidget*>(W(item))) {
            l->setCurrentRow(row);
            if (row < 0) l->clearSelection();
        }
    }
    int16_t SelectedRow(int16_t item) override {
        auto* l = dynamic_cast<QListWidget*>(W(item));
        // A list can keep a current row after its selection is cleared, so the selection is
        // checked first; -1 means no row is selected.
        return l && !l->selectedItems().isEmpty() ? int16_t(l->currentRow()) : int16_t(-1);
    }
    void SetValue(int16_t item, int16_t value) override {
        // The value is stored for any kind of item, and GetValue reads it from here rather than
        // from the widget. An item never set reads as 0.
        values_[item] = value;
        if (auto* b = dynamic_cast<QAbstractButton*>(W(item))) {
            QSignalBlocker block(b);
            b->setChecked(value != 0);
        }
    }
    int16_t GetValue(int16_t item) override { return values_[item]; }
    void SelectText(int16_t item, int16_t start, int16_t end) override {
        if (auto* e = dynamic_cast<QLineEdit*>(W(item))) {
            int len = int(e->text().size());
            // Both ends are limited to the text's length: with 5 characters, 0 to 32767 selects
            // all 5. An end before the start gives an empty selection.
            int s = std::min<int>(start, len), n = std::min<int>(end, len) - s;
            e->setFocus();
            e->setSelection(s, std::max(n, 0));
        }
    }
    void Hilite(int16_t item, int16_t hilite) override {
        // 255 disables the item and any other value enables it. Disabling item 2 also stops Escape
        // and the close box from reporting it.
        if (QWidget* w = W(item)) w->setEnabled(hilite != 255);
    }
    void SetDefaultItem(int16_t item) override {
        defaultItem_ = item;
        if (auto* b = dynamic_cast<QPushButton*>(W(item))) b->setDefault(true);
    }
    void SetItemDrawing(int16_t item, std::vector<DialogDrawOp> ops) override {
        // A pop-up box's drawing names its choice: the combo box shows it.
        if (auto* c = dynamic_cast<QComboBox*>(W(item))) {
            for (const auto& op : ops)
                if (op.kind == DialogDrawOp::Text) {
                    QSignalBlocker block(c);
                    // Text that matches no entry gives index -1, which leaves the box showing no
                    // choice.
                    c->setCurrentIndex(c->findText(ToQ(op.text)));
                }
        } else if (auto* u = dynamic_cast<UserItemWidget*>(W(item))) {
            u->SetOps(std::move(ops));
        }
    }
    void Draw() override {
        // Expands the kept templates afresh, so labels pick up substitutions that changed since
        // they were last set.
        for (auto& [item, text] : templates_)
            if (auto* l = dynamic_cast<QLabel*>(W(item))) l->setText(ToQ(ExpandDialogText(text)));
        dialog_->update();
    }
    int16_t PopUpMenu(int16_t item, int16_t menuId, int16_t marked) override {
        // A combo box was chosen from already, with the mouse or the keyboard.
        if (dynamic_cast<QComboBox*>(W(item))) {
            auto it = chosen_.find(item);
            if (it == chosen_.end()) return 0;
            const int16_t choice = it->second;
            // A choice is handed over once; asking again before the user chooses anew returns 0.
            chosen_.erase(it);
            return choice;
        }
        MenuSpec spec;
        if (!GetMenuResource(menuId, spec)) return 0;
        QMenu menu(dialog_);
        std::vector<QAction*> actions;
        for (size_t i = 0; i < spec.items.size(); ++i) {
            QAction* a = menu.addAction(ToQ(spec.items[i].text));
            a->setCheckable(true);
            // Menu items are numbered from 1 and the loop from 0, so marked 3 checks the entry at
            // index 2.
            a->setChecked(int(i) + 1 == marked);
            actions.push_back(a);
        }
        Rect r = ItemRect(item);
        QAction* chosen = menu.exec(dialog_->mapToGlobal(QPoint(r.left, r.top)));
        // Dismissing the menu gives a null action, which matches no entry, so the result is 0.
        for (size_t i = 0; i < actions.size(); ++i)
            if (actions[i] == chosen) return int16_t(i + 1);
        return 0;
    }
    int16_t ModalStep(ModalFilter filter) override {
        // Stored before the window can take input, because clicks and keys arrive through Qt's
        // callbacks and consult the filter of the latest step.
        filter_ = filter;
        // Only the first step, or one after the window was hidden, shows it; later steps find it
        // still open.
        if (!dialog_->isVisible()) {
            dialog_->setModal(true);
            dialog_->show();
            KeepFrameOnScreen(dialog_);
            dialog_->activateWindow();
        }
        // Hits queued between steps are returned at once without entering a loop. Otherwise the
        // loop runs until Hit quits it, and the queue is checked again in case it ended for
        // another reason.
        while (hits_.empty()) {
            QEventLoop loop;
            loop_ = &loop;
            loop.exec();
            // The loop object is local to this pass, so the pointer must be cleared before a later
            // Hit could use it.
            loop_ = nullptr;
        }
        // One hit per call, oldest first; the rest wait for the following steps.
        int16_t item = hits_.front();
        hits_.pop_front();
        return item;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Return is passed to the filter as character 13 and the keypad's Enter as 3. Other
            // keys give 0 and go on to Qt.
            int ch = k->key() == Qt::Key_Return ? 13 : k->key() == Qt::Key_Enter ? 3 : 0;
            if (k->key() == Qt::Key_Escape) {
                // Escape stands for item 2, provided it exists and is enabled. The key is consumed
                // either way, since QDialog would otherwise hide the window without the program
                // knowing.
                if (Spec().Item(2) && W(2) && W(2)->isEnabled()) Hit(2);
                return true;
            }
            if (ch) {
                EventRecord ev;
                ev.what = keyDown;
                ev.message = uint32_t(ch);
                int16_t item = 0;
                if (filter_ && filter_(*this, ev, item))
                    Hit(item);
                else
                    Hit(defaultItem_ ? defaultItem_ : 1);
                return true;
            }
        } else if (e->type() == QEvent::Close && watched == dialog_) {
            if (Spec().Item(2) && W(2) && W(2)->isEnabled()) Hit(2);
            // The close box only reports item 2. Ignoring the event keeps the window open until
            // the program ends the dialog.
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    void Build(const DialogItemSpec& item) {
        QRect r(item.rect.left, item.rect.top, item.rect.right - item.rect.left,
                item.rect.bottom - item.rect.top);
        QWidget* w = nullptr;
        QString text = ToQ(item.text);
        int16_t n = item.number;
        switch (item.kind) {
        case DialogItemKind::Button: {
            auto* b = new QPushButton(text, dialog_);
            // Push buttons in a QDialog are auto-default, so focus would move the default look
            // among them; it should stay where SetDefaultItem puts it.
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, [this, n] { Clicked(n); });
            w = b;
            break;
        }
        case DialogItemKind::CheckBox: {
            auto* b = new ProgramCheckBox(text, dialog_);
            QObject::connect(b, &QAbstractButton::clicked, [this, n] { Clicked(n); });
            w = b;
            break;
        }
        case DialogItemKind::RadioButton: {
            auto* b = new ProgramRadioButton(text, dialog_);
            QObject::connect(b, &QAbstractButton::clicked, [this, n] { Clicked(n); });
            w = b;
            break;
        }
        case DialogItemKind::EditText: {
            auto* e = new QLineEdit(text, dialog_);
            // textEdited is sent for the user's changes only, so SetItemText does not produce a
            // hit.
            QObject::connect(e, &QLineEdit::textEdited, [this, n] { Hit(n); });
            w = e;
            break;
        }
        case DialogItemKind::StaticText: {
            templates_[n] = item.text;
            auto* l = new QLabel(ToQ(ExpandDialogText(item.text)), dialog_);
            l->setWordWrap(true);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = l;
            break;
        }
        case DialogItemKind::PopUp:
            // Without a menu number, or when its resource cannot be read, the item is built as a
            // user item below and PopUpMenu opens a menu for it instead.
            if (MenuSpec menu; item.menu && GetMenuResource(item.menu, menu)) {
                auto* c = new QComboBox(dialog_);
                for (const auto& entry : menu.items) c->addItem(ToQ(entry.text));
                c->setCurrentIndex(-1);
                // A choice goes to the program as a click on the item.
                QObject::connect(c, &QComboBox::activated, [this, n](int index) {
                    // Stored before the click is reported, so the choice is ready when the program
                    // answers the hit by calling PopUpMenu. Entry index 0 is stored as 1.
                    chosen_[n] = int16_t(index + 1);
                    Clicked(n);
                });
                w = c;
                break;
            }
            [[fallthrough]];
        case DialogItemKind::UserItem:
            w = new UserItemWidget(item.rect, dialog_, [this, n](QPoint p) { Pressed(n, p); });
            r.adjust(0, 0, 1, 1);  // room for the drop shadow on the bottom and right edges
            break;
        }
        w->setObjectName(QString("item%1").arg(n));
        w->setGeometry(r);
        widgets_[n] = w;
    }
    // Gives null for an unknown number. A dynamic_cast of null is null too, so callers that cast
    // need no separate check.
    QWidget* W(int16_t item) const {
        auto it = widgets_.find(item);
        return it == widgets_.end() ? nullptr : it->second;
    }
    void Clicked(int16_t item) {
        Rect r = ItemRect(item);
        // A button's clicked signal carries no position, and the keyboard can trigger it too, so
        // the middle of the item stands in: left 10, right 70, top 100, bottom 120 gives (40,
        // 110).
        Pressed(item, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    // A mouse-down goes to the program's filter first.
    void Pressed(int16_t item, QPoint where) {
        EventRecord ev;
        ev.what = mouseDown;
        // Point holds the vertical coordinate first, hence y before x.
        ev.where = {int16_t(where.y()), int16_t(where.x())};
        int16_t hit = 0;
        if (filter_ && filter_(*this, ev, hit))
            Hit(hit);
        else
            Hit(item);
    }
    void Hit(int16_t item) {
        hits_.push_back(item);
        // Outside ModalStep's wait there is no loop to end, and the item just stays queued.
        if (loop_) loop_->quit();
    }

    QDialog* dialog_ = nullptr;
    std::map<int16_t, QWidget*> widgets_;  // owned by dialog_
    std::map<int16_t, int16_t> values_;
    std::map<int16_t, int16_t> chosen_;  // combo-box choices the program has not asked for yet
    std::map<int16_t, std::string> templates_;
    std::deque<int16_t> hits_;
    QEventLoop* loop_ = nullptr;
    ModalFilter filter_ = nullptr;
    int16_t defaultItem_ = 0;
};

class QtDialogService : public DialogService {
public:
    std::unique_ptr<Dialog> NewDialog(const DialogSpec& spec) override {
        return std::make_unique<QtDialog>(spec);
    }
};

class QtColorPicker : public ColorPickerService {
public:
    bool PickColor(const PString& prompt, const RGBColor& start, RGBColor& out) override {
        QColor c = QColorDialog::getColor(QColor::fromRgb(QRgba64::fromRgba64(start.red, start.green, start.blue, 65535)),
                                          nullptr, ToQ(prompt));
        // Cancelling returns an invalid colour; out is then left unchanged.
        if (!c.isValid()) return false;
        QRgba64 v = c.rgba64();
        out = {v.red(), v.green(), v.blue()};
        return true;
    }
};

}  // namespace

void InstallQtDialogs() {
    // Static, because the setters are given plain addresses that must outlast this call.
    static QtDialogService dialogs;
    static QtColorPicker picker;
    SetDialogService(&dialogs);
    SetColorPickerService(&picker);
}

}  // namespace platform::qt
