// Kelvo C: the program's entry point on Qt.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Kelvo C");
    window.menuBar()->addMenu("File")->addAction("Quit", &app, &QApplication::quit);
    window.resize(900, 640);
    window.show();
    return app.exec();
}
