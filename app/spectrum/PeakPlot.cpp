/*
 * Draws a mass spectrum as sticks or as a profile trace, with peak labels, a ruler between two
 * peaks, an m* marker, a magnified range and, where set, a reference mirrored below, and turns
 * mouse and key input into zooming and choosing. SetSpectrum reduces the spectrum to a list of
 * marks, and labels, hit tests, key steps and the ruler all work from that list and the m/z range
 * in view. SetRange clamps that range; ZoomTo goes through it after noting the view being left, so
 * that ZoomBack can return. Painting and the methods that report label places share one layout,
 * LayOutTexts, so that both agree. The chosen and the anchor peak are indices into the marks, and
 * hence are reset whenever the spectrum changes.
 */
#include "PeakPlot.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "ErrorDisplay.h"
#include "PlotDrawing.h"
#include "chemistry/NeutralLosses.h"
#include "spectrum/Peaks.h"
#include "transition/Transition.h"

namespace quorvel {
namespace {

constexpr int kLeftMargin = 64;
constexpr double kTickPixels = 40;  // about one intensity tick this far apart
constexpr int kBottomMargin = 30;
// Labels of peaks that reach the top of the plot stand in this margin; Render's clip is widened by
// it for that reason.
constexpr int kTopMargin = 22;
constexpr int kRightMargin = 14;
constexpr double kNarrowestRange = 0.05;  // m/z units across the plot at most zoom
constexpr double kLabelReach = 28;        // pixels each side a labelled peak stands out in
constexpr double kLabelGap = 2;           // pixels kept free around a label
constexpr std::size_t kHistory = 100;     // ranges ZoomBack can go back through

const QColor kHighlightColour(200, 0, 0);
const QColor kMarkerColour(0, 128, 0);
// Partly transparent, as is the magnifier's colour: both are filled over the background.
const QColor kCandidateColour(255, 200, 0, 90);
const QColor kRulerColour(128, 0, 128);
const QColor kMagnifierColour(0, 128, 255, 28);

// A mass within 1e-9 of a whole number is written without decimals: 105 gives "105", 56.467 gives
// "56.47".
QString MzText(double mz) {
  return std::fabs(mz - std::round(mz)) < 1e-9 ? QString::number(std::llround(mz))
                                               : QString::number(mz, 'f', 2);
}

// The decimals an apex known to a tenth of `width` carries.
int DecimalsFor(double width) {
  // A width of 0.5 gives 0.30, rounded up to 1 decimal; 0.05 gives 1.30, so 2. The 1e-9 keeps an
  // exact power of ten such as 0.1 from being pushed to one decimal more by rounding in log10. The
  // width must be above 0, which both callers check first.
  return std::clamp(static_cast<int>(std::ceil(-std::log10(width) - 1e-9)), 0, 4);
}

}  // namespace

TPeakPlot::TPeakPlot(QWidget* parent) : QWidget(parent) {
  // Keys reach the plot once it is clicked or tabbed to; without a focus policy keyPressEvent
  // would not be called.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(320, 200);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

// Keeps the pointer and not a copy: the spectrum must live as long as it is shown, since each
// painting reads its points again. Null empties the plot to the range 0 to 100. The marker, the
// highlight and the mirror stay as they were.
void TPeakPlot::SetSpectrum(const spectrum::Spectrum* spectrum) {
  spectrum_ = spectrum;
  marks_.clear();
  candidates_.clear();
  history_.clear();
  magnified_.reset();
  // The indices go with the old marks; left as they were, they would point at other peaks of the
  // new spectrum.
  current_ = -1;
  anchor_ = -1;
  // Starts at 1 and not 0, as percentages are divided by it.
  base_ = 1;
  wholeLow_ = 0;
  wholeHigh_ = 100;
  wholeMasses_ = true;
  empty_ = true;
  profileDecimals_ = 1;
  if (spectrum_ != nullptr) {
    const double base = spectrum::BasePeak(spectrum_->points);
    // Written as "not above 0" so that a NaN would count as empty too.
    empty_ = !(base > 0);
    base_ = std::max(base_, base);
    if (spectrum_->continuous) {
      // A profile's marks are its picked peaks, not its points. A peak counts as broad if a
      // metastable candidate has exactly its apex, so this relies on MetastableCandidates handing
      // the apexes on unchanged.
      candidates_ = spectrum::MetastableCandidates(*spectrum_);
      for (const auto& peak : spectrum_->peaks) {
        const bool broad = std::any_of(
            candidates_.begin(), candidates_.end(),
            [&](const spectrum::Peak& candidate) { return candidate.apex == peak.apex; });
        marks_.push_back({peak.apex, 100 * (peak.height / base_), peak.height, peak.width, broad});
      }
    } else {
      // Each point above 0 is a peak of its own here. Its width of 0 tells LabelText that the mass
      // did not come from a profile.
      for (const auto& point : spectrum_->points) {
        if (point.intensity > 0) {
          marks_.push_back({point.mz, 100 * (point.intensity / base_), point.intensity, 0, false});
        }
      }
    }
    // Broad peaks are left out so that a few of them do not cost the ordinary labels their
    // decimals.
    std::vector<double> widths;
    for (const Mark& mark : marks_) {
      if (mark.width > 0 && !mark.broad) {
        widths.push_back(mark.width);
      }
    }
    if (!widths.empty()) {
      // The median, or the upper of the two middle values for an even count, without a full sort.
      // Widths of 0.05, 0.08 and 0.5 give 0.08 and so 2 decimals.
      std::nth_element(widths.begin(),
                       widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2),
                       widths.end());
      profileDecimals_ = DecimalsFor(widths[widths.size() / 2]);
    }
    // One fractional mass is enough to give all the stick labels decimals, so that they read
    // alike.
    wholeMasses_ = std::all_of(marks_.begin(), marks_.end(), [](const Mark& mark) {
      return std::fabs(mark.mz - std::round(mark.mz)) < 1e-9;
    });
  }
  // In this order, as the view is clamped to the whole range just worked out.
  SetWholeRange();
  ShowWholeRange();
}

// Spans the spectrum and the mirrored reference together, taking the first and last point of each,
// so points must be sorted by m/z. Points from 50 to 550 get a margin of 3%, or 15, and the range
// 35 to 565; the margin is at least 1, and the low end does not go below 0.
void TPeakPlot::SetWholeRange() {
  // With no points at all the first stays above the last, and the default range of 0 to 100 below
  // is kept.
  double first = std::numeric_limits<double>::infinity();
  double last = -first;
  for (const spectrum::Spectrum* s : {spectrum_, mirror_ ? mirror_->reference : nullptr}) {
    if (s != nullptr && !s->points.empty()) {
      first = std::min(first, s->points.front().mz);
      last = std::max(last, s->points.back().mz);
    }
  }
  wholeLow_ = 0;
  wholeHigh_ = 100;
  if (first <= last) {
    const double pad = std::max(1.0, (last - first) * 0.03);
    wholeLow_ = std::max(0.0, first - pad);
    wholeHigh_ = last + pad;
  }
}

QString TPeakPlot::LabelText(const Mark& mark) const {
  if (mark.width > 0) {
    // A profile's apex is known to about a tenth of its width: the ordinary peaks' at
    // the median width, so that they all carry as many decimals, a broad peak's at its
    // own.
    return QString::number(mark.mz, 'f', mark.broad ? DecimalsFor(mark.width) : profileDecimals_);
  }
  return wholeMasses_ ? QString::number(std::llround(mark.mz)) : QString::number(mark.mz, 'f', 4);
}

// An index outside the marks is ignored. A peak out of view is brought to the middle at the same
// zoom, by SetRange and not ZoomTo, so that ZoomBack does not step through such moves.
void TPeakPlot::SetCurrentMark(int index) {
  if (index < 0 || index >= static_cast<int>(marks_.size())) {
    return;
  }
  const double mz = marks_[static_cast<std::size_t>(index)].mz;
  if (mz < low_ || mz > high_) {
    SetRange(mz - (high_ - low_) / 2, mz + (high_ - low_) / 2);
  }
  Choose(index);
}

void TPeakPlot::SetMarker(std::optional<double> mstar) {
  marker_ = mstar;
  update();
}

void TPeakPlot::SetHighlight(std::optional<std::pair<double, double>> masses) {
  highlight_ = masses;
  update();
}

// Sets the view without noting the old one for ZoomBack; ZoomTo does that. With a whole range of
// 35 to 565, asking for 500 to 700 keeps the width of 200 but moves the middle from 600 to 465,
// which gives 365 to 565.
void TPeakPlot::SetRange(double low, double high) {
  // Never wider than the whole range nor narrower than the narrowest, and inside it.
  const double whole = wholeHigh_ - wholeLow_;
  // An infinite or NaN bound falls back to the whole width, and below to the whole range's middle.
  double width = std::isfinite(high - low) ? high - low : whole;
  // The inner min keeps clamp's bounds in order, which it requires, should the whole range be
  // narrower than the narrowest view.
  width = std::clamp(width, std::min(kNarrowestRange, whole), whole);
  double middle = std::isfinite(low + high) ? (low + high) / 2 : (wholeLow_ + wholeHigh_) / 2;
  middle = std::clamp(middle, wholeLow_ + width / 2, wholeHigh_ - width / 2);
  low_ = middle - width / 2;
  high_ = middle + width / 2;
  // The middle plus and minus half the width can miss the ends by a rounding error, so the exact
  // ends are put back.
  if (width == whole) {
    low_ = wholeLow_;
    high_ = wholeHigh_;
  }
  update();
  // Emitted on each call, even where clamping left the range as it was.
  RunHandler([&] { Q_EMIT RangeChanged(); });
}

void TPeakPlot::ZoomTo(double low, double high) {
  // A view already on top of the history is not pushed again, so that one ZoomBack does not appear
  // to do nothing.
  if (history_.empty() || history_.back() != std::make_pair(low_, high_)) {
    history_.emplace_back(low_, high_);
    // The oldest range goes first, so the latest steps stay reachable.
    if (history_.size() > kHistory) {
      history_.erase(history_.begin());
    }
  }
  SetRange(low, high);
}

// Returns false where there is nothing to go back to. It uses SetRange because ZoomTo would push
// the view being left, and two calls would then swap between the same two ranges.
bool TPeakPlot::ZoomBack() {
  if (history_.empty()) {
    return false;
  }
  // Copied out, not referenced: the next line destroys the element.
  const auto [low, high] = history_.back();
  history_.pop_back();
  SetRange(low, high);
  return true;
}

void TPeakPlot::ShowWholeRange() {
  SetRange(wholeLow_, wholeHigh_);
}

// Nothing if no peak is chosen. The check also lets callers index the marks with current_ once
// this has returned a value.
std::optional<double> TPeakPlot::CurrentPeak() const {
  if (current_ < 0 || current_ >= static_cast<int>(marks_.size())) {
    return std::nullopt;
  }
  return marks_[static_cast<std::size_t>(current_)].mz;
}

void TPeakPlot::SetMagnifier(std::optional<std::pair<double, double>> range) {
  magnified_ = range;
  update();
}

void TPeakPlot::SetMagnification(int factor) {
  // At least 1, so magnifying cannot shrink a peak, and Render can divide by the factor for the
  // magnified scale.
  factor_ = std::max(1, factor);
  update();
}

// Takes the size as an argument so that a picture can be laid out at another size than the
// widget's. At 600 by 400 the plot is 522 wide and 348 high; with a mirror it is the upper 174 of
// that.
QRectF TPeakPlot::PlotArea(QSize size) const {
  const QRectF whole(kLeftMargin, kTopMargin, size.width() - kLeftMargin - kRightMargin,
                     size.height() - kTopMargin - kBottomMargin);
  if (!mirror_) {
    return whole;
  }
  return QRectF(whole.left(), whole.top(), whole.width(), whole.height() / 2);
}

// Starts at the foot of the upper half, so the two share a base line. At a height of 400 it runs
// from 196 to 370.
QRectF TPeakPlot::MirrorArea(QSize size) const {
  const QRectF top = PlotArea(size);
  return QRectF(top.left(), top.bottom(), top.width(),
                size.height() - kBottomMargin - top.bottom());
}

// An m/z outside the view gives an x outside the area rather than being clamped. Callers test the
// view first or leave it to the clip.
double TPeakPlot::XOf(double mz, const QRectF& area) const {
  return area.left() + (mz - low_) / (high_ - low_) * area.width();
}

// The inverse of XOf, for the same area and view. Convert before changing the view, or the pixel
// means another mass.
double TPeakPlot::MzOf(double x, const QRectF& area) const {
  return low_ + (x - area.left()) / area.width() * (high_ - low_);
}

// The scale follows the view: with nothing above 12% in it, 12% reaches the top. The magnifier is
// left out on purpose, so magnified peaks are cut at the top instead of pressing the others down.
double TPeakPlot::TopPercent() const {
  double top = 0;
  // A trace may rise above the picked peaks in view, as on the flank of a peak whose apex lies
  // outside, so its points count as well.
  if (spectrum_ != nullptr && spectrum_->continuous) {
    const auto& points = spectrum_->points;
    auto p = std::lower_bound(points.begin(), points.end(), low_,
                              [](const auto& point, double mz) { return point.mz < mz; });
    for (; p != points.end() && p->mz <= high_; ++p) {
      top = std::max(top, 100 * (p->intensity / base_));
    }
  }
  for (const Mark& mark : marks_) {
    if (mark.mz >= low_ && mark.mz <= high_) {
      top = std::max(top, mark.percent);
    }
  }
  // Nothing in view, or only zeros: the base peak's scale.
  return top > 0 ? top : 100;
}

double TPeakPlot::Shown(double mz, double percent) const {
  return magnified_ && mz >= magnified_->first && mz <= magnified_->second ? percent * factor_
                                                                           : percent;
}

// The height is capped at the top of the view. With a top of 50 in an area 348 high, 25% stands
// 174 above the base line; magnified ten times it would be 250%, so it fills the height. The top
// must be above 0, as TopPercent ensures.
double TPeakPlot::YOf(double mz, double percent, const QRectF& area, double top) const {
  const double shown = std::min(Shown(mz, percent), top);
  return area.bottom() - area.height() * shown / top;
}

// Needs two different marks, the anchor and the current one. Which of them was chosen first does
// not matter: they are ordered by m/z here.
std::optional<TPeakPlot::RulerSpan> TPeakPlot::Ruler() const {
  const int count = static_cast<int>(marks_.size());
  if (anchor_ < 0 || current_ < 0 || anchor_ >= count || current_ >= count || anchor_ == current_) {
    return std::nullopt;
  }
  RulerSpan span;
  const double a = marks_[static_cast<std::size_t>(anchor_)].mz;
  const double b = marks_[static_cast<std::size_t>(current_)].mz;
  span.heavier = std::max(a, b);
  span.lighter = std::min(a, b);
  // The two peaks' m/z are those of singly charged ions: a doubly charged precursor at
  // the heavier m/z would have twice its mass and give the same m*, so the ruler has
  // one reading.
  span.mstar = ApparentMass(span.heavier, span.lighter, {1, 1});
  const double delta = span.heavier - span.lighter;
  // The loss is the nearest whole number and is what the hint is looked up by: 105 and 77 give a
  // difference of 28.000 and a loss of 28.
  const auto loss = std::llround(delta);
  const std::string_view hint = LossField(loss);
  span.text = QStringLiteral("%1 \u2192 %2: \u0394m/z %3, loss %4")
                  .arg(MzText(span.heavier), MzText(span.lighter))
                  .arg(delta, 0, 'f', 3)
                  .arg(loss);
  if (!hint.empty()) {
    // The length is passed along since a string_view need not end in a zero byte.
    span.text += QStringLiteral(" (%1)").arg(
        QString::fromLatin1(hint.data(), static_cast<int>(hint.size())));
  }
  span.text += QStringLiteral(", m* %1").arg(span.mstar, 0, 'f', 3);
  return span;
}

// This and the three methods below run the whole layout again for the widget's own size and font.
// They keep no result, so they match the present view even before it has been painted.
std::vector<TPeakPlot::Label> TPeakPlot::Labels() const {
  return LayOutTexts(PlotArea(size()), QFontMetrics(font()), TopPercent()).labels;
}

QRectF TPeakPlot::MarkerTextBox() const {
  return LayOutTexts(PlotArea(size()), QFontMetrics(font()), TopPercent()).marker;
}

QRectF TPeakPlot::RulerTextBox() const {
  return LayOutTexts(PlotArea(size()), QFontMetrics(font()), TopPercent()).ruler;
}

std::optional<double> TPeakPlot::MarkerX() const {
  return LayOutTexts(PlotArea(size()), QFontMetrics(font()), TopPercent()).markerX;
}

bool TPeakPlot::CutByMagnifier(double mz) const {
  const auto at =
      std::find_if(marks_.begin(), marks_.end(), [mz](const Mark& mark) { return mark.mz == mz; });
  // The small slack keeps the peak that itself sets the top from counting as cut through rounding;
  // Render uses the same test.
  return at != marks_.end() && Shown(at->mz, at->percent) > TopPercent() * (1 + 1e-9);
}

TPeakPlot::Texts TPeakPlot::LayOutTexts(const QRectF& area, const QFontMetrics& metrics,
                                        double top) const {
  Texts texts;
  // The M+'s and the base peak's labels come first, then the marker's and the ruler's
  // texts where they are free of those, then every other label where it is free of all.
  std::vector<QRectF> reserved;
  // A marker outside the view has no x, and with it no text, no line and no claim on space.
  if (marker_ && *marker_ >= low_ && *marker_ <= high_) {
    texts.markerX = XOf(*marker_, area);
  }
  // Labels are laid out twice. This first pass ignores the texts and tells them which places to
  // avoid; the last one works around the texts and the marker's line, and can drop or move labels
  // that are in the way.
  const std::vector<Label> first = LayOutLabels(area, metrics, top, {}, std::nullopt);
  std::vector<QRectF> firstBoxes;
  firstBoxes.reserve(first.size());
  for (const Label& label : first) {
    firstBoxes.push_back(label.box);
  }
  // A text's box at the first of `places` (top lefts) that meets none of `taken`.
  const auto free = [&](const std::vector<QPointF>& places, double width,
                        const std::vector<QRectF>& taken) {
    QRectF box;
    for (const QPointF& place : places) {
      box = QRectF(place, QSizeF(width, metrics.height()));
      // Grown by the gap on all sides, so that two texts cannot touch.
      const QRectF kept = box.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
      if (std::none_of(taken.begin(), taken.end(),
                       [&](const QRectF& other) { return other.intersects(kept); })) {
        return box;
      }
    }
    return box;  // the last place, where every one is taken
  };
  const double line = metrics.height() + 2;
  if (texts.markerX) {
    const double x = *texts.markerX;
    const QString text = QStringLiteral("m* ") + QString::number(*marker_, 'f', 2);
    const double width = metrics.horizontalAdvance(text) + 2;
    std::vector<QPointF> places;
    // Four rows down from the top, in each the right side before the left; the first free place
    // wins.
    for (int row = 0; row < 4; ++row) {
      const double y = area.top() + 2 + row * line;
      // Right of the line, or left of it, where the plot ends first or labels stand.
      if (x + 3 + width <= area.right()) {
        places.emplace_back(x + 3, y);
      }
      places.emplace_back(x - 3 - width, y);
    }
    texts.marker = free(places, width, firstBoxes);
    reserved.push_back(texts.marker);
  }
  if (const auto ruler = Ruler()) {
    const double width = metrics.horizontalAdvance(ruler->text) + 2;
    const double left = XOf(ruler->lighter, area);
    const double right = XOf(ruler->heavier, area);
    // Centred between the two peaks but held inside the plot. The inner max keeps clamp's upper
    // bound from falling below its lower one when the text is wider than the plot; the text then
    // starts at the left edge.
    const double textLeft = std::clamp((left + right - width) / 2, area.left() + 2,
                                       std::max(area.left() + 2, area.right() - width - 2));
    std::vector<QPointF> places;
    places.reserve(6);
    for (int row = 0; row < 6; ++row) {
      places.emplace_back(textLeft,
                          area.top() + 2 * metrics.height() + 2 - metrics.ascent() + row * line);
    }
    std::vector<QRectF> taken = firstBoxes;
    // Without a marker in view this is an empty box, which intersects nothing.
    taken.push_back(texts.marker);
    texts.ruler = free(places, width, taken);
    reserved.push_back(texts.ruler);
  }
  texts.labels = LayOutLabels(area, metrics, top, reserved, texts.markerX);
  return texts;
}

// Places labels greedily in order of importance, each keeping clear of those before it. An
// ordinary label without room is left out, whereas the M+'s and the base peak's are moved and, as
// a last resort, may overlap something. Coordinates grow downwards, so a smaller top is a higher
// stick.
std::vector<TPeakPlot::Label> TPeakPlot::LayOutLabels(const QRectF& area,
                                                      const QFontMetrics& metrics, double top,
                                                      const std::vector<QRectF>& reserved,
                                                      std::optional<double> lineX) const {
  std::vector<Label> labels;
  if (spectrum_ == nullptr) {
    return labels;
  }
  // The marks in view with where their sticks stand, how high they reach as drawn, and
  // how high they would reach uncut (a magnified peak may be cut at the plot's top).
  struct Stick {
    std::size_t mark;
    double x;
    double top;
    double height;
  };
  std::vector<Stick> sticks;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const Mark& mark = marks_[i];
    if (mark.mz >= low_ && mark.mz <= high_) {
      sticks.push_back({i, XOf(mark.mz, area), YOf(mark.mz, mark.percent, area, top),
                        Shown(mark.mz, mark.percent)});
    }
  }
  // Labelled are the peaks that are the highest within kLabelReach pixels of them, the
  // M+, the base peak and the broad peaks first, then by the height drawn.
  const std::optional<double> mion =
      spectrum_->mion ? std::optional(static_cast<double>(*spectrum_->mion)) : std::nullopt;
  // Indices into the sticks, not the marks.
  std::optional<std::size_t> mionStick;
  std::optional<std::size_t> baseStick;
  for (std::size_t s = 0; s < sticks.size(); ++s) {
    const Mark& mark = marks_[sticks[s].mark];
    // Of several marks within reach of the M+ the one drawn highest is taken, the first of them if
    // equal.
    if (mion && std::fabs(mark.mz - *mion) <= spectrum::kWholeMassReach &&
        (!mionStick || sticks[s].top < sticks[*mionStick].top)) {
      mionStick = s;
    }
    // The highest peak in view, which need not be the spectrum's base peak, judged by its
    // unmagnified percentage.
    if (!baseStick || mark.percent > marks_[sticks[*baseStick].mark].percent) {
      baseStick = s;
    }
  }
  // An empty optional equals no index, so a missing M+ needs no check of its own.
  const auto kept = [&](std::size_t s) { return s == mionStick || s == baseStick; };
  std::vector<std::size_t> order;
  for (std::size_t s = 0; s < sticks.size(); ++s) {
    // A stick of 40% twenty pixels from one of 60% gets no label, as 20 is within the reach of 28.
    // Uncut heights are compared because magnified peaks cut at the top would all look equal. Of
    // two equal peaks both stand out.
    const bool standsOut = std::none_of(sticks.begin(), sticks.end(), [&](const Stick& other) {
      return std::fabs(other.x - sticks[s].x) <= kLabelReach && other.height > sticks[s].height;
    });
    if (standsOut || kept(s) || marks_[sticks[s].mark].broad) {
      order.push_back(s);
    }
  }
  const auto rank = [&](std::size_t s) {
    return s == mionStick ? 0 : s == baseStick ? 1 : marks_[sticks[s].mark].broad ? 2 : 3;
  };
  // The order decides who gets the space. Being stable, the sort leaves equal heights in the order
  // of the marks.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : sticks[a].height > sticks[b].height;
  });
  const double highest = 2;  // a label's top stays on the widget
  for (const std::size_t s : order) {
    const Stick& stick = sticks[s];
    const Mark& mark = marks_[stick.mark];
    const QString text = LabelText(mark);
    QRectF box(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height());
    box.moveCenter(QPointF(stick.x, stick.top - kLabelGap - box.height() / 2));
    // A label stays whole on the plot: moved in at the sides, so that its stick stays
    // under it, and down to the top.
    box.moveLeft(std::clamp(box.left(), area.left(), area.right() + 1 - box.width()));
    // What a label keeps clear of: other sticks that run up through it, the texts
    // laid out before, the marker's line, and the labels so far.
    const auto crossing = [&](const QRectF& at) {
      // The top of the highest other stick running into the box, or infinity for none. The value
      // serves both as a test and as the height a label has to be lifted above.
      double reach = std::numeric_limits<double>::infinity();
      for (const Stick& other : sticks) {
        if (other.mark != stick.mark && other.x >= at.left() - kLabelGap &&
            other.x <= at.right() + kLabelGap && other.top < at.bottom() + kLabelGap) {
          reach = std::min(reach, other.top);
        }
      }
      return reach;
    };
    const auto meets = [&](const QRectF& at) {
      const QRectF clear = at.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
      return at.top() < highest || std::isfinite(crossing(at)) ||
             (lineX && *lineX >= clear.left() && *lineX <= clear.right()) ||
             std::any_of(reserved.begin(), reserved.end(),
                         [&](const QRectF& other) { return other.intersects(clear); }) ||
             std::any_of(labels.begin(), labels.end(),
                         [&](const Label& other) { return other.box.intersects(clear); });
    };
    if (meets(box)) {
      // Ordinary labels give way here; the two kept ones go on to look for another place.
      if (!kept(s)) {
        continue;
      }
      // The M+'s and the base peak's label go to a free side of the stick (a stick cut
      // at the top has its label beside it), or above what crosses it, as a last way.
      // Where the marker's line stands by the stick, the label may stand beyond it.
      const double below = std::max(highest, box.top());
      // Tried in this order: right of the stick, left of it, then beyond the marker's line on
      // either side if that line is near enough to block both.
      std::vector<double> lefts = {stick.x + 2, stick.x - 2 - box.width()};
      if (lineX && std::fabs(*lineX - stick.x) <= box.width() + 4) {
        lefts.push_back(*lineX + 3);
        lefts.push_back(*lineX - 3 - box.width());
      }
      const auto place = std::find_if(lefts.begin(), lefts.end(), [&](double left) {
        const QRectF at(left, below, box.width(), box.height());
        return at.left() >= area.left() && at.right() <= area.right() + 1 && !meets(at);
      });
      // With neither side free the label is lifted over the sticks crossing it, as far as the
      // widget's top allows, or else left at its height. It is drawn in either case.
      if (place != lefts.end()) {
        box = QRectF(*place, below, box.width(), box.height());
      } else if (std::isfinite(crossing(box))) {
        box.moveBottom(crossing(box) - kLabelGap);
        box.moveTop(std::max(box.top(), highest));
      } else {
        box.moveTop(below);
      }
    }
    labels.push_back({box, text, mark.broad});
  }
  return labels;
}

