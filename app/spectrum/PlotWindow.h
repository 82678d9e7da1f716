#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <memory>

#include "OpenedFile.h"
#include "PeakPlot.h"
#include "Peaks.h"
#include "TitleList.h"

namespace quorvel {

// The spectrum beside the calculator: a window of its own, titled with the spectrum's
// title and the file's name, with the plot, "Use M+" and "Save Plot...", and for a
// file of several spectra a chooser of their titles, filtered as one types.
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

  const TOpenedFile& File() const { return *file_; }
  // The spectrum shown, or null before the first has arrived.
  const spectrum::Spectrum* Current() const;
  // Its whole-mass intensities, for the result list's marks.
  const spectrum::WholeMasses* Masses() const { return masses_.get(); }
  // Shows the file's spectrum at `index` (from 0).
  void Choose(std::size_t index);
  // Saves the plot as PNG or SVG, by the name's ending; throws Error when it cannot.
  void SavePlot(const QString& path) const;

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

  std::unique_ptr<TOpenedFile> file_;
  QWidget* side_;
  TTitleList* titles_;
  QSortFilterProxyModel* filtered_;
  std::size_t current_ = 0;
  bool shown_ = false;
  std::unique_ptr<spectrum::WholeMasses> masses_;
};

}  // namespace quorvel
