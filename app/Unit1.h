#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <array>

#include "ListBox.h"
#include "PlotWindow.h"
#include "PosFloatEdit.h"
#include "URLLink.h"

namespace quorvel {

// The main window: two numeric fields for m* and M+, the buttons, the result list with
// its column headings, the program's picture and the status bar. Every control keeps
// the place and size it is created with; only the status bar follows the frame.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  // Closes the spectrum window first: it tells the list when it goes.
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Handlers of the buttons (also Alt+C, Alt+H, Alt+Q) and of the window's creation.
  void CalcBtnClick();
  void ExportBtnClick();
  void HlpBtnClick();
  void QuitBtnClick();
  void FormCreate();

  // Opens a spectrum file beside the calculator (the command line's FILE, a file dropped
  // on the window, Ctrl+O): its spectrum window replaces the one open before. A file the
  // readers refuse shows the error display with their message.
  void OpenSpectrum(const QString& path);
  // Ctrl+O: a standard file dialog, filtered to the formats the readers know.
  void OpenSpectrumDialog();
  // The spectrum window, or null while none is open.
  TPlotWindow* PlotWindow = nullptr;

  TPosFloatEdit* MSEdit;
  TPosFloatEdit* M_ionEdit;
  QPushButton* CalcBtn;
  QPushButton* ExportBtn;
  QPushButton* HlpBtn;
  QPushButton* QuitBtn;
  TListBox* ListBox;
  QLabel* Image1;
  QStatusBar* StatusBar;
  std::array<QLabel*, 8> Labels{};      // Label1 ... Label8
  std::array<TURLLink*, 4> URLLinks{};  // URLLink1 ... URLLink4

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void ReadRegionalSettings();
  // Follows the spectrum window: the row marks, the m* marker, the highlighted row.
  void SpectrumShown();
  void SpectrumDone();
  void ShowMarker();
  void HighlightRow(const QModelIndex& index);

  // Gives the heap's free memory back to the system once a spectrum window is gone.
  QTimer trim_;
};

}  // namespace quorvel
