// quorvel: the metastable-ion calculator's window.

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "ErrorDisplay.h"
#include "RegionalSettings.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  // The command line is one spectrum file at most: Qt sees only the program's name, so
  // options such as -style or -platform have no effect.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  quorvel::SetCurrentSeparators(quorvel::ReadUserSeparators());
  QApplication app(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("Quorvel"));
  // The desktop file's name: the taskbar groups the window with its menu entry.
  QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
  // The program keeps no settings: what Qt's own dialogs would remember (the file
  // dialog's last folder) goes to a folder that is gone when the program ends.
  const QTemporaryDir settings;
  if (settings.isValid()) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
  }
  quorvel::TForm1 form;
  form.show();
  if (argc > 1) {
    const QString path = QFile::decodeName(argv[1]);
    quorvel::RunHandler([&] { form.OpenSpectrum(path); });
  }
  return QApplication::exec();
}
