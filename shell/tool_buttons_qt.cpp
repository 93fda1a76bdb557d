// The tool buttons on Qt: the twelve QToolButtons of the plan's column and
// those of the floating palette, both running the one tool dispatcher.
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPointer>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <QToolTip>
#include <QWidget>
#include <array>

#include "platform/dialogs.h"
#include "platform/icons.h"
#include "platform/qt/qt_port_window.h"
#include "platform/qt/qt_services.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "shell/event_dispatch.h"
#include "shell/palette.h"
#include "shell/shell_host_qt.h"
#include "shell/shell_resources.h"
#include "terrain/shell_services.h"
#include "shell/strip3d.h"
#include "shell/tool_buttons_qt.h"
#include "shell/tool_column.h"

namespace {

QString Str132(int16_t item) {
    return QString::fromStdString(platform::ToUtf8(platform::GetIndString(kStrHelpTags, item)));
}

QIcon ToolIcon(int16_t id) {
    platform::Bitmap b;
    // A missing icon leaves the button without a picture but still usable.
    if (!platform::GetIcon(id, b)) return QIcon();
    QImage image(b.Width(), b.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const uint32_t p = b.At(x, y);
            // White becomes fully transparent, so the button's background shows through. Other
            // pixels are copied unchanged and must bring their own alpha.
            image.setPixel(x, y, p == platform::kWhitePixel ? 0u : p);
        }
    return QIcon(QPixmap::fromImage(image));
}

// Shows the longer tag text while Ctrl is held.
class TagFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // False passes other events on to the button; true ends the tooltip event here, so Qt does not
    // go on to handle it. The cast needs the filter to be installed on widgets only.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::ToolTip) return false;
        auto* w = static_cast<QWidget*>(watched);
        const QVariant tag = w->property("tag");
        // Strip buttons carry their item in "tag"; tool buttons carry only their number and look
        // the item up. Tool 6 gives item 11, or 12 with Ctrl held.
        const int16_t item = tag.isValid() ? int16_t(tag.toInt()) : Tool(int16_t(w->property("tool").toInt())).tagShort;
        const bool longer = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), Str132(int16_t(item + (longer ? 1 : 0))), w);
        return true;
    }
};

// One set of twelve buttons; clicked runs run(tool, variant).
class ToolSet {
public:
    using Runner = void (*)(int16_t, int16_t);

    // Buttons and filter are children of parent, and Qt deletes them with it. The set keeps plain
    // pointers, so Forget must be called when the parent goes. With column false the caller places
    // the buttons.
    void Make(QWidget* parent, Runner run, bool column) {
        tags_ = new TagFilter(parent);
        for (int16_t t = 1; t <= kToolCount; ++t) {
            auto* b = new QToolButton(parent);
            b->setObjectName(QString("tool%1").arg(t));
            b->setProperty("tool", t);
            b->setIcon(ToolIcon(Tool(t).icon));
            b->setIconSize(QSize(24, 24));
            b->setFixedSize(32, 32);
            // Qt flips a checkable button before it emits clicked, so whatever runs the tool has
            // to set the final state with SetToolValue.
            b->setCheckable(true);
            b->setAutoRaise(true);
            // A click must not take the keyboard focus away from the view.
            b->setFocusPolicy(Qt::NoFocus);
            b->installEventFilter(tags_);
            if (column) b->move(Tool(t).topLeft.h, Tool(t).topLeft.v);
            if (const int16_t menuId = Tool(t).menu) {
                platform::MenuSpec spec;
                auto* menu = new QMenu(b);
                // A QActionGroup is exclusive by default, so one variant at a time is marked.
                auto* group = new QActionGroup(menu);
                if (platform::GetMenuResource(menuId, spec))
                    for (size_t i = 0; i < spec.items.size(); ++i) {
                        QAction* a = menu->addAction(QString::fromStdString(spec.items[i].text));
                        a->setCheckable(true);
                        group->addAction(a);
                        const int16_t item = int16_t(i + 1);
                        // Captured by value, since the loop variables are gone when the action
                        // fires. Menu items count from 1.
                        QObject::connect(a, &QAction::triggered, b, [run, t, item] { run(t, item); });
                    }
                b->setMenu(menu);
                // A plain click runs the remembered variant; holding the button down opens the
                // menu.
                b->setPopupMode(QToolButton::DelayedPopup);
            }
            QObject::connect(b, &QToolButton::clicked, b, [run, t] {
                const bool alt = QGuiApplication::queryKeyboardModifiers() & (Qt::AltModifier | Qt::MetaModifier);
                if (t == 1 && alt) {
                    AskSectionAndRun();
                    // AskSectionAndRun does not touch the button, which the click left checked.
                    SetToolValue(1, 0);
                } else {
                    run(t, ToolVariant(t));
                }
            });
            buttons_[t] = b;
        }
    }
    // Null for a number out of range, before Make and after Forget; the setters below then do
    // nothing.
    QToolButton* Button(int16_t t) { return t >= 1 && t <= kToolCount ? buttons_[t] : nullptr; }
    bool Made() const { return buttons_[1] != nullptr; }
    void Forget() { buttons_ = {}; }

