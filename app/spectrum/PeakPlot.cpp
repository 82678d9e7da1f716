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
#include "NeutralLosses.h"
#include "Peaks.h"
#include "Transition.h"

namespace quorvel {
namespace {

constexpr int kLeftMargin = 48;
constexpr int kBottomMargin = 30;
constexpr int kTopMargin = 22;
constexpr int kRightMargin = 14;
constexpr double kNarrowestRange = 0.05;  // m/z units across the plot at most zoom
constexpr double kLabelReach = 28;        // pixels each side a labelled peak stands out in
constexpr double kLabelGap = 2;           // pixels kept free around a label
constexpr std::size_t kHistory = 100;     // ranges ZoomBack can go back through

const QColor kTraceColour(0, 0, 128);
const QColor kHighlightColour(200, 0, 0);
const QColor kMarkerColour(0, 128, 0);
const QColor kCandidateColour(255, 200, 0, 90);
const QColor kRulerColour(128, 0, 128);
const QColor kMagnifierColour(0, 128, 255, 28);

// `text` with its baseline at `at`, on a box of the plot's background so that the sticks
// behind it do not hide it.
void DrawOnBackground(QPainter& painter, QPointF at, const QString& text,
                      const QColor& background) {
  const QFontMetricsF metrics(painter.font());
  const QRectF box(at.x() - 1, at.y() - metrics.ascent(), metrics.horizontalAdvance(text) + 2,
                   metrics.height());
  QColor fill = background;
  fill.setAlpha(220);
  painter.fillRect(box, fill);
  painter.drawText(at, text);
}

QString MzText(double mz) {
  return std::fabs(mz - std::round(mz)) < 1e-9 ? QString::number(std::llround(mz))
                                               : QString::number(mz, 'f', 2);
}

// A round step for about `count` ticks over `span`.
double TickStep(double span, double count) {
  const double raw = span / count;
  const double magnitude = std::pow(10, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    if (magnitude * factor >= raw) {
      return magnitude * factor;
    }
  }
  return magnitude * 10;
}

// The decimals a tick of `step` needs.
int TickDecimals(double step) {
  return step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

}  // namespace

TPeakPlot::TPeakPlot(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(320, 200);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

void TPeakPlot::SetSpectrum(const spectrum::Spectrum* spectrum) {
  spectrum_ = spectrum;
  marks_.clear();
  candidates_.clear();
  history_.clear();
  magnified_.reset();
  current_ = -1;
  anchor_ = -1;
  base_ = 1;
  wholeLow_ = 0;
  wholeHigh_ = 100;
  if (spectrum_ != nullptr) {
    base_ = std::max(base_, spectrum::BasePeak(spectrum_->points));
    if (spectrum_->continuous) {
      for (const auto& peak : spectrum_->peaks) {
        marks_.push_back({peak.apex, 100 * (peak.height / base_), peak.height});
      }
      candidates_ = spectrum::MetastableCandidates(*spectrum_);
    } else {
      for (const auto& point : spectrum_->points) {
        if (point.intensity > 0) {
          marks_.push_back({point.mz, 100 * (point.intensity / base_), point.intensity});
        }
      }
    }
    if (!spectrum_->points.empty()) {
      const double first = spectrum_->points.front().mz;
      const double last = spectrum_->points.back().mz;
      const double pad = std::max(1.0, (last - first) * 0.03);
      wholeLow_ = std::max(0.0, first - pad);
      wholeHigh_ = last + pad;
    }
  }
  ShowWholeRange();
}

void TPeakPlot::SetMarker(std::optional<double> mstar) {
  marker_ = mstar;
  update();
}

void TPeakPlot::SetHighlight(std::optional<std::pair<double, double>> masses) {
  highlight_ = masses;
  update();
}

void TPeakPlot::SetRange(double low, double high) {
  // Never wider than the whole range nor narrower than the narrowest, and inside it.
  const double whole = wholeHigh_ - wholeLow_;
  double width = std::isfinite(high - low) ? high - low : whole;
  width = std::clamp(width, std::min(kNarrowestRange, whole), whole);
  double middle = std::isfinite(low + high) ? (low + high) / 2 : (wholeLow_ + wholeHigh_) / 2;
  middle = std::clamp(middle, wholeLow_ + width / 2, wholeHigh_ - width / 2);
  low_ = middle - width / 2;
  high_ = middle + width / 2;
  if (width == whole) {
    low_ = wholeLow_;
    high_ = wholeHigh_;
  }
  update();
}

void TPeakPlot::ZoomTo(double low, double high) {
  if (history_.empty() || history_.back() != std::make_pair(low_, high_)) {
    history_.emplace_back(low_, high_);
    if (history_.size() > kHistory) {
      history_.erase(history_.begin());
    }
  }
  SetRange(low, high);
}

bool TPeakPlot::ZoomBack() {
  if (history_.empty()) {
    return false;
  }
  const auto [low, high] = history_.back();
  history_.pop_back();
  SetRange(low, high);
  return true;
}

void TPeakPlot::ShowWholeRange() {
  SetRange(wholeLow_, wholeHigh_);
}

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
  factor_ = std::max(1, factor);
  update();
}

QRectF TPeakPlot::PlotArea(QSize size) const {
  return QRectF(kLeftMargin, kTopMargin, size.width() - kLeftMargin - kRightMargin,
                size.height() - kTopMargin - kBottomMargin);
}

double TPeakPlot::XOf(double mz, const QRectF& area) const {
  return area.left() + (mz - low_) / (high_ - low_) * area.width();
}

double TPeakPlot::MzOf(double x, const QRectF& area) const {
  return low_ + (x - area.left()) / area.width() * (high_ - low_);
}

double TPeakPlot::TopPercent() const {
  double top = 0;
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

double TPeakPlot::YOf(double mz, double percent, const QRectF& area, double top) const {
  const double shown = std::min(Shown(mz, percent), top);
  return area.bottom() - area.height() * shown / top;
}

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
  span.mstar = ApparentMass(span.heavier, span.lighter, {1, 1});
  const double separation = ApparentMass(span.heavier, span.lighter, {2, 1});
  if (separation >= wholeLow_ && separation <= wholeHigh_) {
    span.chargeSeparation = separation;
  }
  const double delta = span.heavier - span.lighter;
  const auto loss = std::llround(delta);
  const std::string_view hint = LossField(loss);
  span.text = QStringLiteral("%1 \u2192 %2: \u0394m/z %3, loss %4")
                  .arg(MzText(span.heavier), MzText(span.lighter))
                  .arg(delta, 0, 'f', 3)
                  .arg(loss);
  if (!hint.empty()) {
    span.text += QStringLiteral(" (%1)").arg(
        QString::fromLatin1(hint.data(), static_cast<int>(hint.size())));
  }
  span.text += QStringLiteral(", m* %1").arg(span.mstar, 0, 'f', 3);
  if (span.chargeSeparation) {
    span.text += QStringLiteral(", 2+ \u2192 1+ %1").arg(*span.chargeSeparation, 0, 'f', 3);
  }
  return span;
}

std::vector<TPeakPlot::Label> TPeakPlot::Labels() const {
  return LayOutLabels(PlotArea(size()), QFontMetrics(font()), TopPercent());
}

std::vector<TPeakPlot::Label> TPeakPlot::LayOutLabels(const QRectF& area,
                                                      const QFontMetrics& metrics,
                                                      double top) const {
  std::vector<Label> labels;
  if (spectrum_ == nullptr) {
    return labels;
  }
  // The marks in view with where their sticks stand and how high they reach.
  struct Stick {
    std::size_t mark;
    double x;
    double top;
  };
  std::vector<Stick> sticks;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const Mark& mark = marks_[i];
    if (mark.mz >= low_ && mark.mz <= high_) {
      sticks.push_back({i, XOf(mark.mz, area), YOf(mark.mz, mark.percent, area, top)});
    }
  }
  // Labelled are the peaks that are the highest within kLabelReach pixels of them, the
  // M+ and the broad peaks first, then by the height drawn.
  const auto broadAt = [&](double mz) {
    return std::any_of(candidates_.begin(), candidates_.end(),
                       [&](const spectrum::Peak& peak) { return peak.apex == mz; });
  };
  const std::optional<double> mion =
      spectrum_->mion ? std::optional(static_cast<double>(*spectrum_->mion)) : std::nullopt;
  std::optional<std::size_t> mionStick;
  if (mion) {
    for (std::size_t s = 0; s < sticks.size(); ++s) {
      const double mz = marks_[sticks[s].mark].mz;
      if (std::fabs(mz - *mion) <= spectrum::kWholeMassReach &&
          (!mionStick || sticks[s].top < sticks[*mionStick].top)) {
        mionStick = s;
      }
    }
  }
  std::vector<std::size_t> order;
  for (std::size_t s = 0; s < sticks.size(); ++s) {
    const bool standsOut = std::none_of(sticks.begin(), sticks.end(), [&](const Stick& other) {
      return std::fabs(other.x - sticks[s].x) <= kLabelReach && other.top < sticks[s].top;
    });
    if (standsOut || s == mionStick || broadAt(marks_[sticks[s].mark].mz)) {
      order.push_back(s);
    }
  }
  const auto rank = [&](std::size_t s) {
    return s == mionStick ? 0 : broadAt(marks_[sticks[s].mark].mz) ? 1 : 2;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : sticks[a].top < sticks[b].top;
  });
  const double highest = 2;  // a label's top stays on the widget
  for (const std::size_t s : order) {
    const Stick& stick = sticks[s];
    const double mz = marks_[stick.mark].mz;
    const bool broad = broadAt(mz);
    const QString text = broad ? QString::number(mz, 'f', 1) : MzText(mz);
    QRectF box(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height());
    box.moveCenter(QPointF(stick.x, stick.top - kLabelGap - box.height() / 2));
    // A stick of another peak that runs up through the box leaves the label out; the
    // M+'s moves to the free side of its stick instead, or above the other as a last way.
    const auto crossing = [&](const QRectF& at) {
      double top = std::numeric_limits<double>::infinity();
      for (const Stick& other : sticks) {
        if (other.mark != stick.mark && other.x >= at.left() - kLabelGap &&
            other.x <= at.right() + kLabelGap && other.top < at.bottom() + kLabelGap) {
          top = std::min(top, other.top);
        }
      }
      return top;
    };
    if (std::isfinite(crossing(box))) {
      if (s != mionStick) {
        continue;
      }
      QRectF right = box;
      right.moveLeft(stick.x + 1);
      QRectF left = box;
      left.moveRight(stick.x - 1);
      if (!std::isfinite(crossing(right))) {
        box = right;
      } else if (!std::isfinite(crossing(left))) {
        box = left;
      } else {
        box.moveBottom(crossing(box) - kLabelGap);
      }
    }
    // A label stays whole on the plot; the M+'s is moved in where it would not be.
    if (box.top() < highest || box.left() < area.left() || box.right() > area.right() + 1) {
      if (s != mionStick) {
        continue;
      }
      box.moveTop(std::max(box.top(), highest));
      box.moveLeft(std::clamp(box.left(), area.left(), area.right() + 1 - box.width()));
    }
    const QRectF kept = box.adjusted(-kLabelGap, -kLabelGap, kLabelGap, kLabelGap);
    if (std::any_of(labels.begin(), labels.end(),
                    [&](const Label& other) { return other.box.intersects(kept); })) {
      continue;
    }
    labels.push_back({box, text, broad});
  }
  return labels;
}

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

