/*
 * Implements the shell's host on Qt: numbered windows, each a PortWindow whose view holds the
 * port, and one set of menus that their menu bars share. Callbacks set up in Connect and the menu
 * actions turn Qt's events into calls of the program, and most finish in AfterEvent, which brings
 * the ports to the screen and ends the program once fine is set. Repainting goes through
 * InvalidateWindow, which queues one Redraw per window and puts it off while a tool is tracking.
 * InstallQtShell must wire services and hooks before it builds the host; RemoveQtShell takes the
 * host out of use before deleting it.
 */
#include "shell/shell_host_qt.h"

#include <QAction>
#include <QApplication>
#include <QSignalBlocker>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <array>
#include <map>

#include "foundation/foundation_resources.h"
#include "foundation/menu_items.h"
#include "platform/alerts.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_file_dialogs.h"
#include "platform/qt/qt_port_window.h"
#include "platform/qt/qt_placement.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tracking.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "shell/calculator_items.h"
#include "shell/calculator_qt.h"
#include "shell/command_dispatcher.h"
#include "shell/icon_strip.h"
#include "shell/palette.h"
#include "shell/shell_resources.h"
#include "shell/tool_buttons_qt.h"
#include "shell/desktop_qt.h"
#include "shell/desktop_requests.h"
#include "shell/document_close.h"
#include "shell/event_dispatch.h"
#include "shell/menu_table.h"
#include "shell/shell_hooks.h"
#include "terrain/shell_services.h"
#include "shell/strip3d.h"
#include "shell/windows.h"
#include "terrain/survey_tables.h"
#include "params/colour_table.h"
#include "view3d/view3d_wiring.h"
#include "views/data_text.h"
#include "views/view_wiring.h"
#include "views/zoom_scroll.h"

using platform::qt::PortView;
using platform::qt::PortWindow;

