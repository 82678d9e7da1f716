#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "Spectrum.h"

namespace quorvel {

// A spectrum drawn with QPainter: sticks for a list of peaks, the trace for profile
// data, an m/z axis below and relative intensity (per cent of the base peak) at the
// left, the largest peaks labelled with their m/z. The m* of the Metastable field is a
// dashed marker, a row's M1 and M2 can be highlighted, and the broad peaks that may be
// metastable are shaded.
//   Mouse: the wheel zooms about the pointer, a drag zooms into the m/z range dragged
//   over, a double click shows the whole range, pointing at a peak shows its m/z and
//   intensity, a click on a broad peak hands its apex on (CandidateChosen).
//   Keys: Left and Right move between peaks, + and - zoom about the current one, Home
//   shows the whole range, Enter on a broad peak hands its apex on.
class TPeakPlot : public QWidget {
  Q_OBJECT

 public:
  explicit TPeakPlot(QWidget* parent = nullptr);

  // Shows `spectrum` over its whole range; null shows nothing. The spectrum must outlive
  // its showing.
  void SetSpectrum(const spectrum::Spectrum* spectrum);
  void SetMarker(std::optional<double> mstar);
  std::optional<double> Marker() const { return marker_; }
  // Highlights the peaks at the whole masses M1 and M2 (nothing to clear).
  void SetHighlight(std::optional<std::pair<double, double>> masses);
  std::optional<std::pair<double, double>> Highlight() const { return highlight_; }
  // Where on the widget the peak at `mz` stands, its foot (for tests and key help).
  QPoint PlaceOf(double mz) const;
  // The m/z range in view.
  std::pair<double, double> Range() const { return {low_, high_}; }
  void SetRange(double low, double high);
  void ShowWholeRange();
  // The peak the keyboard is on: its m/z, or nothing.
  std::optional<double> CurrentPeak() const;
  // The broad peaks drawn as candidates.
  const std::vector<spectrum::Peak>& Candidates() const { return candidates_; }
  // Draws the plot at `size` into `painter`, as on screen (PNG and SVG files).
  void Render(QPainter& painter, QSize size) const;

 Q_SIGNALS:
  void CandidateChosen(double apex);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The points of the peaks the plot steps through and labels: the whole spectrum's
  // points for a list of peaks, its peaks' apexes for profile data.
  struct Mark {
    double mz;
    double percent;
  };
  QRectF PlotArea(QSize size) const;
  double XOf(double mz, const QRectF& area) const;
  double MzOf(double x, const QRectF& area) const;
  void Zoom(double factor, double about);
  // The mark nearest to `x` within a few pixels, or -1.
  int MarkAt(QPointF point) const;
  const spectrum::Peak* CandidateAt(double mz) const;

  const spectrum::Spectrum* spectrum_ = nullptr;
  std::vector<Mark> marks_;
  std::vector<spectrum::Peak> candidates_;
  double base_ = 1;
  double low_ = 0;
  double high_ = 1;
  std::optional<double> marker_;
  std::optional<std::pair<double, double>> highlight_;
  int current_ = -1;  // the mark the keyboard is on
  std::optional<double> dragFrom_;
  double dragTo_ = 0;
};

}  // namespace quorvel