    void SetValue(int16_t t, int16_t v) {
        // setChecked does not emit clicked, so showing a state never starts the tool.
        if (QToolButton* b = Button(t)) b->setChecked(v != 0);
    }
    void SetMenuValue(int16_t t, int16_t item) {
        QToolButton* b = Button(t);
        if (!b || !b->menu()) return;
        const QList<QAction*> actions = b->menu()->actions();
        // Likewise, setChecked does not emit triggered, so marking a variant does not run it.
        for (int i = 0; i < actions.size(); ++i) actions[i]->setChecked(i + 1 == item);
    }
    void SetEnabled(int16_t t, bool on) {
        if (QToolButton* b = Button(t)) b->setEnabled(on);
    }

private:
    std::array<QToolButton*, kToolCount + 1> buttons_{};
    TagFilter* tags_ = nullptr;
};

void RunFromColumn(int16_t tool, int16_t variant) { RunTool(tool, variant); }
// The palette is a window of its own, so its clicks take the route that first brings the plan to
// the front.
void RunFromPalette(int16_t tool, int16_t variant) { DealwithPalette(tool, variant); }

// The floating palette: a tool window above the plan.
class PaletteWidget : public QWidget {
public:
    explicit PaletteWidget(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowCloseButtonHint) {
        setObjectName("palette");
        setWindowTitle("Tools");
        // The widget must outlive a close, because widget_ still points to it until Dispose.
        setAttribute(Qt::WA_DeleteOnClose, false);
    }

protected:
    void closeEvent(QCloseEvent* e) override;
    // A key typed while the palette is in front is a one-key command.
    void keyPressEvent(QKeyEvent* e) override {
        // Keys that give no character are dropped here.
        if (const char c = platform::qt::CharFromKeyEvent(e)) ProcessaTasto(c);
    }
};

class QtTools : public ToolButtons, public PaletteWindow {
public:
    // ToolButtons.
    void SetValue(int16_t t, int16_t v) override { column_.SetValue(t, v), palette_.SetValue(t, v); }
    void SetMenuValue(int16_t t, int16_t item) override {
        column_.SetMenuValue(t, item), palette_.SetMenuValue(t, item);
    }
    void SetEnabled(int16_t t, bool on) override {
        // The tool's own state is remembered apart from the palette's switch; a palette button
        // needs both. With the palette switched off, an available tool is enabled in the column
        // only.
        enabled_[t] = on;
        column_.SetEnabled(t, on);
        palette_.SetEnabled(t, on && paletteEnabled_);
    }
    void SetVisible(bool on) override {
        for (int16_t t = 1; t <= kToolCount; ++t)
            if (QToolButton* b = column_.Button(t)) b->setVisible(on);
    }

    // PaletteWindow.
    bool Create() override {
        // The plan is the palette's parent, so without it there is nothing to create.
        auto* plan = static_cast<QWidget*>(QtWindow(kPlanWindow));
        if (!plan) return false;
        widget_ = new PaletteWidget(plan);
        auto* grid = new QGridLayout(widget_);
        grid->setContentsMargins(2, 2, 2, 2);
        grid->setSpacing(0);
        palette_.Make(widget_, RunFromPalette, false);
        // Two buttons per row: tool 1 at row 0, column 0, tool 2 beside it, tool 12 at row 5,
        // column 1.
        for (int16_t t = 1; t <= kToolCount; ++t) grid->addWidget(palette_.Button(t), (t - 1) / 2, (t - 1) % 2);
        widget_->adjustSize();
        widget_->show();
        return true;
    }
    void Dispose() override {
        if (!widget_) return;
        widget_->hide();
        // closeEvent calls ClosePalette from inside the widget's own handler; deferred deletion
        // lets such a handler return first. The buttons go with the widget, hence the Forget
        // below.
        widget_->deleteLater();
        widget_ = nullptr;
        palette_.Forget();
    }
    Point Position() override {
        // geometry leaves out the window frame, as does setGeometry in Move, so saving and
        // restoring a position does not shift it by the title bar. Point takes v first, so y comes
        // before x.
        const QPoint p = widget_ ? widget_->geometry().topLeft() : QPoint();
        return Point{int16_t(p.y()), int16_t(p.x())};
    }
    void Move(Point g) override {
        if (!widget_) return;
        QRect r = widget_->geometry();
        r.moveTopLeft(QPoint(g.h, g.v));
        widget_->setGeometry(r);
    }
    Point DefaultPosition() override {
        // Below the plan's menu bar, with room for the palette's own title bar.
        auto* plan = static_cast<platform::qt::PortWindow*>(QtWindow(kPlanWindow));
        QWidget* content = plan && plan->centralWidget() ? plan->centralWidget() : plan;
        const QPoint p = content ? content->mapToGlobal(QPoint(kToolColumnWidth + 8, 40)) : QPoint(60, 80);
        return Point{int16_t(p.y()), int16_t(p.x())};
    }
    // Wayland does not let a client place its own top-level windows.
    bool Placeable() override { return !QGuiApplication::platformName().startsWith("wayland"); }
    bool OnScreen(Point g) override {
        // Before the palette exists an assumed size is used; its width of 68 is two 32-pixel
        // buttons plus the 2-pixel margins.
        const QRect r(QPoint(g.h, g.v), widget_ ? widget_->size() : QSize(68, 200));
        for (QScreen* s : QGuiApplication::screens())
            if (s->availableGeometry().contains(r)) return true;
        return false;
    }
    void SetEnabled(bool on) override {
        paletteEnabled_ = on;
        // Switching the palette back on restores each tool's own state instead of enabling all
        // twelve.
        for (int16_t t = 1; t <= kToolCount; ++t) palette_.SetEnabled(t, on && enabled_[t]);
    }

