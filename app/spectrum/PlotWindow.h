#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "CompareWindow.h"
#include "OpenedFile.h"
#include "PeakPlot.h"
#include "PeakTable.h"
#include "SchemeWindow.h"
#include "TitleList.h"
#include "chemistry/Formula.h"
#include "spectrum/BroadPeakPairs.h"
#include "spectrum/Peaks.h"

namespace quorvel {

// The spectrum beside the calculator: a window of its own, titled with the spectrum's
// title and the file's name, with the plot, "Use M+", "Save Plot...", the magnifier's
// factor, and below the plot what explains the m* of the Metastable field (or the broad
// peak clicked): the pairs of the spectrum's peaks whose m* lies within its reach, in
// every charge case, with the energy released at the voltage typed beside them; beside
// that the peaks in view, in a table that sorts by any column and exports. For a file of
// several spectra a chooser of their titles, filtered as one types.
//   Keys: Ctrl+C copies the plot as an image with the peaks in view as text (the pairs'
//   rows, or the peaks' rows, where a table has the focus), Ctrl+P prints the plot,
//   Ctrl+S saves it, Ctrl+W closes the window. Esc in the filter empties it; Esc never
//   closes the window, so that a long library is not lost to a key meant for a field.
class TPlotWindow : public QWidget {
  Q_OBJECT

 public:
  // Takes over `file`, which may still be reading.
  explicit TPlotWindow(std::unique_ptr<TOpenedFile> file, QWidget* parent = nullptr);
  // The compare window searches the file's index: it goes first.
  ~TPlotWindow() override;
  TPlotWindow(const TPlotWindow&) = delete;
  TPlotWindow& operator=(const TPlotWindow&) = delete;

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
  QLabel* PeaksTitle;
  QTableView* Peaks;
  QPushButton* ExportBtn;
  QPushButton* SchemeBtn;
  QPushButton* CompareBtn;
  QPushButton* SearchBtn;

  const TOpenedFile& File() const { return *file_; }
  // The spectrum shown, or null before the first has arrived.
  const spectrum::Spectrum* Current() const;
  // Its whole-mass intensities, for the result list's marks.
  const spectrum::WholeMasses* Masses() const { return masses_.get(); }
  // The atoms of its molecular formula, where it gives one.
  const std::optional<spectrum::Composition>& Molecule() const { return molecule_; }
  // Moves the window beside `other` (a window's frame on the screen), right of it or
  // left of it where there is room; where neither side has room, it takes the wider side
  // as it is, down to its least width. Its whole frame stays on the screen's available
  // area: `frame` is what the window manager puts around a window (as around the other),
  // taken for this one's until it has a frame of its own.
  void PlaceBeside(const QRect& other, const QMargins& frame = QMargins());
  // Shows the file's spectrum at `index` (from 0).
  void Choose(std::size_t index);
  // Saves the plot as PNG, SVG or PDF, by the name's ending, as the screen shows it with
  // the caption above (see PlotImage); throws Error for another ending or when it
  // cannot.
  void SavePlot(const QString& path) const;
  // The name the Save Plot dialog's choice is saved under: a known ending is kept, a
  // name without one (or ending in a dot) gets the chosen filter's; nothing for an
  // unknown ending.
  static std::optional<QString> PlotFileName(const QString& chosen, const QString& filter);
  // The name the Save Plot dialog offers: the spectrum's title made a file name.
  QString SuggestedName() const;
  // The plot as an image at the screen's device pixel ratio, with its labels and marks,
  // under a caption of the spectrum's title, formula and file name; without the
  // keyboard's current peak or the highlighted pair.
  QImage PlotImage() const;
  // The caption of pictures of the plot.
  QString Caption() const;
  // Writes the peak table's rows, in its order, as CSV (a name ending in .csv) or
  // tab-separated text; throws Error when it cannot.
  void ExportPeaks(const QString& path) const;
  // The peak table's rows (or only the selected ones) as text, fields joined by
  // `separator`, with a header.
  QString PeaksText(bool selectedOnly, QChar separator) const;
  // The voltage typed, where it is a number in the field's range.
  std::optional<double> Volts() const;
  // Opens the scheme of the spectrum shown in a window of its own (or shows the one
  // open): from its broad peaks, or for a spectrum of sticks from the m* typed.
  void ShowScheme();
  // Opens the spectrum shown head to tail against the file's records (or shows the one
  // open), and with `search` searches the file as a library for it.
  void ShowCompare(bool search);
  TCompareWindow* CompareWindow() const { return compareWindow_; }
  // The scheme's window, while it is open.
  TSchemeWindow* SchemeWindow() const { return schemeWindow_; }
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Arrived(std::size_t first, std::size_t count);
  void Done();
  void SaveBtnClick();
  void ExportBtnClick();
  void PrintPlot();
  void Explain();
  // The peak table follows the plot: its range, and its current peak.
  void PeaksFollowPlot();
  void ChooserShowsCurrent();

  std::unique_ptr<TOpenedFile> file_;
  QWidget* side_;
  TTitleList* titles_;
  std::size_t current_ = 0;
  std::unique_ptr<spectrum::Spectrum> shown_;  // the spectrum the plot shows
  std::unique_ptr<spectrum::WholeMasses> masses_;
  QRect beside_;  // the frame it was placed beside
  QMargins besideFrame_;
  QPointer<TSchemeWindow> schemeWindow_;
  QPointer<TCompareWindow> compareWindow_;
  QTimer settle_;  // places the window again after it is shown
  int settled_ = 0;
  TPeakTable* peakTable_;
  QSortFilterProxyModel* peakOrder_;
  std::optional<spectrum::Composition> molecule_;
  std::optional<double> mstar_;
  std::vector<spectrum::PeakPair> pairs_;
};

}  // namespace quorvel
