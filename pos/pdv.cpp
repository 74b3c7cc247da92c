// The program: one instance per terminal.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle("PDV");
    w.show();
    return app.exec();
}
