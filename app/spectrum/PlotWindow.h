#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "BroadPeakPairs.h"
#include "Formula.h"
#include "OpenedFile.h"
#include "PeakPlot.h"
#include "Peaks.h"
#include "TitleList.h"

namespace quorvel {

// The spectrum beside the calculator: a window of its own, titled with the spectrum's
// title and the file's name, with the plot, "Use M+", "Save Plot...", the magnifier's
// factor, and below the plot what explains the m* of the Metastable field (or the broad
// peak clicked): the pairs of the spectrum's peaks whose m* lies within its reach, in
// every charge case, with the energy released at the voltage typed beside them. For a
// file of several spectra a chooser of their titles, filtered as one types.
//   Keys: Ctrl+C copies the plot as an image with the peaks in view as text (the pairs'
//   rows where the table has the focus), Ctrl+P prints the plot, Ctrl+S saves it.
class TPlotWindow : public QWidget {
  Q_OBJECT

 public:
  // Takes over `file`, which may still be reading.
  explicit TPlotWindow(std::unique_ptr<TOpenedFile> file, QWidget* parent = nullptr);

  TPeakPlot* Plot;
  QLineEdit* Filter;
  QListView* Chooser;
  QPushButton* UseMionBtn;
  QPushButton* SaveBtn;
  QLabel* Status;
  QSpinBox* Magnify;
  QLabel* ExplainsTitle;
  QTableWidget* Explains;
  QLineEdit* Voltage;

  const TOpenedFile& File() const { return *file_; }
  // The spectrum shown, or null before the first has arrived.
  const spectrum::Spectrum* Current() const;
  // Its whole-mass intensities, for the result list's marks.
  const spectrum::WholeMasses* Masses() const { return masses_.get(); }
  // The atoms of its molecular formula, where it gives one.
  const std::optional<spectrum::Composition>& Molecule() const { return molecule_; }
  // Moves the window beside `other` (a window's frame on the screen), right of it or
  // left of it where there is room; where neither side has room, it takes the wider side
  // as it is, down to its least width, its frame on the screen.
  void PlaceBeside(const QRect& other);
  // Shows the file's spectrum at `index` (from 0).
  void Choose(std::size_t index);
  // Saves the plot as PNG, SVG or PDF, by the name's ending, as the screen shows it;
  // throws Error for another ending or when it cannot.
  void SavePlot(const QString& path) const;
  // The name the Save Plot dialog's choice is saved under: a known ending is kept, a
  // name without one gets the chosen filter's; nothing for an unknown ending.
  static std::optional<QString> PlotFileName(const QString& chosen, const QString& filter);
  // The plot as an image at the screen's device pixel ratio, with its labels and marks.
  QImage PlotImage() const;
  // Copies the plot and the peaks in view to the clipboard, or the pairs' rows.
  void Copy() const;
  // The m* whose explanation the table shows; nothing empties it.
  void SetMstar(std::optional<double> mstar);
  // The pairs the table shows, in its order.
  const std::vector<spectrum::PeakPair>& Pairs() const { return pairs_; }
  // The table's rows (or only the selected ones) as tab-separated lines with a header.
  QString PairsText(bool selectedOnly) const;

 Q_SIGNALS:
  // The spectrum shown has changed (Current()).
  void SpectrumChanged();
  // "Use M+" was pressed: the spectrum's nominal M+.
  void MionChosen(double mion);
  // A broad peak was chosen on the plot: its apex, to be the m*.
  void MstarChosen(double mstar);

 private:
  void Arrived(std::size_t first, std::size_t count);
  void Done();
  void SaveBtnClick();
  void PrintPlot();
  void Explain();

  std::unique_ptr<TOpenedFile> file_;
  QWidget* side_;
  TTitleList* titles_;
  std::size_t current_ = 0;
  std::unique_ptr<spectrum::Spectrum> shown_;  // the spectrum the plot shows
  std::unique_ptr<spectrum::WholeMasses> masses_;
  QRect beside_;  // the frame it was placed beside
  std::optional<spectrum::Composition> molecule_;
  std::optional<double> mstar_;
  std::vector<spectrum::PeakPair> pairs_;
};

}  // namespace quorvel
