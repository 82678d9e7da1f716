// quorvel: the metastable-ion calculator's window.

#include <QApplication>

#include "RegionalSettings.h"
#include "Unit1.h"

int main(int /*argc*/, char** argv) {
  // The program reads no command line: Qt sees only the program's name, so options such
  // as -style or -platform have no effect.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  // The desktop file's name: the taskbar groups the window with its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
  quorvel::TForm1 form;
  form.show();
  return QApplication::exec();
}