// One line a peak in view: m/z, intensity and percentage, with tabs between. An intensity of 2500
// with a base peak of 4000 gives 62.50; the magnifier does not change it.
QString TPeakPlot::VisiblePeaksText() const {
  QString text;
  for (const Mark& mark : marks_) {
    if (mark.mz >= low_ && mark.mz <= high_) {
      text += QStringLiteral("%1\t%2\t%3\n")
                  .arg(QString::number(mark.mz, 'g', 15), QString::number(mark.intensity, 'g', 15))
                  .arg(mark.percent, 0, 'f', 2);
    }
  }
  return text;
}

// Paints at the size given, for the screen or a picture. Later steps cover earlier ones: shading,
// trace, labels, then ruler and marker. The highlight, the keyboard's box and the drag belong to
// working with the window and are drawn for the screen alone.
void TPeakPlot::Render(QPainter& painter, QSize size, Drawn drawn) const {
  const QRectF area = PlotArea(size);
  const QColor background = palette().color(QPalette::Base);
  painter.fillRect(QRect(QPoint(0, 0), size), background);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen axisPen(palette().color(QPalette::Text));
  painter.setPen(axisPen);
  // In a mirror the m/z axis runs at the foot of the reference's half, the two
  // spectra's base line between the halves.
  const double axisY = mirror_ ? MirrorArea(size).bottom() : area.bottom();
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(QPointF(area.left(), axisY), area.topLeft());
  const QFontMetrics metrics(painter.font());
  // Relative intensity, at round steps up to the top of the view, a tick about every
  // kTickPixels; the axis's title turned along it.
  const double top = TopPercent();
  const auto ticks = [&](double scale, double x, bool inside) {
    // A height of 348 asks for 348 / 40, or 8.7 ticks; a low plot still asks for two.
    const double step = TickStep(scale, std::max(2.0, area.height() / kTickPixels));
    const int decimals = TickDecimals(step);
    // The slack keeps a top tick whose product lands just above the scale. The limit of 20 bounds
    // the loop whatever the step.
    for (int n = 0; n * step <= scale * (1 + 1e-9) && n <= 20; ++n) {
      const double percent = n * step;
      const double y = area.bottom() - area.height() * percent / scale;
      const QString text = QString::number(percent, 'f', decimals);
      const double width = metrics.horizontalAdvance(text);
      if (inside) {
        painter.drawLine(QPointF(x - 4, y), QPointF(x, y));
        // The top of the scale is left to the labels of the peaks cut there.
        if (n > 0 && y > area.top() + metrics.height()) {
          DrawOnBackground(painter, QPointF(x - 6 - width, y + metrics.ascent() / 2.0), text,
                           background);
        }
      } else {
        painter.drawLine(QPointF(x - 4, y), QPointF(x, y));
        painter.drawText(QPointF(x - 6 - width, y + metrics.ascent() / 2.0), text);
      }
    }
  };
  ticks(top, area.left(), false);
  painter.save();
  const QString yTitle =
      mirror_ ? QStringLiteral("|%| of base peak") : QStringLiteral("% of base peak");
  // After the turn the text runs upwards from its start, so it starts half its length below the
  // point it is centred on: the base line in a mirror, otherwise the middle of the plot.
  painter.translate(metrics.ascent() + 1, (mirror_ ? area.bottom() : area.center().y()) +
                                              metrics.horizontalAdvance(yTitle) / 2.0);
  painter.rotate(-90);
  painter.drawText(QPointF(0, 0), yTitle);
  painter.restore();
  // The axis title at the right end, and m/z ticks at a round step giving about eight of
  // them, each label where it neither meets the one before nor the title.
  const QString title = QStringLiteral("m/z");
  const QRectF titleBox(area.right() - metrics.horizontalAdvance(title),
                        size.height() - 2.0 - metrics.ascent(), metrics.horizontalAdvance(title),
                        metrics.height());
  painter.drawText(QPointF(titleBox.left(), size.height() - 2.0), title);
  const double step = TickStep(high_ - low_, 8);
  const int decimals = TickDecimals(step);
  double lastRight = -std::numeric_limits<double>::infinity();
  // Starts at the first multiple of the step in view: from 37.3 with a step of 10, n is 4 and the
  // tick 40. Multiplying instead of adding the step up keeps errors from growing, and the count is
  // limited to 64.
  for (double n = std::ceil(low_ / step); n * step <= high_ && n - std::ceil(low_ / step) < 64;
       ++n) {
    const double tick = n * step;
    const double x = XOf(tick, area);
    painter.drawLine(QPointF(x, axisY), QPointF(x, axisY + 4));
    const QString text = QString::number(tick, 'f', decimals);
    const double width = metrics.horizontalAdvance(text);
    const QRectF box(x - width / 2, axisY + 6, width, metrics.height());
    // Just the label is left out; its tick has been drawn already.
    if (box.left() < lastRight + 4 || box.intersects(titleBox.adjusted(-4, 0, 0, 0))) {
      continue;
    }
    lastRight = box.right();
    painter.drawText(QPointF(box.left(), axisY + 6 + metrics.ascent()), text);
  }
  if (mirror_) {
    painter.drawLine(QPointF(area.left(), axisY), QPointF(area.right(), axisY));
  }
  // Without a spectrum the axes alone are shown.
  if (spectrum_ == nullptr) {
    return;
  }
  if (empty_) {
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                     spectrum_->points.empty()
                         ? QStringLiteral("The spectrum holds no points")
                         : QStringLiteral("The spectrum holds no intensity above 0"));
    return;
  }
  const Texts texts = LayOutTexts(area, metrics, top);
  painter.save();
  // Sticks and trace lines that run past the sides are cut here. Upwards the clip takes in the top
  // margin, for the labels.
  painter.setClipRect(area.adjusted(0, -kTopMargin, 1, 1));
  // The broad peaks that may be metastable, shaded over their width.
  for (const auto& peak : candidates_) {
    const double left = XOf(peak.apex - peak.width / 2, area);
    const double right = XOf(peak.apex + peak.width / 2, area);
    // At least 2 pixels wide, so that a candidate does not vanish when zoomed far out.
    painter.fillRect(QRectF(left, area.top(), std::max(2.0, right - left), area.height()),
                     kCandidateColour);
  }
  // The magnified range, with its factor and its own scale at its right edge.
  const bool magnifierInView =
      magnified_ && magnified_->second >= low_ && magnified_->first <= high_;
  double magnifiedLeft = 0;
  double magnifiedRight = 0;
  if (magnifierInView) {
    // The magnified range may reach beyond the view, so its band is cut to the plot and the scale
    // stands at the edge that can be seen.
    magnifiedLeft = std::max(area.left(), XOf(magnified_->first, area));
    magnifiedRight = std::min(area.right(), XOf(magnified_->second, area));
    painter.fillRect(
        QRectF(magnifiedLeft, area.top(), magnifiedRight - magnifiedLeft, area.height()),
        kMagnifierColour);
    painter.setPen(axisPen);
    DrawOnBackground(painter, QPointF(magnifiedLeft + 3, area.bottom() - metrics.descent() - 3),
                     QStringLiteral("\u00d7%1").arg(factor_), background);
  }
  painter.setPen(QPen(kTraceColour, 1));
  const auto& points = spectrum_->points;
  // The columns where a magnified peak is cut at the top, marked there.
  std::vector<double> cut;
  if (spectrum_->continuous) {
    // The trace, one vertical run a pixel column: a million points draw as fast as a
    // few hundred.
    const auto first = std::lower_bound(points.begin(), points.end(), low_,
                                        [](const auto& p, double mz) { return p.mz < mz; });
    const auto last = std::upper_bound(points.begin(), points.end(), high_,
                                       [](double mz, const auto& p) { return mz < p.mz; });
    // One point more on either side, so that the line runs on to the plot's edges instead of
    // stopping at the outermost points in view.
    auto begin = first == points.begin() ? first : first - 1;
    const auto end = last == points.end() ? last : last + 1;
    QPolygonF trace;
    // The smallest int stands for no column yet, so the first flush adds nothing.
    int column = std::numeric_limits<int>::min();
    double low = 0;
    double high = 0;
    double lastY = 0;
    bool columnCut = false;
    const auto flush = [&] {
      if (column != std::numeric_limits<int>::min()) {
        // Up and down the column's extent, then to the last point's height, so that the line to
        // the next column leaves from where the trace really was.
        trace << QPointF(column, low) << QPointF(column, high) << QPointF(column, lastY);
        // Break marks are 8 pixels wide, so a column within 6 of the last mark gets none; a wide
        // cut peak would otherwise be a solid bar.
        if (columnCut && (cut.empty() || cut.back() < column - 6)) {
          cut.push_back(column);
        }
      }
    };
    for (auto p = begin; p != end; ++p) {
      const auto x = static_cast<int>(std::floor(XOf(p->mz, area)));
      const double percent = 100 * (p->intensity / base_);
      const double y = YOf(p->mz, percent, area, top);
      // The points rise in m/z, so a new x means that the column before is complete.
      if (x != column) {
        flush();
        column = x;
        low = high = y;
        columnCut = false;
      }
      low = std::min(low, y);
      high = std::max(high, y);
      lastY = y;
      columnCut = columnCut || Shown(p->mz, percent) > top * (1 + 1e-9);
    }
    // The last column has no successor to flush it.
    flush();
    if (mirror_) {
      // A profile in a mirror: its trace grey, its shared peaks' apexes sticks in colour.
      painter.setPen(QPen(kUnsharedColour, 1));
      painter.drawPolyline(trace);
      painter.setPen(QPen(kTraceColour, 2));
      for (const Mark& mark : marks_) {
        if (mark.mz >= low_ && mark.mz <= high_ && Shared(mark.mz)) {
          const double x = XOf(mark.mz, area);
          painter.drawLine(QPointF(x, area.bottom()),
                           QPointF(x, YOf(mark.mz, mark.percent, area, top)));
        }
      }
    } else {
      painter.drawPolyline(trace);
    }
  } else {
    for (const auto& mark : marks_) {
      if (mark.mz < low_ || mark.mz > high_) {
        continue;
      }
      const double x = XOf(mark.mz, area);
      if (mirror_) {
        // In a mirror the colour changes from stick to stick; otherwise the trace's pen set above
        // holds for all.
        painter.setPen(QPen(Shared(mark.mz) ? kTraceColour : kUnsharedColour, 1));
      }
      painter.drawLine(QPointF(x, area.bottom()),
                       QPointF(x, YOf(mark.mz, mark.percent, area, top)));
      if (Shown(mark.mz, mark.percent) > top * (1 + 1e-9)) {
        cut.push_back(x);
      }
    }
  }
  // A peak cut at the top by the magnifier carries a mark there: a break across it.
  painter.setPen(QPen(kHighlightColour, 2));
  for (const double x : cut) {
    painter.drawLine(QPointF(x - 4, area.top() + 5), QPointF(x + 4, area.top() + 1));
    painter.drawLine(QPointF(x - 4, area.top() + 9), QPointF(x + 4, area.top() + 5));
  }
  // A narrower band has no room for the scale's numbers.
  if (magnifierInView && magnifiedRight - magnifiedLeft > 24) {
    painter.setPen(axisPen);
    painter.drawLine(QPointF(magnifiedRight, area.top()), QPointF(magnifiedRight, area.bottom()));
    // The same height stands for less here: with a top of 100 and a factor of 10, the magnified
    // scale ends at 10%.
    ticks(top / factor_, magnifiedRight, true);
    const QString scale = QStringLiteral("%\u00d7%1").arg(factor_);
    DrawOnBackground(painter,
                     QPointF(magnifiedRight - 4 - metrics.horizontalAdvance(scale),
                             area.top() + metrics.ascent() + metrics.height() + 4),
                     scale, background);
  }
  // The row's M1 and M2.
  if (highlight_ && drawn == Drawn::kScreen) {
    painter.setPen(QPen(kHighlightColour, 3));
    for (const double mass : {highlight_->first, highlight_->second}) {
      // Marks every peak within reach of either mass, not just the nearest.
      for (const auto& mark : marks_) {
        if (std::fabs(mark.mz - mass) <= spectrum::kWholeMassReach) {
          const double x = XOf(mark.mz, area);
          painter.drawLine(QPointF(x, area.bottom()),
                           QPointF(x, YOf(mark.mz, mark.percent, area, top)));
        }
      }
    }
  }
  // The labels.
  for (const Label& label : texts.labels) {
    painter.setPen(label.broad ? QPen(kMarkerColour) : axisPen);
    painter.drawText(label.box, Qt::AlignCenter, label.text);
  }
  // The current peak of the keyboard.
  if (const auto peak = CurrentPeak();
      drawn == Drawn::kScreen && peak && *peak >= low_ && *peak <= high_) {
    // The index is good here, as CurrentPeak has checked it.
    const Mark& mark = marks_[static_cast<std::size_t>(current_)];
    const double x = XOf(mark.mz, area);
    const double y = YOf(mark.mz, mark.percent, area, top);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(QRectF(x - 4, y - 4, 8, area.bottom() - y + 4));
  }
  // The ruler: the span between its peaks, its numbers, and where the pair's m* falls.
  if (const auto ruler = Ruler()) {
    painter.setPen(QPen(kRulerColour, 1));
    // The line hangs below the text wherever the layout put it, so the two move together.
    const double y = texts.ruler.bottom() + 4;
    const double left = XOf(ruler->lighter, area);
    const double right = XOf(ruler->heavier, area);
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.drawLine(QPointF(left, y - 4), QPointF(left, area.bottom()));
    painter.drawLine(QPointF(right, y - 4), QPointF(right, area.bottom()));
    DrawOnBackground(painter, QPointF(texts.ruler.left() + 1, texts.ruler.top() + metrics.ascent()),
                     ruler->text, background);
    painter.setPen(QPen(kRulerColour, 1, Qt::DotLine));
    // The pair's m* may lie well below both peaks and out of view; the ruler is then drawn without
    // it.
    if (ruler->mstar >= low_ && ruler->mstar <= high_) {
      const double x = XOf(ruler->mstar, area);
      painter.drawLine(QPointF(x, y + 4), QPointF(x, area.bottom()));
    }
  }
  // The m* of the Metastable field.
  if (texts.markerX) {
    // The text below must be the one LayOutTexts measured, or it would not fit the box kept free
    // for it.
    painter.setPen(QPen(kMarkerColour, 1, Qt::DashLine));
    const double x = *texts.markerX;
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    DrawOnBackground(painter,
                     QPointF(texts.marker.left() + 1, texts.marker.top() + metrics.ascent()),
                     QStringLiteral("m* ") + QString::number(*marker_, 'f', 2), background);
  }
  // A drag shows the range it will zoom into, or magnify.
  if (dragFrom_ && drawn == Drawn::kScreen) {
    // Ordered by x, as a drag may run to the left.
    painter.fillRect(QRectF(QPointF(std::min(*dragFrom_, dragTo_), area.top()),
                            QPointF(std::max(*dragFrom_, dragTo_), area.bottom())),
                     dragMagnifies_ ? kMagnifierColour : QColor(0, 0, 128, 40));
  }
  // The clip has to go before the mirror is drawn: it ends just under the upper half and would cut
  // the reference away.
  painter.restore();
  if (mirror_) {
    RenderMirror(painter, size);
  }
}