void TPeakPlot::Render(QPainter& painter, QSize size) const {
  const QRectF area = PlotArea(size);
  painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen axisPen(palette().color(QPalette::Text));
  painter.setPen(axisPen);
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.bottomLeft(), area.topLeft());
  const QFontMetrics metrics(painter.font());
  // Relative intensity, at round steps up to the top of the view.
  const double top = TopPercent();
  const double yStep = TickStep(top, 4);
  const int yDecimals = TickDecimals(yStep);
  for (int n = 0; n * yStep <= top * (1 + 1e-9) && n <= 10; ++n) {
    const double percent = n * yStep;
    const double y = area.bottom() - area.height() * percent / top;
    painter.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
    const QString text = QString::number(percent, 'f', yDecimals);
    painter.drawText(
        QPointF(area.left() - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0),
        text);
  }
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
  for (double n = std::ceil(low_ / step); n * step <= high_ && n - std::ceil(low_ / step) < 64;
       ++n) {
    const double tick = n * step;
    const double x = XOf(tick, area);
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
    const QString text = QString::number(tick, 'f', decimals);
    const double width = metrics.horizontalAdvance(text);
    const QRectF box(x - width / 2, area.bottom() + 6, width, metrics.height());
    if (box.left() < lastRight + 4 || box.intersects(titleBox.adjusted(-4, 0, 0, 0))) {
      continue;
    }
    lastRight = box.right();
    painter.drawText(QPointF(box.left(), area.bottom() + 6 + metrics.ascent()), text);
  }
  if (spectrum_ == nullptr) {
    return;
  }
  painter.save();
  painter.setClipRect(area.adjusted(0, -kTopMargin, 1, 1));
  // The broad peaks that may be metastable, shaded over their width.
  for (const auto& peak : candidates_) {
    const double left = XOf(peak.apex - peak.width / 2, area);
    const double right = XOf(peak.apex + peak.width / 2, area);
    painter.fillRect(QRectF(left, area.top(), std::max(2.0, right - left), area.height()),
                     kCandidateColour);
  }
  // The magnified range, with its factor.
  if (magnified_ && magnified_->second >= low_ && magnified_->first <= high_) {
    const double left = std::max(area.left(), XOf(magnified_->first, area));
    const double right = std::min(area.right(), XOf(magnified_->second, area));
    painter.fillRect(QRectF(left, area.top(), right - left, area.height()), kMagnifierColour);
    painter.setPen(axisPen);
    DrawOnBackground(painter, QPointF(left + 3, area.bottom() - metrics.descent() - 3),
                     QStringLiteral("\u00d7%1").arg(factor_), palette().color(QPalette::Base));
  }
  painter.setPen(QPen(kTraceColour, 1));
  const auto& points = spectrum_->points;
  if (spectrum_->continuous) {
    // The trace, one vertical run a pixel column: a million points draw as fast as a
    // few hundred.
    const auto first = std::lower_bound(points.begin(), points.end(), low_,
                                        [](const auto& p, double mz) { return p.mz < mz; });
    const auto last = std::upper_bound(points.begin(), points.end(), high_,
                                       [](double mz, const auto& p) { return mz < p.mz; });
    auto begin = first == points.begin() ? first : first - 1;
    const auto end = last == points.end() ? last : last + 1;
    QPolygonF trace;
    int column = std::numeric_limits<int>::min();
    double low = 0;
    double high = 0;
    double lastY = 0;
    const auto flush = [&] {
      if (column != std::numeric_limits<int>::min()) {
        trace << QPointF(column, low) << QPointF(column, high) << QPointF(column, lastY);
      }
    };
    for (auto p = begin; p != end; ++p) {
      const auto x = static_cast<int>(std::floor(XOf(p->mz, area)));
      const double y = YOf(p->mz, 100 * (p->intensity / base_), area, top);
      if (x != column) {
        flush();
        column = x;
        low = high = y;
      }
      low = std::min(low, y);
      high = std::max(high, y);
      lastY = y;
    }
    flush();
    painter.drawPolyline(trace);
  } else {
    for (const auto& mark : marks_) {
      if (mark.mz < low_ || mark.mz > high_) {
        continue;
      }
      const double x = XOf(mark.mz, area);
      painter.drawLine(QPointF(x, area.bottom()),
                       QPointF(x, YOf(mark.mz, mark.percent, area, top)));
    }
  }
  // The row's M1 and M2.
  if (highlight_) {
    painter.setPen(QPen(kHighlightColour, 3));
    for (const double mass : {highlight_->first, highlight_->second}) {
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
  for (const Label& label : LayOutLabels(area, metrics, top)) {
    painter.setPen(label.broad ? QPen(kMarkerColour) : axisPen);
    painter.drawText(label.box, Qt::AlignCenter, label.text);
  }
  // The current peak of the keyboard.
  if (const auto peak = CurrentPeak(); peak && *peak >= low_ && *peak <= high_) {
    const Mark& mark = marks_[static_cast<std::size_t>(current_)];
    const double x = XOf(mark.mz, area);
    const double y = YOf(mark.mz, mark.percent, area, top);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(QRectF(x - 4, y - 4, 8, area.bottom() - y + 4));
  }
  // The ruler: the span between its peaks, its numbers, and where the pair's m* falls.
  if (const auto ruler = Ruler()) {
    painter.setPen(QPen(kRulerColour, 1));
    const double y = area.top() + 2 * metrics.height() + 8;
    const double left = XOf(ruler->lighter, area);
    const double right = XOf(ruler->heavier, area);
    painter.drawLine(QPointF(left, y), QPointF(right, y));
    painter.drawLine(QPointF(left, y - 4), QPointF(left, area.bottom()));
    painter.drawLine(QPointF(right, y - 4), QPointF(right, area.bottom()));
    const double width = metrics.horizontalAdvance(ruler->text);
    const double textLeft = std::clamp((left + right - width) / 2, area.left() + 2,
                                       std::max(area.left() + 2, area.right() - width - 2));
    DrawOnBackground(painter, QPointF(textLeft, y - 6), ruler->text,
                     palette().color(QPalette::Base));
    painter.setPen(QPen(kRulerColour, 1, Qt::DotLine));
    for (const std::optional<double> at : {std::optional(ruler->mstar), ruler->chargeSeparation}) {
      if (at && *at >= low_ && *at <= high_) {
        const double x = XOf(*at, area);
        painter.drawLine(QPointF(x, y + 4), QPointF(x, area.bottom()));
      }
    }
  }
  // The m* of the Metastable field.
  if (marker_ && *marker_ >= low_ && *marker_ <= high_) {
    painter.setPen(QPen(kMarkerColour, 1, Qt::DashLine));
    const double x = XOf(*marker_, area);
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    const QString text = QStringLiteral("m* ") + QString::number(*marker_, 'f', 2);
    const double width = metrics.horizontalAdvance(text);
    // Right of the line, or left of it where the plot ends first.
    const double left = x + 3 + width <= area.right() ? x + 3 : x - 3 - width;
    DrawOnBackground(painter, QPointF(left, area.top() + metrics.ascent() + 2), text,
                     palette().color(QPalette::Base));
  }
  // A drag shows the range it will zoom into, or magnify.
  if (dragFrom_) {
    painter.fillRect(QRectF(QPointF(std::min(*dragFrom_, dragTo_), area.top()),
                            QPointF(std::max(*dragFrom_, dragTo_), area.bottom())),
                     dragMagnifies_ ? kMagnifierColour : QColor(0, 0, 128, 40));
  }
  painter.restore();
}

QPoint TPeakPlot::PlaceOf(double mz) const {
  const QRectF area = PlotArea(size());
  return QPoint(static_cast<int>(std::lround(XOf(mz, area))), static_cast<int>(area.bottom()) - 10);
}

void TPeakPlot::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Render(painter, size());
}

