// The plot's head-to-tail view: the reference drawn mirrored under the spectrum.

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "PeakPlot.h"
#include "PlotDrawing.h"
#include "spectrum/Peaks.h"
#include "spectrum/Similarity.h"

namespace quorvel {
namespace {

constexpr std::size_t kMirrorLabels = 40;  // labels under the reference at most
constexpr double kGap = 2;                 // pixels between a stick and its label

bool Holds(const std::vector<double>& sorted, double mz) {
  return std::binary_search(sorted.begin(), sorted.end(), mz);
}

// Where a title `width` wide starts in `area`: at its right, or at its left where
// `crossed` (a title starting there would meet a peak) says the right is taken and the
// left is free.
template <typename Crossed>
double CornerLeft(const QRectF& area, double width, Crossed&& crossed) {
  const double right = area.right() - 5 - width;
  const double left = area.left() + 5;
  return crossed(right) && !crossed(left) ? left : right;
}

}  // namespace

void TPeakPlot::SetMirror(std::optional<Mirror> mirror) {
  mirror_ = std::move(mirror);
  mirrorMarks_.clear();
  sharedA_.clear();
  sharedB_.clear();
  if (mirror_ && mirror_->reference != nullptr) {
    const spectrum::Spectrum& reference = *mirror_->reference;
    double base = 0;
    if (reference.continuous) {
      for (const spectrum::Peak& peak : reference.peaks) {
        base = std::max(base, peak.height);
      }
      for (const spectrum::Peak& peak : reference.peaks) {
        mirrorMarks_.push_back(
            {peak.apex, base > 0 ? 100 * peak.height / base : 0, peak.height, peak.width, false});
      }
    } else {
      base = spectrum::BasePeak(reference.points);
      for (const spectrum::Point& point : reference.points) {
        if (point.intensity > 0) {
          mirrorMarks_.push_back(
              {point.mz, 100 * point.intensity / base, point.intensity, 0, false});
        }
      }
    }
    for (const auto& [a, b] : mirror_->shared) {
      sharedA_.push_back(a);
      sharedB_.push_back(b);
    }
    std::sort(sharedA_.begin(), sharedA_.end());
    std::sort(sharedB_.begin(), sharedB_.end());
  } else {
    mirror_.reset();
  }
  SetWholeRange();
  ShowWholeRange();
}

bool TPeakPlot::Shared(double mz) const {
  return mirror_ && Holds(sharedA_, mirror_->accurate ? mz : spectrum::WholeMz(mz));
}

double TPeakPlot::MirrorTop() const {
  double top = 0;
  for (const Mark& mark : mirrorMarks_) {
    if (mark.mz >= low_ && mark.mz <= high_) {
      top = std::max(top, mark.percent);
    }
  }
  return top > 0 ? top : 100;
}

std::vector<TPeakPlot::MirrorPeak> TPeakPlot::MirrorPeaks() const {
  std::vector<MirrorPeak> peaks;
  const double top = MirrorTop();
  for (const Mark& mark : mirrorMarks_) {
    if (mark.mz >= low_ && mark.mz <= high_) {
      peaks.push_back({mark.mz, 100 * mark.percent / top,
                       Holds(sharedB_, mirror_->accurate ? mark.mz : spectrum::WholeMz(mark.mz))});
    }
  }
  return peaks;
}

std::vector<TPeakPlot::Label> TPeakPlot::MirrorLabels() const {
  if (!mirror_) {
    return {};
  }
  const QRectF area = MirrorArea(size());
  const QFontMetrics metrics(font());
  const std::vector<MirrorPeak> peaks = MirrorPeaks();
  return LayOutMirrorLabels(area, metrics, peaks, MirrorTitleBox(area, metrics, peaks));
}

QRectF TPeakPlot::MirrorTitleBox(const QRectF& area, const QFontMetrics& metrics,
                                 const std::vector<MirrorPeak>& peaks) const {
  // At the foot's right, or its left where a peak of the reference reaches into it there.
  const double width = metrics.horizontalAdvance(MirrorTitle(area, metrics)) + 2;
  const double top = area.bottom() - 3 - metrics.height();
  const double left = CornerLeft(area, width, [&](double at) {
    return std::any_of(peaks.begin(), peaks.end(), [&](const MirrorPeak& peak) {
      const double x = XOf(peak.mz, area);
      return x >= at - 3 && x <= at + width + 3 &&
             area.top() + area.height() * peak.percent / 100 > top - 3;
    });
  });
  return QRectF(left, top, width, metrics.height());
}

QString TPeakPlot::MirrorTitle(const QRectF& area, const QFontMetrics& metrics) const {
  return metrics.elidedText(mirror_->referenceTitle, Qt::ElideRight,
                            static_cast<int>(area.width() / 2));
}

std::vector<TPeakPlot::Label> TPeakPlot::LayOutMirrorLabels(const QRectF& area,
                                                            const QFontMetrics& metrics,
                                                            const std::vector<MirrorPeak>& peaks,
                                                            const QRectF& title) const {
  // The reference's peaks labelled under their sticks, the shared and then the highest
  // first, where a label meets neither another, the title nor a stick reaching further
  // down.
  std::vector<std::size_t> order(peaks.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return peaks[a].shared != peaks[b].shared ? peaks[a].shared
                                              : peaks[a].percent > peaks[b].percent;
  });
  std::vector<Label> labels;
  const auto yOf = [&](double percent) { return area.top() + area.height() * percent / 100; };
  for (const std::size_t i : order) {
    if (labels.size() == kMirrorLabels) {
      break;
    }
    if (peaks[i].percent < 2) {
      continue;  // too short to carry a label
    }
    const double mz = peaks[i].mz;
    const QString text = std::fabs(mz - std::round(mz)) < 1e-9 ? QString::number(std::llround(mz))
                                                               : QString::number(mz, 'f', 4);
    QRectF box(0, 0, metrics.horizontalAdvance(text) + 2, metrics.height());
    const double x = XOf(mz, area);
    box.moveCenter(QPointF(x, yOf(peaks[i].percent) + kGap + box.height() / 2));
    box.moveLeft(std::clamp(box.left(), area.left(), area.right() + 1 - box.width()));
    const auto meets = [&](const QRectF& at) {
      const QRectF clear = at.adjusted(-2, -2, 2, 2);
      return at.left() < area.left() || at.right() > area.right() + 1 || clear.intersects(title) ||
             std::any_of(labels.begin(), labels.end(),
                         [&](const Label& other) { return other.box.intersects(clear); }) ||
             std::any_of(peaks.begin(), peaks.end(), [&](const MirrorPeak& other) {
               const double ox = XOf(other.mz, area);
               return &other != &peaks[i] && ox >= clear.left() && ox <= clear.right() &&
                      yOf(other.percent) > clear.top();
             });
    };
    if (box.bottom() > area.bottom()) {
      // A peak reaching the foot carries its label beside it, right or left.
      const double top = area.bottom() - box.height() - 1;
      const QRectF right(QPointF(x + 3, top), box.size());
      box = meets(right) ? QRectF(QPointF(x - 3 - box.width(), top), box.size()) : right;
    }
    if (!meets(box)) {
      labels.push_back({box, text, false});
    }
  }
  return labels;
}

