// The application shell on Qt: installs the platform services and the Qt
// ShellHost (windows, menus, event dispatch). Qt-free to include.
#pragma once

#include <cstdint>

#include "platform/qd_types.h"

// Installs the services, the host and the menu bar; also wires the
// subsystems in. Needs a QApplication.
void InstallQtShell();
// Closes every window and removes the host and services (tests).
void RemoveQtShell();
// The about box.
void AboutKelvoQt();
// The Qt object of window index (1 to 5), null while closed: a
// platform::qt::PortWindow.
void* QtWindow(int16_t index);
// The menu action of menu item, null when there is none: a QAction.
void* QtMenuAction(int16_t menu, int16_t item);
// Pops up the colour swatch menu at the global point; the colour chosen, 0
// for none.
int16_t QtPopUpSwatchMenu(Point global);