    void AddColumn(QWidget* view) {
        // Further calls are ignored until ForgetColumn has emptied the set.
        if (column_.Made()) return;
        column_.Make(view, RunFromColumn, true);
        view->window()->setAttribute(Qt::WA_AlwaysShowToolTips);  // tags also while the calculator is in front
        // Children added to a view that is already visible stay hidden until shown. Hiding them
        // for an open palette therefore comes last.
        for (int16_t t = 1; t <= kToolCount; ++t) column_.Button(t)->show();
        RefreshToolButtons();
        if (PaletteOpen()) SetVisible(false);
    }
    void ForgetColumn() { column_.Forget(); }

private:
    ToolSet column_, palette_;
    PaletteWidget* widget_ = nullptr;
    bool paletteEnabled_ = true;
    // All false until SetEnabled has been called for each tool, which RefreshToolButtons does.
    std::array<bool, kToolCount + 1> enabled_{};
};

QtTools* gTools = nullptr;

// The 3D window's strip buttons, children of its view; they go with it.
class Qt3DStrip : public Strip3DButtons {
public:
    void SetValue(int16_t i, int16_t v) override {
        // Painted at once, because the action runs inside the same click, before the event loop
        // would get to a paint.
        if (QToolButton* b = buttons_[i]) b->setDown(v != 0), b->repaint();
    }
    void Make(QWidget* view) {
        auto* tags = new TagFilter(view);
        for (int16_t i = 1; i <= kStrip3DButtons; ++i) {
            const Strip3DButtonSpec& spec = Strip3DButton(i);
            auto* b = new QToolButton(view);
            b->setObjectName(QString("strip3d%1").arg(i));
            b->setProperty("tag", Strip3DTagItem(i));
            b->setIcon(ToolIcon(spec.cntl));
            b->setIconSize(QSize(20, 20));
            b->setFixedSize(kStrip3DButtonSize, kStrip3DButtonSize);
            b->setAutoRaise(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->installEventFilter(tags);
            b->move(spec.topLeft.h, spec.topLeft.v);
            // Refused until AddPallette3DControl has filled the button's cntl entry.
            QObject::connect(b, &QToolButton::clicked, b, [i] { Kelvo3DPaletteControl(i); });
            b->show();
            buttons_[i] = b;
        }
        view->window()->setAttribute(Qt::WA_AlwaysShowToolTips);
    }

private:
    // QPointer turns null when the view deletes its buttons, so this set needs no Forget.
    std::array<QPointer<QToolButton>, kStrip3DButtons + 1> buttons_{};
};

Qt3DStrip* gStrip3D = nullptr;

void PaletteWidget::closeEvent(QCloseEvent* e) {
    // Qt's own close is refused, so that ClosePalette decides what happens to the window.
    e->ignore();
    ClosePalette();
}

}  // namespace

void InstallQtTools() {
    // A repeated call keeps the existing objects and only registers them again.
    if (!gTools) gTools = new QtTools;
    SetToolButtons(gTools);
    SetPaletteWindow(gTools);
    if (!gStrip3D) gStrip3D = new Qt3DStrip;
    SetStrip3DButtons(gStrip3D);
}

void RemoveQtTools() {
    // Unregistered before deletion, so that later calls cannot reach a deleted object. The palette
    // widget needs Dispose because deleting QtTools does not delete it.
    SetToolButtons(nullptr);
    SetPaletteWindow(nullptr);
    if (gTools) gTools->Dispose();
    delete gTools;
    gTools = nullptr;
    SetStrip3DButtons(nullptr);
    delete gStrip3D;
    gStrip3D = nullptr;
}

void AddQtToolColumn(void* view) {
    if (gTools && view) gTools->AddColumn(static_cast<QWidget*>(view));
}

void AddQt3DStrip(void* view) {
    if (gStrip3D && view) gStrip3D->Make(static_cast<QWidget*>(view));
}
