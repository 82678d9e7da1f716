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

#include "ErrorDisplay.h"
#include "Peaks.h"

namespace quorvel {
namespace {

constexpr int kLeftMargin = 44;
constexpr int kBottomMargin = 28;
constexpr int kTopMargin = 18;
constexpr int kRightMargin = 12;
constexpr int kLabelledPeaks = 8;
constexpr double kNarrowestRange = 0.05;  // m/z units across the plot at most zoom

const QColor kTraceColour(0, 0, 128);
const QColor kHighlightColour(200, 0, 0);
const QColor kMarkerColour(0, 128, 0);
const QColor kCandidateColour(255, 200, 0, 90);

QString MzText(double mz) {
  return std::fabs(mz - std::round(mz)) < 1e-9 ? QString::number(std::llround(mz))
                                               : QString::number(mz, 'f', 2);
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
  current_ = -1;
  base_ = 1;
  if (spectrum_ != nullptr) {
    base_ = std::max(base_, spectrum::BasePeak(spectrum_->points));
    if (spectrum_->continuous) {
      for (const auto& peak : spectrum_->peaks) {
        marks_.push_back({peak.apex, 100 * (peak.height / base_)});
      }
      candidates_ = spectrum::MetastableCandidates(*spectrum_);
    } else {
      for (const auto& point : spectrum_->points) {
        if (point.intensity > 0) {
          marks_.push_back({point.mz, 100 * (point.intensity / base_)});
        }
      }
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
  if (!(high - low >= kNarrowestRange)) {
    const double middle = (low + high) / 2;
    low = middle - kNarrowestRange / 2;
    high = middle + kNarrowestRange / 2;
  }
  low_ = low;
  high_ = high;
  update();
}

void TPeakPlot::ShowWholeRange() {
  if (spectrum_ == nullptr || spectrum_->points.empty()) {
    SetRange(0, 100);
    return;
  }
  const double first = spectrum_->points.front().mz;
  const double last = spectrum_->points.back().mz;
  const double pad = std::max(1.0, (last - first) * 0.03);
  SetRange(std::max(0.0, first - pad), last + pad);
}

std::optional<double> TPeakPlot::CurrentPeak() const {
  if (current_ < 0 || current_ >= static_cast<int>(marks_.size())) {
    return std::nullopt;
  }
  return marks_[static_cast<std::size_t>(current_)].mz;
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

void TPeakPlot::Render(QPainter& painter, QSize size) const {
  const QRectF area = PlotArea(size);
  painter.fillRect(QRect(QPoint(0, 0), size), palette().color(QPalette::Base));
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPen axisPen(palette().color(QPalette::Text));
  painter.setPen(axisPen);
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.bottomLeft(), area.topLeft());
  const QFontMetrics metrics(painter.font());
  // Relative intensity: 0, 50 and 100 per cent.
  for (const int percent : {0, 50, 100}) {
    const double y = area.bottom() - area.height() * percent / 100.0;
    painter.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
    const QString text = QString::number(percent);
    painter.drawText(
        QPointF(area.left() - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0),
        text);
  }
  // m/z ticks at a round step giving about eight of them.
  const double span = high_ - low_;
  const double raw = span / 8;
  const double magnitude = std::pow(10, std::floor(std::log10(raw)));
  double step = magnitude;
  for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
    if (magnitude * factor >= raw) {
      step = magnitude * factor;
      break;
    }
  }
  const auto firstTick = static_cast<long long>(std::ceil(low_ / step));
  const auto lastTick = static_cast<long long>(std::floor(high_ / step));
  for (long long n = firstTick; n <= lastTick && n - firstTick < 64; ++n) {
    const double tick = static_cast<double>(n) * step;
    const double x = XOf(tick, area);
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 4));
    const QString text = step >= 1 ? QString::number(std::llround(tick))
                                   : QString::number(tick, 'f', step >= 0.1 ? 1 : 2);
    painter.drawText(
        QPointF(x - metrics.horizontalAdvance(text) / 2.0, area.bottom() + 6 + metrics.ascent()),
        text);
  }
  painter.drawText(
      QPointF(area.right() - metrics.horizontalAdvance(QStringLiteral("m/z")), size.height() - 2.0),
      QStringLiteral("m/z"));
  if (spectrum_ == nullptr) {
    return;
  }
  painter.save();
  painter.setClipRect(area.adjusted(0, -kTopMargin, 1, 1));
  const auto yOf = [&](double percent) { return area.bottom() - area.height() * percent / 100; };
  // The broad peaks that may be metastable, shaded over their width.
  for (const auto& peak : candidates_) {
    const double left = XOf(peak.apex - peak.width / 2, area);
    const double right = XOf(peak.apex + peak.width / 2, area);
    painter.fillRect(QRectF(left, area.top(), std::max(2.0, right - left), area.height()),
                     kCandidateColour);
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
      const double y = yOf(100 * (p->intensity / base_));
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
      painter.drawLine(QPointF(x, area.bottom()), QPointF(x, yOf(mark.percent)));
    }
  }
  // The row's M1 and M2.
  if (highlight_) {
    painter.setPen(QPen(kHighlightColour, 3));
    for (const double mass : {highlight_->first, highlight_->second}) {
      for (const auto& mark : marks_) {
        if (std::fabs(mark.mz - mass) <= spectrum::kWholeMassReach) {
          const double x = XOf(mark.mz, area);
          painter.drawLine(QPointF(x, area.bottom()), QPointF(x, yOf(mark.percent)));
        }
      }
    }
  }
  // The largest peaks in view, labelled with their m/z where there is room.
  std::vector<const Mark*> inView;
  for (const auto& mark : marks_) {
    if (mark.mz >= low_ && mark.mz <= high_) {
      inView.push_back(&mark);
    }
  }
  std::sort(inView.begin(), inView.end(),
            [](const Mark* a, const Mark* b) { return a->percent > b->percent; });
  painter.setPen(axisPen);
  std::vector<QRectF> labels;
  for (const Mark* mark : inView) {
    if (static_cast<int>(labels.size()) == kLabelledPeaks) {
      break;
    }
    const QString text = MzText(mark->mz);
    QRectF box(0, 0, metrics.horizontalAdvance(text), metrics.height());
    box.moveCenter(QPointF(XOf(mark->mz, area), yOf(mark->percent) - metrics.height() / 2.0 - 1));
    if (std::any_of(labels.begin(), labels.end(),
                    [&](const QRectF& other) { return other.intersects(box); })) {
      continue;
    }
    labels.push_back(box);
    painter.drawText(box, Qt::AlignCenter, text);
  }
  // The current peak of the keyboard.
  if (const auto peak = CurrentPeak(); peak && *peak >= low_ && *peak <= high_) {
    const Mark& mark = marks_[static_cast<std::size_t>(current_)];
    const double x = XOf(mark.mz, area);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(
        QRectF(x - 4, yOf(mark.percent) - 4, 8, area.bottom() - yOf(mark.percent) + 4));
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
    painter.drawText(QPointF(left, area.top() + metrics.ascent()), text);
  }
  // A drag shows the range it will zoom into.
  if (dragFrom_) {
    painter.fillRect(QRectF(QPointF(std::min(*dragFrom_, dragTo_), area.top()),
                            QPointF(std::max(*dragFrom_, dragTo_), area.bottom())),
                     QColor(0, 0, 128, 40));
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
  SetRange(low, high);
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
    if (std::fabs(to - from) >= 5) {
      SetRange(MzOf(std::min(from, to), area), MzOf(std::max(from, to), area));
    } else if (const spectrum::Peak* peak = CandidateAt(MzOf(to, area))) {
      const double apex = peak->apex;
      RunHandler([&] { Q_EMIT CandidateChosen(apex); });
    }
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

void TPeakPlot::mouseDoubleClickEvent(QMouseEvent* event) {
  ShowWholeRange();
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
      if (current_ < 0) {
        // The first peak in view from the side the key points to.
        current_ = event->key() == Qt::Key_Right ? 0 : count - 1;
        const auto inView = [&](int i) {
          return marks_[static_cast<std::size_t>(i)].mz >= low_ &&
                 marks_[static_cast<std::size_t>(i)].mz <= high_;
        };
        while (!inView(current_) && current_ + 1 < count && event->key() == Qt::Key_Right) {
          ++current_;
        }
        while (!inView(current_) && current_ > 0 && event->key() == Qt::Key_Left) {
          --current_;
        }
      } else {
        current_ = std::clamp(current_ + (event->key() == Qt::Key_Right ? 1 : -1), 0, count - 1);
      }
      const double mz = marks_[static_cast<std::size_t>(current_)].mz;
      if (mz < low_ || mz > high_) {
        SetRange(mz - (high_ - low_) / 2, mz + (high_ - low_) / 2);
      }
      const Mark& mark = marks_[static_cast<std::size_t>(current_)];
      const QString text =
          QStringLiteral("m/z %1, %2 %").arg(MzText(mark.mz)).arg(mark.percent, 0, 'f', 1);
      setAccessibleDescription(text);
      QToolTip::showText(mapToGlobal(QPoint(static_cast<int>(XOf(mark.mz, area)),
                                            static_cast<int>(area.center().y()))),
                         text, this);
      update();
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
      ShowWholeRange();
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
