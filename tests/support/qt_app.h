// The one application object of the Qt test program, with Qt's glyphs for
// the drawing ports.
#pragma once

#include <QApplication>

#include "platform/qt/qt_text.h"

namespace qt_app {

inline void StartWithQtText() {
    static int argc = 1;
    static char name[] = "kelvo_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    platform::qt::InstallQtText();
}

inline void StopQtText() { platform::SetTextRenderer(nullptr); }

}  // namespace qt_app