namespace {

QString Text(const PString& s) { return QString::fromStdString(platform::ToUtf8(s)); }

// The window resource's rectangle, the fallback when it is missing.
QRect WindowResourceRect(int16_t id) {
    const platform::ResourceBlock* b = platform::FindResource("WIND", id);
    if (!b || b->header.size() < 4) return QRect(60, 60, 640, 480);
    // The resource lists top, left, bottom, right, while QRect wants left, top, width, height: 40,
    // 10, 340, 510 becomes QRect(10, 40, 500, 300).
    const int t = std::stoi(b->header[0]), l = std::stoi(b->header[1]);
    const int bo = std::stoi(b->header[2]), r = std::stoi(b->header[3]);
    return QRect(l, t, r - l, bo - t);
}

QString WindowResourceTitle(int16_t id) {
    const platform::ResourceBlock* b = platform::FindResource("WIND", id);
    return b && b->header.size() >= 5 ? QString::fromStdString(b->header[4]) : QString();
}

QFont StripFont() {
    QFont f("Sans");
    // Sized in pixels, not points, so the text fits the strips' fixed 14 and 15 pixel boxes
    // whatever the screen's resolution.
    f.setPixelSize(10);
    return f;
}

// A redraw that falls inside a poll is tried again after this long.
constexpr int kRedrawRetryMs = 20;

// Arrays are indexed by window number 1 to 5 and slot 0 stays unused. A window can have a frame
// here and still count as closed: nowindow tells whether the program has it open, which is why so
// many methods test both.
class QtShellHost : public QObject, public ShellHost {
public:
    QtShellHost() {
        BuildMenus();
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            // While a dialog or a wait is letting events through, the program is in the middle of
            // another operation, so the change of state is not passed on.
            if (platform::qt::QtEvents::Polling()) return;
            SuspendResume(s == Qt::ApplicationActive, FrontWindow());
            AfterEvent();
        });
        // Invalidations made while a tool ran are applied once it ends.
        platform::qt::QtTracking::SetEndHandler([this] {
            for (int16_t k = 1; k <= 5; ++k)
                if (deferred_[k]) {
                    // Cleared before the call, because InvalidateWindow may set it again if a tool
                    // is tracking.
                    deferred_[k] = false;
                    InvalidateWindow(k);
                }
        });
    }
    ~QtShellHost() override {
        // The handler captures this object, so it has to go before the object does.
        platform::qt::QtTracking::SetEndHandler(nullptr);
        for (auto*& w : windows_) {
            delete w;
            w = nullptr;
        }
        // A menu bar does not own the menus added to it, so deleting the windows leaves these for
        // the host to delete.
        for (auto& [id, m] : menus_) delete m;
    }

    PortWindow* Window(int16_t k) { return k >= 1 && k <= 5 ? windows_[k] : nullptr; }
    QAction* Action(int16_t menu, int16_t item) {
        auto it = actions_.find({menu, item});
        return it == actions_.end() ? nullptr : it->second;
    }

    // ShellHost.
    void DrawStatus() override {
        // After the plan is closed its frame remains, so the frame's presence alone does not mean
        // there is a status line to draw.
        if (nowindow[kPlanWindow] || !windows_[kPlanWindow]) return;
        PortView* view = windows_[kPlanWindow]->view();
        QImage image = view->image();
        QPainter p(&image);
        const Rect& vr = myviewrect[kPlanWindow];
        p.setFont(StripFont());
        // Left-aligned from the strip's start: the coordinate read-out is 24 characters.
        p.fillRect(QRect(4, vr.bottom + 1, 276, 14), Qt::white);
        p.setPen(Qt::black);
        p.drawText(QRect(4, vr.bottom + 1, 276, 14), Qt::AlignLeft | Qt::AlignVCenter, Text(StrOperCorr));
        p.drawLine(0, vr.bottom, 280, vr.bottom);
        p.end();
        view->update();
    }

    void DrawDataHeader() override {
        PortWindow* w = Window(kDataWindow);
        if (!w) return;
        QImage image = w->view()->image();
        QPainter p(&image);
        const Rect& vr = myviewrect[kDataWindow];
        const QRect box(0, vr.bottom, 100, 15);
        p.fillRect(box, Qt::white);
        QString text;
        // The calculation title takes precedence over the page title; with neither, the box is
        // left blank, without its rule.
        if (CalcWindow) {
            text = Text(platform::GetIndString(kStrTexts, kStrCalculation));
        } else if (numpunti > 0) {
            text = QString::fromStdString(TitoloPaginaDati());
        }
        if (!text.isEmpty()) {
            p.setFont(StripFont());
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, text);
            p.drawLine(0, vr.bottom, 100, vr.bottom);
        }
        p.end();
        w->view()->update();
    }

    // Several calls during one event lead to a single redraw: the first sets redrawPending_ and
    // starts a zero timer, the rest return. The timer fires once control is back in the event
    // loop, so the drawing sees the state the whole event left behind.
    void InvalidateWindow(int16_t k) override {
        if (!Window(k)) return;
        if (platform::qt::QtTracking::Running()) {
            deferred_[k] = true;
            return;
        }
        if (redrawPending_[k]) return;
        redrawPending_[k] = true;
        QTimer::singleShot(0, this, [this, k] {
            // Reset before drawing, so that an invalidation made during Redraw queues another pass
            // instead of being lost.
            redrawPending_[k] = false;
            Redraw(k);
        });
    }

    void SetupWindow(int16_t resource, int16_t k) override {
        if (k < 1 || k > 5) return;
        PortWindow* w = windows_[k];
        // Only a missing window is built and connected. The plan's frame outlives its document, so
        // opening again reuses it with its callbacks and menu bar.
        if (!w) {
            w = windows_[k] = new PortWindow(k);
            Connect(w);
            for (int16_t id : MenuBarMenus()) w->menuBar()->addMenu(menus_[id]);
        }
        QRect geometry = WindowResourceRect(resource);
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        if (k == kPlanWindow) {
            // The plan fills most of the screen up to 1400 by 900: on a free area of 1920 by 1040
            // the minimums are 1400 and 900, on 1280 by 760 they are 1265 and 710.
            geometry = QRect(avail.left() + 2, avail.top() + 2, std::min(avail.width() - 15, 1400),
                             std::min(avail.height() - 50, 900));
            // The 3D window's rectangle is set afresh near the top right corner whenever the plan
            // is set up. Later moves and resizes of that window write back to it, so reopening 3D
            // alone returns to the last place.
            qd3dRect = Rect{static_cast<int16_t>(avail.top() + 45), static_cast<int16_t>(avail.right() - 350),
                            static_cast<int16_t>(avail.top() + 350), static_cast<int16_t>(avail.right())};
        } else if (k == k3DWindow) {
            geometry = platform::qt::ToQRect(qd3dRect);
        }
        // Cut to the free screen area, unless nothing would remain; then the rectangle is kept and
        // KeepFrameOnScreen deals with it after the window is shown.
        w->setGeometry(geometry.intersected(avail).isEmpty() ? geometry : geometry.intersected(avail));
        w->setWindowTitle(WindowResourceTitle(resource));
        w->SetPortShown(true);
        w->SetScrollBarsVisible(k <= 4);
        thewindow[k] = w;
        front_ = k;
        // Forces the layout now, since the view's size is read just below and Qt would otherwise
        // settle it only later.
        if (QLayout* l = w->layout()) l->activate();
        w->view()->port().Pixels().Fill(platform::kWhitePixel);
        WindowCreated(resource, k, w->view()->PortRect());
        // Replaces the resource's title set above with the document's name.
        if (k == kPlanWindow) w->setWindowTitle(QString::fromStdString(documentName));
        LayOut(k);
        w->show();
        platform::qt::KeepFrameOnScreen(w);
        w->raise();
        w->activateWindow();
        InvalidateWindow(k);
    }

    void SetMenuItemEnabled(int16_t menu, int16_t item, bool enabled) override {
        Menus().SetEnabled(menu, item, enabled);
        // Item 0 stands for the whole menu, so every action in it is worked out again. A single
        // item is enabled only when it is both wanted and its command is available.
        if (item == 0) {
            RefreshMenu(menu);
        } else if (QAction* a = Action(menu, item)) {
            a->setEnabled(Menus().Wanted(menu, item) && CommandAvailable(menu, item));
        }
    }

    void CheckMenuItem(int16_t menu, int16_t item, bool checked) override {
        Menus().SetChecked(menu, item, checked);
        if (QAction* a = Action(menu, item)) {
            // An action shows no mark until it is checkable. Setting the mark emits toggled, not
            // triggered, so it does not run the command.
            a->setCheckable(true);
            a->setChecked(checked);
        }
    }

    void AddPaletteControl(int16_t k) override {
        if (k == kPlanWindow && windows_[k]) AddQtToolColumn(windows_[k]->view());
        if (k == k3DWindow && windows_[k]) AddQt3DStrip(windows_[k]->view());
    }

    int16_t PopUpMenu(int16_t id, Point global, int16_t marked) override {
        if (id == 44) return QtPopUpSwatchMenu(global);  // drawn by the program itself
        QMenu menu;
        std::vector<QAction*> items;
        if (id == 103) {  // the colour table, with a swatch per colour
            // Colours count from 1 in the menu and from 0 in the table, and the count is held to
            // 0..100 before it bounds the loop.
            for (int16_t c = 1; c <= std::clamp<int16_t>(ColoriPresenti, 0, 100); ++c) {
                const ColoreT& e = ArrColori[c - 1];
                QPixmap swatch(12, 12);
                // Colour components are 16-bit and QColor takes 8, so the high byte is used:
                // 0xFFFF gives 255, 0x8000 gives 128.
                swatch.fill(QColor(e.colore.red >> 8, e.colore.green >> 8, e.colore.blue >> 8));
                items.push_back(menu.addAction(QIcon(swatch), Text(PStr255(e.nome))));
            }
        } else if (id == kMenuPagineDati) {  // the data window's pages, made at run time
            for (const std::string& page : MenuPagineDati())
                items.push_back(menu.addAction(QString::fromStdString(page)));
        } else {
            MenuDef def;
            if (LoadMenuDef(id, def))
                for (const auto& item : def.items) items.push_back(menu.addAction(QString::fromStdString(item.text)));
        }
        for (size_t i = 0; i < items.size(); ++i) {
            items[i]->setCheckable(true);
            // marked counts from 1, so 0 marks nothing.
            items[i]->setChecked(int(i) + 1 == marked);
        }
        // exec returns null when the menu is dismissed; no item matches and the result is 0.
        QAction* chosen = menu.exec(QPoint(global.h, global.v));
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == chosen) return static_cast<int16_t>(i + 1);
        return 0;
    }

    void DoActivate(int16_t k, bool active) override {
        if (active) ActivateWindow(k);
    }

    void SelectWindow(int16_t k) override {
        PortWindow* w = Window(k);
        if (!w || nowindow[k]) return;
        front_ = k;
        w->raise();
        w->activateWindow();
    }

    platform::Port* WindowPort(int16_t k) override {
        PortWindow* w = Window(k);
        return w && !nowindow[k] ? &w->view()->port() : nullptr;
    }

    // The global point is mapped into each open, visible window's view. When none contains it the
    // result is -1 and local is left untouched.
    int16_t FindContentWindow(Point global, Point& local) override {
        for (int16_t k = 1; k <= 5; ++k) {
            PortWindow* w = Window(k);
            if (!w || nowindow[k] || !w->isVisible()) continue;
            const QPoint p = w->view()->mapFromGlobal(QPoint(global.h, global.v));
            if (!w->view()->rect().contains(p)) continue;
            local = Point{static_cast<int16_t>(p.y()), static_cast<int16_t>(p.x())};
            return k;
        }
        return -1;
    }

    int32_t GetScrollValue(int16_t k, bool vertical) override {
        PortWindow* w = Window(k);
        return w ? w->scrollBar(vertical)->value() : 0;
    }

    int32_t GetScrollMax(int16_t k, bool vertical) override {
        PortWindow* w = Window(k);
        return w ? w->scrollBar(vertical)->maximum() : 0;
    }

    int16_t FrontWindow() override {
        // front_ can still name a window that has since closed, so it is checked against nowindow
        // before it is believed.
        if (front_ >= 1 && front_ <= 5 && !nowindow[front_]) return front_;
        return -1;
    }

    void AppendDataText(const PStr255& line) override {
        dataLines_.push_back(Text(line));
        InvalidateWindow(kDataWindow);
    }
    void ClearDataText() override {
        dataLines_.clear();
        InvalidateWindow(kDataWindow);
    }

    void SetScrollMax(int16_t k, bool vertical, int32_t max) override {
        if (PortWindow* w = Window(k)) {
            // A value clamped to the new range is no scroll of the user's: the
            // caller sets the value it wants next.
            const QSignalBlocker quiet(w->scrollBar(vertical));
            w->scrollBar(vertical)->setRange(0, std::max(0, max));
        }
    }

    void SetScrollValue(int16_t k, bool vertical, int32_t value) override {
        if (PortWindow* w = Window(k)) {
            // Without the blocker, setting the value would come back through onScroll as if the
            // user had moved the thumb.
            const QSignalBlocker quiet(w->scrollBar(vertical));
            w->scrollBar(vertical)->setValue(value);
        }
    }

    void CloseWindow(int16_t k) override {
        PortWindow* w = Window(k);
        if (!w) return;
        if (k == kPlanWindow) {
            // The frame stays with the menu bar: New and Quit are still reachable.
            w->SetPortShown(false);
            w->setWindowTitle(QApplication::applicationDisplayName());
            return;
        }
        // The slot is emptied first, so callbacks and queued redraws that arrive while the window
        // goes away find no window. Deletion waits for the event loop because this can run inside
        // the window's own onClose.
        windows_[k] = nullptr;
        w->hide();
        w->deleteLater();
        if (front_ == k) front_ = nowindow[kPlanWindow] ? -1 : kPlanWindow;
    }

    void AppendMenuItem(int16_t menu, const std::string& text) override {
        auto m = menus_.find(menu);
        if (m == menus_.end()) return;
        MenuDef& def = defs_[menu];
        def.items.push_back({text, "", 0});
        // The new item takes the next number, 8 after seven items, and is added to defs_ as well,
        // so that RefreshMenu includes it later.
        const int16_t n = static_cast<int16_t>(def.items.size());
        QAction* a = m->second->addAction(QString::fromStdString(text));
        const int32_t command = MakeCommand(menu, n);
        a->setData(command);
        connect(a, &QAction::triggered, this, [this, command] { Dispatch(command); });
        actions_[{menu, n}] = a;
        a->setEnabled(Menus().Wanted(menu, n) && CommandAvailable(menu, n));
        if (Menus().Checked(menu, n)) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }

    void SizeWindow(int16_t k, int16_t width, int16_t height) override {
        PortWindow* w = Window(k);
        if (!w) return;
        // The requested size is the view's, so what surrounds the view is added. With a 640 by 520
        // window around a 620 by 480 view, asking for 300 by 200 resizes the window to 320 by 240.
        const QSize extra = w->size() - w->view()->size();
        w->resize(QSize(width, height) + extra);
    }

    void SetWindowTitle(int16_t k, const std::string& utf8) override {
        if (PortWindow* w = Window(k)) w->setWindowTitle(QString::fromStdString(utf8));
    }
    std::string WindowTitle(int16_t k) override {
        PortWindow* w = Window(k);
        return w ? w->windowTitle().toStdString() : std::string();
    }

    void AfterEvent() {
        // Whatever the event drew into a port reaches the screen.
        for (PortWindow* w : windows_)
            if (w) w->view()->update();
        if (fine) {
            // Queued, so the handler that set fine returns before the event loop is told to exit.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            return;
        }
    }

    void Dispatch(int32_t command) {
        docommand(command);
        AfterEvent();
    }

