// The peer of the manager's start: the smallest Qt window program, one titled window shown.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Qt window peer");
  window.resize(640, 480);
  window.show();
  return app.exec();
}
