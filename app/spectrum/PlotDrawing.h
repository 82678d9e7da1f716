#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPointF>
#include <QString>
#include <algorithm>
#include <cmath>

namespace quorvel {

// The colours of the plot's peaks: the spectrum's, the mirrored reference's, and either
// one's where a mirror finds no partner for it.
inline const QColor kTraceColour(0, 0, 128);
inline const QColor kReferenceColour(170, 40, 0);
inline const QColor kUnsharedColour(160, 160, 160);

// `text` with its baseline at `at`, on a box of the plot's background so that the sticks
// behind it do not hide it.
inline void DrawOnBackground(QPainter& painter, QPointF at, const QString& text,
                             const QColor& background) {
  const QFontMetricsF metrics(painter.font());
  const QRectF box(at.x() - 1, at.y() - metrics.ascent(), metrics.horizontalAdvance(text) + 2,
                   metrics.height());
  QColor fill = background;
  fill.setAlpha(220);
  painter.fillRect(box, fill);
  painter.drawText(at, text);
}

// A round step for about `count` ticks over `span`.
inline double TickStep(double span, double count) {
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
inline int TickDecimals(double step) {
  return step >= 1 ? 0 : std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

}  // namespace quorvel