private:
    void BuildMenus() {
        for (int16_t id : AllProgramMenus()) {
            MenuDef def;
            if (!LoadMenuDef(id, def)) continue;
            auto* menu = new QMenu(QString::fromStdString(def.title));
            menu->setObjectName(QString("menu%1").arg(id));
            menu->setSeparatorsCollapsible(true);
            menus_[id] = menu;
            defs_[id] = def;
        }
        // A second pass, once every menu exists, so that a submenu is found whatever the order of
        // the two menus.
        for (auto& [id, def] : defs_) FillMenu(id);
    }

    // The actions of menu id from its definition; the menus the program
    // edits at run time are filled again after each edit.
    void FillMenu(int16_t id) {
        {
            const MenuDef& def = defs_[id];
            QMenu* menu = menus_[id];
            for (size_t i = 0; i < def.items.size(); ++i) {
                const MenuItemDef& item = def.items[i];
                const int16_t n = static_cast<int16_t>(i + 1);
                QAction* a;
                // Separators keep their place in the numbering and in actions_, so an item's
                // number is always its position in the definition plus one. Submenu entries carry
                // no command of their own.
                if (item.separator()) {
                    a = menu->addSeparator();
                } else if (item.submenu && menus_.count(item.submenu)) {
                    a = menu->addMenu(menus_[item.submenu]);
                    a->setText(QString::fromStdString(item.text));
                } else {
                    a = menu->addAction(QString::fromStdString(item.text));
                    const int32_t command = MakeCommand(id, n);
                    a->setData(command);
                    connect(a, &QAction::triggered, this, [this, command] { Dispatch(command); });
                    if (!item.key.empty()) {
                        a->setShortcut(QKeySequence(QString::fromStdString("Ctrl+" + item.key)));
                        // The shortcut works from whichever of the program's windows is active,
                        // not just the one whose menu bar was used.
                        a->setShortcutContext(Qt::ApplicationShortcut);
                    }
                }
                actions_[{id, n}] = a;
                if (Menus().Checked(id, n)) {
                    a->setCheckable(true);
                    a->setChecked(true);
                }
            }
            RefreshMenu(id);
        }
    }

