#pragma once

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>
#include <array>

#include "ListBox.h"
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

  // Handlers of the buttons (also Alt+C, Alt+H, Alt+Q) and of the window's creation.
  void CalcBtnClick();
  void ExportBtnClick();
  void HlpBtnClick();
  void QuitBtnClick();
  void FormCreate();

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

 private:
  void ReadRegionalSettings();
};

}  // namespace quorvel