QPoint TPeakPlot::PlaceOf(double mz) const {
  const QRectF area = PlotArea(size());
  return QPoint(static_cast<int>(std::lround(XOf(mz, area))), static_cast<int>(area.bottom()) - 10);
}

void TPeakPlot::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Render(painter, size());
}

// Keeps the m/z `about` at its place on the screen: 100 to 200 zoomed by 0.5 about 120 becomes 110
// to 160, with 120 still a fifth of the way along. A factor below 1 zooms in, and ZoomBack undoes
// it.
void TPeakPlot::Zoom(double factor, double about) {
  const double low = about - (about - low_) * factor;
  const double high = about + (high_ - about) * factor;
  ZoomTo(low, high);
}

// Just the horizontal distance counts, so a low peak can be picked from high above it. Returns -1
// if none is within 5 pixels; of two equally near, the later.
int TPeakPlot::MarkAt(QPointF point) const {
  const QRectF area = PlotArea(size());
  int best = -1;
  double bestDistance = 5;  // pixels
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const double distance = std::fabs(XOf(marks_[i].mz, area) - point.x());
    if (distance <= bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

// Reaches half the peak's width, or a 200th of the view if that is more: 2.5 in a view of 500. The
// pointer leads into candidates_ and holds until the next SetSpectrum.
const spectrum::Peak* TPeakPlot::CandidateAt(double mz) const {
  for (const auto& peak : candidates_) {
    if (std::fabs(peak.apex - mz) <= std::max(peak.width / 2, (high_ - low_) / 200)) {
      return &peak;
    }
  }
  return nullptr;
}

// Clicks, keys and SetCurrentMark all choose through here. The index must be a valid one, and the
// signal goes out even if the same peak is chosen again.
void TPeakPlot::Choose(int mark) {
  current_ = mark;
  if (const auto ruler = Ruler()) {
    setAccessibleDescription(ruler->text);
  }
  update();
  RunHandler([&] { Q_EMIT CurrentChanged(); });
}

void TPeakPlot::wheelEvent(QWheelEvent* event) {
  const QRectF area = PlotArea(size());
  // A common wheel notch is 120 units and narrows the view to 0.8 of its width; a notch back
  // widens it by 1.25. Finer devices give fractions of a step.
  const double steps = event->angleDelta().y() / 120.0;
  Zoom(std::pow(0.8, steps), MzOf(event->position().x(), area));
  event->accept();
}

void TPeakPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragFrom_ = event->position().x();
    dragTo_ = *dragFrom_;
    // Shift at the press settles whether the drag magnifies or zooms, so letting go of it midway
    // changes nothing.
    dragMagnifies_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  }
  QWidget::mousePressEvent(event);
}