public:
    void MenuEdited(int16_t id) {
        auto m = menus_.find(id);
        if (m == menus_.end()) return;
        MenuDef def;
        // A definition that cannot be loaded leaves the present menu as it is.
        if (!LoadMenuDef(id, def)) return;
        // The entries are dropped before clear() deletes the actions they point to. The QMenu
        // itself stays the same object, so menu bars and parent menus that show it remain valid.
        for (auto it = actions_.begin(); it != actions_.end();)
            it = it->first.first == id ? actions_.erase(it) : std::next(it);
        m->second->clear();
        defs_[id] = def;
        FillMenu(id);
    }

private:

    void RefreshMenu(int16_t id) {
        auto d = defs_.find(id);
        if (d == defs_.end()) return;
        for (size_t i = 0; i < d->second.items.size(); ++i) {
            const int16_t n = static_cast<int16_t>(i + 1);
            if (QAction* a = Action(id, n); a && !a->isSeparator())
                a->setEnabled(Menus().Wanted(id, n) && CommandAvailable(id, n));
        }
    }

    // The help tag of the icon strip's cell under the mouse, once it has
    // rested there a second; moving to another cell while a tag shows
    // switches it at once.
    void StripTag(int16_t k, PortView* view, QPoint p) {
        const Point local{int16_t(p.y()), int16_t(p.x())};
        const StripCell cell = k <= 3 ? StripCellAt(k, local) : StripCell{};
        const bool view3d = k == k3DWindow;
        const int16_t item = view3d ? View3DTagItemAt(local) : StripTagItem(k, cell);
        // Item 0 means there is no tag here: the pending timer is stopped and a tag on screen is
        // hidden.
        if (item == 0) {
            tagTimer_.stop();
            if (tagShown_) QToolTip::hideText();
            tagShown_ = false;
            return;
        }
        auto show = [this, k, view, cell, item, view3d] {
            const Rect r = view3d ? myviewrect[k] : CellRect(k, cell);
            const QRect rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
            // The keyboard is asked when the tag appears, not when the mouse moved. With Control
            // held, the next string in the list, the longer text, is shown.
            const bool longer = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
            QToolTip::showText(view->mapToGlobal(rect.bottomLeft()),
                               Text(platform::GetIndString(kStrHelpTags, int16_t(item + (longer ? 1 : 0)))),
                               view, rect);
            tagShown_ = true;
        };
        if (tagShown_) {
            show();
            return;
        }
        // Drops the previous cell's show, which would otherwise run as well. Each move also
        // restarts the timer, so the delay counts from the last movement.
        tagTimer_.disconnect();
        connect(&tagTimer_, &QTimer::timeout, this, show);
        tagTimer_.setSingleShot(true);
        // The 3D window's delay is in ticks of 1/60 second and turned into milliseconds: 30 ticks
        // would be 30 * 1000 / 60 = 500.
        tagTimer_.start(view3d ? kView3DTagTicks * 1000 / 60 : 1000);
    }

    // Installs the window's callbacks. They capture the number k and most look the window up again
    // in windows_, so an event that arrives after CloseWindow emptied the slot is ignored.
    void Connect(PortWindow* w) {
        const int16_t k = static_cast<int16_t>(w->index());
        PortView* v = w->view();
        v->onMouseDown = [this, k, v](int h, int vv, uint16_t mods, int) {
            // The event record carries the global position, while ContentClick gets the view's own
            // h and v. Points are built with the vertical value first, the reverse of QPoint.
            const QPoint global = v->mapToGlobal(QPoint(h, vv));
            myevent.what = platform::mouseDown;
            myevent.modifiers = mods;
            myevent.when = platform::TickCount();
            myevent.where = platform::Point16{static_cast<int16_t>(global.y()), static_cast<int16_t>(global.x())};
            ContentClick(k, FrontWindow(), static_cast<int16_t>(h), static_cast<int16_t>(vv));
            AfterEvent();
        };
        if (k == kPlanWindow || k == k3DWindow) {
            v->acceptsFiles = [k](const std::vector<std::string>& paths) {
                return AcceptsDroppedFiles(paths, k);
            };
            v->onDropFiles = [k](const std::vector<std::string>& paths, int h, int vv) {
                DropFiles(paths, k, Point{int16_t(vv), int16_t(h)});
            };
            v->acceptsPicture = [k] { return AcceptsDroppedPicture(k); };
            v->onDropPicture = [k](std::vector<uint8_t> pict, int h, int vv) {
                DropPicture(std::move(pict), k, Point{int16_t(vv), int16_t(h)});
            };
        }
        v->onMouseMove = [this, k, v](int h, int vv) {
            StripTag(k, v, QPoint(h, vv));
            const Rect& r = myviewrect[k];
            // Left and top belong to the view, right and bottom do not, so a point on the right
            // edge counts as outside.
            const bool inView = h >= r.left && h < r.right && vv >= r.top && vv < r.bottom;
            const int16_t cursor = CursorAfterEvent(FrontWindow() == k ? k : -1, inView);
            // A negative answer leaves the cursor alone.
            if (cursor >= 0) platform::System().SetCursor(cursor);
            if (inView && Hooks().DrawCoordinate) Hooks().DrawCoordinate(k);
        };
        v->onWheel = [this](uint16_t mods, int16_t axis, int steps) {
            if (Hooks().DoMouseWheelMoved) Hooks().DoMouseWheelMoved(mods, axis, steps);
            AfterEvent();
        };
        v->onKey = [this](char c, uint16_t mods) {
            myevent.what = platform::keyDown;
            // Through unsigned char, so that a character above 127 does not turn negative: 0xE8 is
            // stored as 232, not -24.
            myevent.message = static_cast<unsigned char>(c);
            myevent.modifiers = mods;
            myevent.when = platform::TickCount();
            HandleKeyDown(c, mods, FrontWindow());
            AfterEvent();
        };
        v->onResized = [this, k] {
            // Resizes also come while a window is being set up or taken down, when there is no
            // open document window to lay out.
            if (nowindow[k] || windows_[k] == nullptr) return;
            if (k == k3DWindow) qd3dRect = platform::qt::FromQRect(windows_[k]->geometry());
            WindowResized(k, windows_[k]->view()->PortRect());
            LayOut(k);
        };
        w->onActivate = [this, k] {
            if (nowindow[k]) return;
            front_ = k;
            ActivateWindow(k);
        };
        w->onClose = [this, k] {
            // Closing the plan's frame closes the document first, and only with no document open
            // does it quit. The false matches CloseWindow, which keeps this frame; the other
            // windows return true and go.
            if (k == kPlanWindow) {
                if (nowindow[kPlanWindow])
                    QuitFromFrame();
                else
                    TuttoChiusoFromFrame();
                AfterEvent();
                return false;
            }
            CloseDocWindow(k);
            AfterEvent();
            return true;
        };
        w->onMoved = [this, k] {
            if (!windows_[k]) return;
            // The port keeps its own record of where its corner lies on the screen, so it is
            // brought up to date whenever the window moves, as LayOut does after a resize.
            const QPoint tl = windows_[k]->view()->mapToGlobal(QPoint(0, 0));
            windows_[k]->view()->port().SetGlobalTopLeft(
                Point{static_cast<int16_t>(tl.y()), static_cast<int16_t>(tl.x())});
            if (k != k3DWindow) return;
            const QRect g = windows_[k]->geometry();
            qd3dRect = platform::qt::FromQRect(g);
        };
        w->onScroll = [this, k](bool vertical, int) { ScrollBarClicked(k, vertical, kPartThumb); };
        w->onScrollPart = [this, k](bool vertical, int16_t part) { ScrollBarClicked(k, vertical, part); };
    }

    void ScrollBarClicked(int16_t k, bool vertical, int16_t part) {
        PortWindow* w = Window(k);
        if (!w || nowindow[k]) return;
        if (k == kDataWindow) {
            // The data window's text is drawn at the bar's value.
            if (part != kPartThumb) {
                QScrollBar* bar = w->scrollBar(vertical);
                const bool line = part == kPartUp || part == kPartDown;
                const int step = line ? 12 : myviewrect[k].bottom - myviewrect[k].top;
                const bool down = part == kPartDown || part == kPartPageDown;
                SetScrollValue(k, vertical, bar->value() + (down ? step : -step));
            }
            InvalidateWindow(k);
            return;
        }
        if (Hooks().mycontrols) Hooks().mycontrols(k, vertical, part);
        AfterEvent();
    }

    void QuitFromFrame() { docommand(MakeCommand(kFileMenu, kItemFileQuit)); }
    void TuttoChiusoFromFrame() { TuttoChiuso(); }

    void LayOut(int16_t k) {
        PortWindow* w = Window(k);
        // The 3D window has no scroll bars to place.
        if (!w || k > 4) return;
        const ScrollBarRects r = ScrollBarLayout(k, w->view()->PortRect());
        w->PlaceScrollBar(true, r.vertical);
        w->PlaceScrollBar(false, r.horizontal);
        const Rect& vr = myviewrect[k];
        // At least 1, even when the view has shrunk to nothing.
        w->scrollBar(true)->setPageStep(std::max(1, vr.bottom - vr.top));
        w->scrollBar(false)->setPageStep(std::max(1, vr.right - vr.left));
        const QPoint g = w->view()->mapToGlobal(QPoint(0, 0));
        w->view()->port().SetGlobalTopLeft(Point{static_cast<int16_t>(g.y()), static_cast<int16_t>(g.x())});
    }

    // The drawing of an update: strips, the erased drawing area, the view.
    void Redraw(int16_t k) {
        PortWindow* w = Window(k);
        if (!w || nowindow[k]) return;
        if (platform::qt::QtEvents::Polling()) {
            // A dialog or a wait is letting events through: the window is
            // drawn once the program is back in its own loop, not dropped.
            if (redrawPending_[k]) return;
            redrawPending_[k] = true;
            QTimer::singleShot(kRedrawRetryMs, this, [this, k] {
                redrawPending_[k] = false;
                Redraw(k);
            });
            return;
        }
        if (platform::qt::QtTracking::Running()) {
            // A tool draws into the backing image: nothing else may until it ends.
            deferred_[k] = true;
            return;
        }
        // Runs before any drawing, so that the lines and the page title shown belong to the
        // current data.
        if (Hooks().aggtesti) Hooks().aggtesti();
        QImage image = w->view()->image();
        {
            // The inner block ends this painter before the calls below draw over the cleared
            // background.
            QPainter p(&image);
            if (k == k3DWindow) {
                // With a 3D hook present nothing is filled here, since the hook draws that window;
                // without one, a white area under a grey strip is painted.
                if (!Hooks().UpdateVistaQD3D) {
                    p.fillRect(image.rect(), Qt::white);
                    p.fillRect(QRect(0, 0, image.width(), 30), QColor(0xEE, 0xEE, 0xEE));
                }
            } else {
                p.fillRect(QRect(0, myviewrect[k].bottom, image.width(), 16), Qt::white);
                if (k == kPlanWindow)
                    p.fillRect(QRect(0, 0, LarghIcone, myviewrect[k].bottom), QColor(0xEE, 0xEE, 0xEE));
                p.fillRect(platform::qt::ToQRect(myviewrect[k]), Qt::white);
            }
        }
        if (k == kDataWindow) DrawDatiCorr();
        if (k == kPlanWindow) DrawOperazCorr();
        if (k <= 3) DrawPallette(k);
        if (k == k3DWindow && Hooks().UpdateVistaQD3D) Hooks().UpdateVistaQD3D();
        if (k <= 4 && Hooks().drawdisplay) {
            // The drawing goes to the current port, so the window's port is made current for the
            // call and the previous one is put back.
            platform::Port* before = platform::GetPort();
            platform::SetPort(&w->view()->port());
            Hooks().drawdisplay(k);
            platform::SetPort(before);
        }
        if (k == kDataWindow) DrawDataText(image);
        w->view()->update();
    }

    void DrawDataText(QImage& image) {
        QPainter p(&image);
        p.setClipRect(platform::qt::ToQRect(myviewrect[kDataWindow]));
        QFont f("Monospace");
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(Qt::black);
        int y = myviewrect[kDataWindow].top + 12;
        // Scrolling moves by whole lines: a bar value of 30 gives 30 / 12 = 2, so the third line
        // is drawn at the top.
        const int first = windows_[kDataWindow]->scrollBar(true)->value() / 12;
        for (int i = first; i < dataLines_.size(); ++i, y += 12) {
            // One line beyond the bottom is still drawn, so that a line only partly in view is not
            // missing; the clip cuts it.
            if (y > myviewrect[kDataWindow].bottom + 12) break;
            p.drawText(myviewrect[kDataWindow].left + 5, y, dataLines_[i]);
        }
    }

    std::array<PortWindow*, 6> windows_{};
    std::array<bool, 6> redrawPending_{};
    std::array<bool, 6> deferred_{};  // invalidated while a tool ran
    int16_t front_ = -1;
    std::map<int16_t, QMenu*> menus_;
    QTimer tagTimer_;
    bool tagShown_ = false;
    std::map<int16_t, MenuDef> defs_;
    std::map<std::pair<int16_t, int16_t>, QAction*> actions_;
    QStringList dataLines_;
};

