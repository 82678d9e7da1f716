#pragma once

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

#include "spectrum/Spectrum.h"

namespace quorvel {

// A spectrum drawn with QPainter: sticks for a list of peaks, the trace for profile
// data, an m/z axis below and relative intensity (per cent of the base peak) at the
// left, the highest peak in view at the top. Peaks that stand out where they are carry
// their m/z (whole numbers on a whole-mass spectrum, four decimals on accurate masses, a
// profile's apex to the decimals its ordinary peaks' width supports, a broad one's to its
// own), the spectrum's M+ and base peak
// always; broad peaks that may be metastable are shaded and carry their m/z in the
// marker's colour. The m* of the Metastable field is a dashed marker, a row's M1 and M2
// can be highlighted, a ruler spans two peaks with the m* the pair would give, and a
// magnifier draws a range of m/z N times as high, with an axis of its own labelled xN
// and a mark on every peak it cuts at the top. No label is drawn over the marker's or
// the ruler's text, nor across the marker's line.
//   Mouse: the wheel zooms about the pointer, a drag zooms into the m/z range dragged
//   over (Shift and a drag magnifies it instead), a double click shows the whole range,
//   pointing at a peak shows its m/z and intensity, a click chooses a peak (a broad one
//   hands its apex on: CandidateChosen), Shift and a click spans the ruler from the
//   chosen peak to another.
//   Keys: Left and Right move between peaks, + and - zoom about the current one, Home
//   shows the whole range, Backspace goes back to the range before, Enter on a broad
//   peak hands its apex on, Space fixes the ruler's end at the current peak, M hands the
//   ruler's m* on, X magnifies from the current peak upward (or turns it off).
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
  // The m/z range in view, never beyond the whole range.
  std::pair<double, double> Range() const { return {low_, high_}; }
  void SetRange(double low, double high);
  void ShowWholeRange();
  // Back to the range before the last zoom; false where there is none.
  bool ZoomBack();
  // The intensity at the top of the plot, in per cent of the base peak: that of the
  // highest point in view.
  double TopPercent() const;
  // The peak the keyboard is on: its m/z, or nothing.
  std::optional<double> CurrentPeak() const;
  // The broad peaks drawn as candidates.
  const std::vector<spectrum::Peak>& Candidates() const { return candidates_; }

  // The peaks the plot steps through, labels and lists: the points of a list of peaks
  // (those above 0), the apexes of a profile's peaks with their width at half height.
  struct Mark {
    double mz = 0;
    double percent = 0;    // of the base peak
    double intensity = 0;  // as the file gives it
    double width = 0;      // a profile's peak's width at half height; 0 for a stick
    bool broad = false;    // a broad peak that may be metastable
  };
  const std::vector<Mark>& Marks() const { return marks_; }
  // Makes mark `index` the current peak, as a click on it does (bringing it into view).
  void SetCurrentMark(int index);
  // The index of the current peak among Marks(), or -1.
  int CurrentMark() const { return current_; }
  // The text of a peak's label: its m/z to the decimals the spectrum supports.
  QString LabelText(const Mark& mark) const;

  // The ruler between the peak it was fixed at and the current one: their m/z, the
  // difference, and the m* the pair would give as singly charged ions.
  struct RulerSpan {
    double heavier = 0;
    double lighter = 0;
    double mstar = 0;
    QString text;  // "91 -> 65: Δm/z 26.000, loss 26 (C2H2), m* 46.429"
  };
  std::optional<RulerSpan> Ruler() const;

  // Intensities from `from` to `to` drawn `factor` times as high; nothing turns it off.
  void SetMagnifier(std::optional<std::pair<double, double>> range);
  std::optional<std::pair<double, double>> Magnifier() const { return magnified_; }
  void SetMagnification(int factor);
  int Magnification() const { return factor_; }

  // A label as drawn: its box on the widget and its text.
  struct Label {
    QRectF box;
    QString text;
    bool broad = false;  // a broad peak's m*
  };
  // The labels the plot draws at its size.
  std::vector<Label> Labels() const;
  // The boxes of the marker's text and the ruler's text as drawn at the plot's size
  // (empty where there is none in view).
  QRectF MarkerTextBox() const;
  QRectF RulerTextBox() const;
  // The x of the marker's line on the widget, where it is in view.
  std::optional<double> MarkerX() const;
  // Whether the peak at `mz` is drawn cut at the plot's top by the magnifier.
  bool CutByMagnifier(double mz) const;
  // The peaks in view as tab-separated lines: m/z, intensity as the file gives it, per
  // cent of the base peak.
  QString VisiblePeaksText() const;