void TPeakPlot::RenderMirror(QPainter& painter, QSize size) const {
  const QRectF area = MirrorArea(size);
  const QRectF upper = PlotArea(size);
  const QColor background = palette().color(QPalette::Base);
  const QPen axisPen(palette().color(QPalette::Text));
  const QFontMetrics metrics(painter.font());
  // The reference's intensity ticks run downwards from the base line, in per cent of its
  // highest peak in view.
  const double top = MirrorTop();
  painter.setPen(axisPen);
  const double step = TickStep(top, std::max(2.0, area.height() / 40));
  const int decimals = TickDecimals(step);
  for (int n = 1; n * step <= top * (1 + 1e-9) && n <= 20; ++n) {
    const double y = area.top() + area.height() * (n * step) / top;
    const QString text = QString::number(n * step, 'f', decimals);
    painter.drawLine(QPointF(area.left() - 4, y), QPointF(area.left(), y));
    if (y < area.bottom() - metrics.height() / 2.0) {
      painter.drawText(
          QPointF(area.left() - 6 - metrics.horizontalAdvance(text), y + metrics.ascent() / 2.0),
          text);
    }
  }
  painter.save();
  painter.setClipRect(area.adjusted(0, 0, 1, 0));
  const std::vector<MirrorPeak> peaks = MirrorPeaks();
  const QRectF titleBox = MirrorTitleBox(area, metrics, peaks);
  for (const MirrorPeak& peak : peaks) {
    const double x = XOf(peak.mz, area);
    painter.setPen(QPen(peak.shared ? kReferenceColour : kUnsharedColour, peak.shared ? 2 : 1));
    painter.drawLine(QPointF(x, area.top()),
                     QPointF(x, area.top() + area.height() * peak.percent / 100));
  }
  painter.setPen(axisPen);
  for (const Label& label : LayOutMirrorLabels(area, metrics, peaks, titleBox)) {
    painter.drawText(label.box, Qt::AlignCenter, label.text);
  }
  // Each title in its corner: the spectrum's at the top right, the reference's at the
  // bottom right, cut to half the plot's width.
  const int room = static_cast<int>(area.width() / 2);
  painter.setPen(kReferenceColour);
  DrawOnBackground(painter, QPointF(titleBox.left() + 1, titleBox.top() + metrics.ascent()),
                   MirrorTitle(area, metrics), background);
  painter.restore();
  // The spectrum's title at the top right, or the top left where a peak and its label
  // reach up into it there.
  const QString title = metrics.elidedText(mirror_->title, Qt::ElideRight, room);
  const double width = metrics.horizontalAdvance(title) + 2;
  const double highest = TopPercent();
  const double left = CornerLeft(upper, width, [&](double at) {
    return std::any_of(marks_.begin(), marks_.end(), [&](const Mark& mark) {
      const double x = XOf(mark.mz, upper);
      return mark.mz >= low_ && mark.mz <= high_ && x >= at - 3 && x <= at + width + 3 &&
             YOf(mark.mz, mark.percent, upper, highest) - metrics.height() - 2 <
                 upper.top() + metrics.height() + 2;
    });
  });
  painter.setPen(kTraceColour);
  DrawOnBackground(painter, QPointF(left + 1, upper.top() + metrics.ascent() + 2), title,
                   background);
}

}  // namespace quorvel
