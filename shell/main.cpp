// Kelvo C: the program's entry point on Qt.
#include <QApplication>

#include "shell/desktop_qt.h"
#include "shell/shell_host_qt.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("KelvoC");
    // A copy already running for this user takes the files; this launch ends.
    const std::vector<std::string> files = CommandLineFiles(argc, argv);
    if (HandFilesToRunningCopy(files)) return 0;
    // Shift held at launch opens the memory settings before the tables are made.
    const bool memoryDialog = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    InstallQtShell();
    ListenForDesktopRequests(files);
    if (int status = StartUp(memoryDialog)) return status;
    RunDesktopRequestsFromNowOn();
    app.exec();
    ShutDown();
    return 0;
}