  // Head to tail: a reference spectrum drawn mirrored below this one on the same m/z
  // axis, each scaled to its highest peak in view (|%| on the axis), the peaks the two
  // share in colour and the others grey, each title in its corner. `shared` pairs the
  // m/z of this spectrum's peaks with the reference's, as the comparison took them
  // (whole m/z unless `accurate`). The reference must outlive its showing; nothing
  // draws the spectrum alone again.
  struct Mirror {
    const spectrum::Spectrum* reference = nullptr;
    std::vector<std::pair<double, double>> shared;
    bool accurate = false;
    QString title;
    QString referenceTitle;
  };
  void SetMirror(std::optional<Mirror> mirror);
  bool Mirrored() const { return mirror_.has_value(); }
  // The reference's peaks drawn (m/z, per cent of its highest in view as the axis shows
  // it, whether shared) and the labels under them, at the plot's size.
  struct MirrorPeak {
    double mz = 0;
    double percent = 0;
    bool shared = false;
  };
  std::vector<MirrorPeak> MirrorPeaks() const;
  std::vector<Label> MirrorLabels() const;
  // Whether this spectrum's peak at `mz` is drawn as shared.
  bool Shared(double mz) const;

  // What Render draws besides the plot: on screen, the keyboard's current peak and the
  // highlighted pair too; a picture for a file, the printer or the clipboard leaves them
  // out.
  enum class Drawn { kScreen, kPicture };
  // Draws the plot at `size` into `painter`.
  void Render(QPainter& painter, QSize size, Drawn drawn = Drawn::kScreen) const;

 Q_SIGNALS:
  // A broad peak's apex, or the ruler's m*, chosen to be the m*.
  void CandidateChosen(double apex);
  // The peak the keyboard or the mouse chose changed.
  void CurrentChanged();
  // The m/z range in view changed (Range()).
  void RangeChanged();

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
  // Where the texts other than labels stand, which labels keep clear of.
  struct Texts {
    std::vector<Label> labels;
    QRectF marker;  // the marker's text
    QRectF ruler;   // the ruler's text
    std::optional<double> markerX;
  };
  Texts LayOutTexts(const QRectF& area, const QFontMetrics& metrics, double top) const;
  // Where the spectrum is drawn; in a mirror, the upper half of the whole area, the
  // reference in the lower half (MirrorArea).
  QRectF PlotArea(QSize size) const;
  QRectF MirrorArea(QSize size) const;
  // The reference's highest peak in view, in per cent of its base peak.
  double MirrorTop() const;
  // The labels under the reference's `peaks` (MirrorPeaks), clear of its title's box.
  std::vector<Label> LayOutMirrorLabels(const QRectF& area, const QFontMetrics& metrics,
                                        const std::vector<MirrorPeak>& peaks,
                                        const QRectF& title) const;
  // The reference's title, cut to half the plot's width, and its box in a corner of the
  // foot that none of `peaks` reaches into, the right where both are free.
  QString MirrorTitle(const QRectF& area, const QFontMetrics& metrics) const;
  QRectF MirrorTitleBox(const QRectF& area, const QFontMetrics& metrics,
                        const std::vector<MirrorPeak>& peaks) const;
  void RenderMirror(QPainter& painter, QSize size) const;
  // The whole range: the spectrum's and the reference's.
  void SetWholeRange();
  double XOf(double mz, const QRectF& area) const;
  double MzOf(double x, const QRectF& area) const;
  // The height drawn for `percent` at `mz`, magnified where the magnifier is.
  double Shown(double mz, double percent) const;
  // Where `percent` at `mz` stands, for the plot's top at `top` (TopPercent).
  double YOf(double mz, double percent, const QRectF& area, double top) const;
  // The labels in `area`, for the plot's top at `top` (TopPercent), kept clear of
  // `reserved` and of the vertical line at `lineX`; the M+'s and the base peak's first.
  std::vector<Label> LayOutLabels(const QRectF& area, const QFontMetrics& metrics, double top,
                                  const std::vector<QRectF>& reserved,
                                  std::optional<double> lineX) const;
  // Sets the range after keeping the one in view for ZoomBack.
  void ZoomTo(double low, double high);
  void Zoom(double factor, double about);
  // The mark nearest to `x` within a few pixels, or -1.
  int MarkAt(QPointF point) const;
  const spectrum::Peak* CandidateAt(double mz) const;
  void Choose(int mark);

  const spectrum::Spectrum* spectrum_ = nullptr;
  std::vector<Mark> marks_;
  std::vector<spectrum::Peak> candidates_;
  bool wholeMasses_ = true;  // every m/z a whole number
  bool empty_ = true;        // no intensity above 0
  int profileDecimals_ = 1;  // a profile's labels': from its ordinary peaks' median width
  double base_ = 1;
  double wholeLow_ = 0;
  double wholeHigh_ = 100;
  double low_ = 0;
  double high_ = 100;
  std::vector<std::pair<double, double>> history_;
  std::optional<double> marker_;
  std::optional<std::pair<double, double>> highlight_;
  std::optional<std::pair<double, double>> magnified_;
  int factor_ = 10;
  std::optional<Mirror> mirror_;
  std::vector<Mark> mirrorMarks_;  // the reference's peaks, per cent of its base
  std::vector<double> sharedA_;    // sorted: this spectrum's shared m/z
  std::vector<double> sharedB_;    // and the reference's
  int current_ = -1;               // the mark the keyboard is on
  int anchor_ = -1;                // the ruler's fixed end
  std::optional<double> dragFrom_;
  double dragTo_ = 0;
  bool dragMagnifies_ = false;
};

}  // namespace quorvel