void TPeakPlot::mouseMoveEvent(QMouseEvent* event) {
  if (dragFrom_) {
    dragTo_ = event->position().x();
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void TPeakPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragFrom_) {
    const QRectF area = PlotArea(size());
    const double from = *dragFrom_;
    const double to = event->position().x();
    // Ended before the view changes and signals go out, so that a repaint meanwhile shows no drag.
    dragFrom_.reset();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // Less than 5 pixels of movement counts as a click.
    if (std::fabs(to - from) >= 5) {
      const double low = MzOf(std::min(from, to), area);
      const double high = MzOf(std::max(from, to), area);
      if (dragMagnifies_) {
        SetMagnifier(std::make_pair(low, high));
      } else {
        ZoomTo(low, high);
      }
    } else {
      const int mark = MarkAt(event->position());
      const spectrum::Peak* peak = CandidateAt(MzOf(to, area));
      if (mark >= 0) {
        // Shift makes the peak chosen before the ruler's other end; a plain click takes the ruler
        // away. This must precede Choose, which overwrites current_.
        anchor_ = shift && current_ >= 0 ? current_ : -1;
        Choose(mark);
      }
      // Tested apart from the mark, as a broad peak can be clicked anywhere over its width and not
      // just near its apex.
      if (peak != nullptr && !shift) {
        const double apex = peak->apex;
        RunHandler([&] { Q_EMIT CandidateChosen(apex); });
      }
    }
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

// The second press arrives here and not in mousePressEvent, so no drag begins and the release
// after it has no effect. The view left can be had back with Backspace.
void TPeakPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  ZoomTo(wholeLow_, wholeHigh_);
  event->accept();
}

void TPeakPlot::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(marks_.size());
  const QRectF area = PlotArea(size());
  // Keys zoom about the chosen peak, or the middle of the view before one is chosen.
  const double middle = CurrentPeak().value_or((low_ + high_) / 2);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (count == 0) {
        break;
      }
      int next = current_;
      const auto inView = [&](int i) {
        return marks_[static_cast<std::size_t>(i)].mz >= low_ &&
               marks_[static_cast<std::size_t>(i)].mz <= high_;
      };
      // With no peak chosen, or one scrolled out of view, the step starts afresh at the view's
      // edge. If no peak is in view, the search ends at the last or first mark, and the view is
      // moved to it below.
      if (next < 0 || !inView(next)) {
        // From the peaks in view: the first of them from the side the key points to.
        next = event->key() == Qt::Key_Right ? 0 : count - 1;
        while (!inView(next) && next + 1 < count && event->key() == Qt::Key_Right) {
          ++next;
        }
        while (!inView(next) && next > 0 && event->key() == Qt::Key_Left) {
          --next;
        }
      } else {
        // At either end the same peak stays chosen; the step does not wrap round.
        next = std::clamp(next + (event->key() == Qt::Key_Right ? 1 : -1), 0, count - 1);
      }
      const Mark& mark = marks_[static_cast<std::size_t>(next)];
      if (mark.mz < low_ || mark.mz > high_) {
        // Keeps the zoom and stays out of the history, so that walking along the peaks does not
        // bury earlier zooms.
        SetRange(mark.mz - (high_ - low_) / 2, mark.mz + (high_ - low_) / 2);
      }
      Choose(next);
      QString text =
          QStringLiteral("m/z %1, %2 %").arg(LabelText(mark)).arg(mark.percent, 0, 'f', 1);
      if (const auto ruler = Ruler()) {
        text += QStringLiteral("; ") + ruler->text;
      }
      // After Choose, which puts the ruler's text alone there; this one names the peak as well.
      setAccessibleDescription(text);
      QToolTip::showText(mapToGlobal(QPoint(static_cast<int>(XOf(mark.mz, area)),
                                            static_cast<int>(area.center().y()))),
                         text, this);
      break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      Zoom(0.5, middle);
      break;
    case Qt::Key_Minus:
      Zoom(2, middle);
      break;
    case Qt::Key_Home:
      ZoomTo(wholeLow_, wholeHigh_);
      break;
    case Qt::Key_Backspace:
      ZoomBack();
      break;
    case Qt::Key_Space:
      // Pressed again on the anchor itself, it removes it. With no peak chosen the anchor becomes
      // -1, which is none.
      anchor_ = anchor_ == current_ ? -1 : current_;
      update();
      break;
    case Qt::Key_M:
      if (const auto ruler = Ruler()) {
        // Taken from the ruler, so the key does nothing until two peaks span one.
        const double mstar = ruler->mstar;
        RunHandler([&] { Q_EMIT CandidateChosen(mstar); });
      }
      break;
    case Qt::Key_X:
      // A toggle: magnifies from the chosen peak, or the middle of the view, up to the end of the
      // whole range, and not just of the view.
      SetMagnifier(magnified_ ? std::nullopt : std::optional(std::make_pair(middle, wholeHigh_)));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (const auto peak = CurrentPeak()) {
        if (const spectrum::Peak* candidate = CandidateAt(*peak)) {
          // Copied before the signal goes out: a handler that sets another spectrum clears the
          // candidates this points into.
          const double apex = candidate->apex;
          RunHandler([&] { Q_EMIT CandidateChosen(apex); });
        }
      }
      break;
    default:
      // Other keys go to the base class, which leaves them unaccepted, so that they can still
      // reach the parent widget.
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

// Tool tips are made when asked for, since their text depends on the mark under the pointer. Off
// any mark an open one is hidden, and the event counts as handled either way.
bool TPeakPlot::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int at = MarkAt(help->pos());
    if (at >= 0) {
      const Mark& mark = marks_[static_cast<std::size_t>(at)];
      QToolTip::showText(
          help->globalPos(),
          QStringLiteral("m/z %1, %2 %").arg(LabelText(mark)).arg(mark.percent, 0, 'f', 1), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace quorvel