// The single host, owned here and null while the shell is not installed.
QtShellHost* gHost = nullptr;

}  // namespace

void RefreshAfterDesktopRequest() {
    if (gHost) gHost->AfterEvent();
}

void InstallQtShell() {
    // A second call does nothing; the host already in place is kept.
    if (gHost) return;
    QApplication::setApplicationDisplayName("Kelvo C");
    // Closing windows never ends the program by itself; that is left to AfterEvent, which exits
    // once fine is set.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::qt::InstallQtServices();
    platform::qt::InstallQtDialogs();
    platform::qt::InstallFileDialogs();
    platform::qt::InstallQtText();
    platform::qt::InstallQtTracking();
    InstallShellServices();
    InstallViewServices();
    InstallView3DServices();
    WireSubsystems();
    WireView3D();
    // Assigned after WireSubsystems and WireView3D, so that neither can put something else in its
    // place.
    Hooks().AboutKelvo = AboutKelvoQt;
    InstallQtCalculator();
    InstallQtTools();
    Hooks().ReadPalette = ReadPalette;
    Hooks().SavePalette = SavePalette;
    static PlanViews views;
    SetViewHost(&views);
    // Built after the hooks are wired, because its constructor fills the menus and enables each
    // item according to whether its command is available.
    gHost = new QtShellHost;
    SetShellHost(gHost);
    platform::SetMenuEditedHook([](int16_t id) {
        if (gHost) gHost->MenuEdited(id);
    });
}

void RemoveQtShell() {
    // Undone first, so that no menu edit reaches the host while it is being taken down.
    platform::SetMenuEditedHook(nullptr);
    RemoveQtCalculator();
    RemoveQtTools();
    SetShellHost(nullptr);
    SetViewHost(nullptr);
    // Done after SetShellHost(nullptr), so the shell no longer holds the pointer. The destructor
    // deletes the windows, which is why thewindow is cleared and each window marked closed just
    // after.
    delete gHost;
    gHost = nullptr;
    for (auto& w : thewindow) w = nullptr;
    for (auto& n : nowindow) n = 1;
    platform::qt::RemoveQtServices();
}

// Null without a host, for a number outside 1 to 5 or for a window not made. The pointer is a
// PortWindow* turned into void*, so a caller must cast it back to exactly that type.
void* QtWindow(int16_t index) { return gHost ? gHost->Window(index) : nullptr; }
void* QtMenuAction(int16_t menu, int16_t item) { return gHost ? gHost->Action(menu, item) : nullptr; }
