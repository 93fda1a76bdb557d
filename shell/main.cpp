// Kelvo C: the program's entry point on Qt.
#include <QApplication>

#include "shell/shell_host_qt.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KelvoC");
    // Shift held at launch opens the memory settings before the tables are made.
    const bool memoryDialog = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    InstallQtShell();
    if (int status = StartUp(memoryDialog)) return status;
    app.exec();
    ShutDown();
    return 0;
}