void TPeakPlot::Zoom(double factor, double about) {
  const double low = about - (about - low_) * factor;
  const double high = about + (high_ - about) * factor;
  ZoomTo(low, high);
}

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

const spectrum::Peak* TPeakPlot::CandidateAt(double mz) const {
  for (const auto& peak : candidates_) {
    if (std::fabs(peak.apex - mz) <= std::max(peak.width / 2, (high_ - low_) / 200)) {
      return &peak;
    }
  }
  return nullptr;
}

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
  const double steps = event->angleDelta().y() / 120.0;
  Zoom(std::pow(0.8, steps), MzOf(event->position().x(), area));
  event->accept();
}

void TPeakPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragFrom_ = event->position().x();
    dragTo_ = *dragFrom_;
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
    dragFrom_.reset();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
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
        anchor_ = shift && current_ >= 0 ? current_ : -1;
        Choose(mark);
      }
      if (peak != nullptr && !shift) {
        const double apex = peak->apex;
        RunHandler([&] { Q_EMIT CandidateChosen(apex); });
      }
    }
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

void TPeakPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  ZoomTo(wholeLow_, wholeHigh_);
  event->accept();
}

void TPeakPlot::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(marks_.size());
  const QRectF area = PlotArea(size());
  const double middle = CurrentPeak().value_or((low_ + high_) / 2);
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      if (count == 0) {
        break;
      }
      int next = current_;
      if (next < 0) {
        // The first peak in view from the side the key points to.
        next = event->key() == Qt::Key_Right ? 0 : count - 1;
        const auto inView = [&](int i) {
          return marks_[static_cast<std::size_t>(i)].mz >= low_ &&
                 marks_[static_cast<std::size_t>(i)].mz <= high_;
        };
        while (!inView(next) && next + 1 < count && event->key() == Qt::Key_Right) {
          ++next;
        }
        while (!inView(next) && next > 0 && event->key() == Qt::Key_Left) {
          --next;
        }
      } else {
        next = std::clamp(next + (event->key() == Qt::Key_Right ? 1 : -1), 0, count - 1);
      }
      const Mark& mark = marks_[static_cast<std::size_t>(next)];
      if (mark.mz < low_ || mark.mz > high_) {
        SetRange(mark.mz - (high_ - low_) / 2, mark.mz + (high_ - low_) / 2);
      }
      Choose(next);
      QString text =
          QStringLiteral("m/z %1, %2 %").arg(MzText(mark.mz)).arg(mark.percent, 0, 'f', 1);
      if (const auto ruler = Ruler()) {
        text += QStringLiteral("; ") + ruler->text;
      }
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
      anchor_ = anchor_ == current_ ? -1 : current_;
      update();
      break;
    case Qt::Key_M:
      if (const auto ruler = Ruler()) {
        const double mstar = ruler->mstar;
        RunHandler([&] { Q_EMIT CandidateChosen(mstar); });
      }
      break;
    case Qt::Key_X:
      SetMagnifier(magnified_ ? std::nullopt : std::optional(std::make_pair(middle, wholeHigh_)));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (const auto peak = CurrentPeak()) {
        if (const spectrum::Peak* candidate = CandidateAt(*peak)) {
          const double apex = candidate->apex;
          RunHandler([&] { Q_EMIT CandidateChosen(apex); });
        }
      }
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

bool TPeakPlot::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int at = MarkAt(help->pos());
    if (at >= 0) {
      const Mark& mark = marks_[static_cast<std::size_t>(at)];
      QToolTip::showText(
          help->globalPos(),
          QStringLiteral("m/z %1, %2 %").arg(MzText(mark.mz)).arg(mark.percent, 0, 'f', 1), this);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace quorvel
