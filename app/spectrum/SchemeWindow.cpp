/*
 * Lays out a spectrum's fragmentation steps as boxes joined by arrows, and keeps that drawing and
 * a list of the steps on the same choice. The window owns the scheme, while the view holds a
 * pointer to it and a layout that Lay works out once per SetScheme. Painting, the hit test and the
 * size hint all read that layout, and Render also serves the clipboard, saved pictures and
 * printing. A click in the drawing or a new row in the list leads to ChooseStep, which brings the
 * other side into line and then emits StepChosen.
 */
#include "SchemeWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ErrorDisplay.h"
#include "Errors.h"
#include "Pictures.h"
#include "spectrum/SchemeDot.h"

namespace quorvel {
namespace {

// Blank pixels left of and above the first box; the drawing's size counts them again on the right
// and at the bottom.
constexpr double kMargin = 12;
constexpr double kRow = 52;        // pixels from one ion's row to the next
constexpr double kColumnGap = 24;  // between a box (or a label) and the next arrow

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The charge is written only when it is not 1, and the formula only where there is one: mass 68,
// charge 2, no formula and 12.34 percent give "68 (2+)  12.3 %". The arg call applies to the last
// literal alone, so a formula's text is never searched for place markers.
QString IonText(const spectrum::SchemeIon& ion) {
  QString text = QString::number(ion.mass);
  if (ion.charge != 1) {
    text += QStringLiteral(" (%1+)").arg(ion.charge);
  }
  if (ion.formula) {
    text += QStringLiteral("  ") + Text(*ion.formula);
  }
  return text + QStringLiteral("  %1 %").arg(ion.percent, 0, 'f', 1);
}

// Two lines joined by a newline. Lay splits on that newline to measure each line, and gives the
// label's box the height of two lines, so a third line would need a change there too.
QString LabelText(const spectrum::SchemeStep& step) {
  return (step.chosen ? QStringLiteral("* ") : QString()) + Text(spectrum::StepLossLabel(step)) +
         QStringLiteral("\nm* calcd. %1, obsd. %2")
             .arg(step.pair.mstar, 0, 'f', 2)
             .arg(step.observed, 0, 'f', 2);
}

}  // namespace

TSchemeView::TSchemeView(QWidget* parent) : QWidget(parent) {
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
}

// Keeps the pointer without copying, and Lay stores pointers to the scheme's ions, so the scheme
// must outlive its use here and needs another call after its ions or steps change. The old choice
// is dropped because it is an index into the former steps. Null empties the drawing but leaves the
// size as it was.
void TSchemeView::SetScheme(const spectrum::Scheme* scheme) {
  scheme_ = scheme;
  chosen_.reset();
  Lay();
  updateGeometry();
  update();
}

// Takes the index unchecked: Render only compares it with the steps drawn, so one that is not
// drawn highlights nothing. No signal is emitted, so the window can call this without being called
// back.
void TSchemeView::SetChosen(std::optional<std::size_t> step) {
  chosen_ = step;
  update();
}

QSize TSchemeView::sizeHint() const {
  return size_;
}

// Searches by step number, because steps that are not drawn leave gaps and a position in drawn_ is
// not a step's index. A step that is not drawn gives an empty rectangle.
QRectF TSchemeView::LabelBox(std::size_t index) const {
  for (const Drawn& drawn : drawn_) {
    if (drawn.step == index) {
      return drawn.label;
    }
  }
  return {};
}

void TSchemeView::Lay() {
  ions_.clear();
  boxes_.clear();
  drawn_.clear();
  if (scheme_ == nullptr) {
    return;
  }
  const QFontMetricsF metrics(font());
  // An ion gets a box only if a drawn step starts or ends at it. Mass and charge must both match,
  // since two ions may share a mass and differ in charge; the masses are compared exactly, without
  // a tolerance.
  const auto used = [&](const spectrum::SchemeIon& ion) {
    return std::any_of(scheme_->steps.begin(), scheme_->steps.end(), [&](const auto& step) {
      const auto mass = static_cast<double>(ion.mass);
      return spectrum::StepDrawn(*scheme_, step) &&
             ((step.pair.m1 == mass && step.pair.kind.charges.z1 == ion.charge) ||
              (step.pair.m2 == mass && step.pair.kind.charges.z2 == ion.charge));
    });
  };
  double widest = 0;
  for (const spectrum::SchemeIon& ion : scheme_->ions) {
    if (used(ion)) {
      ions_.push_back(&ion);
      widest = std::max(widest, metrics.horizontalAdvance(IonText(ion)) + 16);
    }
  }
  // All boxes have the widest text's width, so their right edges line up and the arrows can start
  // and end at one x. The row distance must stay above the box's height, or neighbouring boxes
  // would run into each other.
  for (std::size_t i = 0; i < ions_.size(); ++i) {
    boxes_.emplace_back(kMargin, kMargin + static_cast<double>(i) * kRow, widest,
                        metrics.height() + 10);
  }
  const auto row = [&](double mass, int charge) {
    for (std::size_t i = 0; i < ions_.size(); ++i) {
      if (static_cast<double>(ions_[i]->mass) == mass && ions_[i]->charge == charge) {
        return i;
      }
    }
    return std::size_t{0};
  };
  // Each arrow in the first column whose arrows' spans it does not meet.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> columns;
  // Measured over all the steps, drawn or not, so that every column has the same width.
  double labelWidth = 0;
  for (const spectrum::SchemeStep& step : scheme_->steps) {
    for (const QString& line : LabelText(step).split(QLatin1Char('\n'))) {
      labelWidth = std::max(labelWidth, metrics.horizontalAdvance(line));
    }
  }
  const double columnWidth = labelWidth + 2 * kColumnGap;
  for (std::size_t s = 0; s < scheme_->steps.size(); ++s) {
    const spectrum::SchemeStep& step = scheme_->steps[s];
    if (!spectrum::StepDrawn(*scheme_, step)) {
      continue;
    }
    const std::size_t from = row(step.pair.m1, step.pair.kind.charges.z1);
    const std::size_t to = row(step.pair.m2, step.pair.kind.charges.z2);
    // The span is the range of rows the arrow covers, lower index first whichever way the arrow
    // runs.
    const std::size_t low = std::min(from, to);
    const std::size_t high = std::max(from, to);
    std::size_t column = 0;
    for (; column < columns.size(); ++column) {
      // The ends count as part of a span: rows 0 to 1 and rows 1 to 2 meet at row 1 and go to
      // different columns, whereas rows 0 to 1 and rows 2 to 3 can share one.
      const bool meets =
          std::any_of(columns[column].begin(), columns[column].end(),
                      [&](const auto& span) { return !(high < span.first || low > span.second); });
      if (!meets) {
        break;
      }
    }
    if (column == columns.size()) {
      columns.emplace_back();
    }
    columns[column].emplace_back(low, high);
    // With boxes 120 wide and labels 150 wide, a column takes 150 + 48 = 198 pixels: the first
    // line stands at 12 + 120 + 24 = 156, the second at 354. The first column's label box ends at
    // 156 + 8 + 154 = 318, which leaves 36 pixels free before the second line.
    const double x = kMargin + widest + kColumnGap + static_cast<double>(column) * columnWidth;
    const double top = boxes_[from].center().y();
    const double bottom = boxes_[to].center().y();
    const double middle = (top + bottom) / 2;
    const QRectF label(x + 8, middle - metrics.height(), labelWidth + 4, 2 * metrics.height());
    drawn_.push_back({s, top, bottom, x, label});
  }
  // At least one column is counted even when no arrow is drawn, which leaves width for the message
  // shown instead. Three ions give a height of 24 + 3 * 52 = 180.
  size_ = QSize(
      static_cast<int>(kMargin * 2 + widest + kColumnGap +
                       static_cast<double>(std::max<std::size_t>(1, columns.size())) * columnWidth),
      static_cast<int>(kMargin * 2 + static_cast<double>(ions_.size()) * kRow));
}

void TSchemeView::Render(QPainter& painter) const {
  // Fills the whole area itself, because an image or a printed page has no widget background
  // behind it.
  painter.fillRect(QRect(QPoint(0, 0), size_), palette().color(QPalette::Base));
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPen text(palette().color(QPalette::Text));
  if (scheme_ == nullptr || drawn_.empty()) {
    painter.setPen(text);
    painter.drawText(QRect(QPoint(0, 0), size_), Qt::AlignCenter,
                     QStringLiteral("No metastable peak gives a step"));
    return;
  }
  for (std::size_t i = 0; i < ions_.size(); ++i) {
    painter.setPen(text);
    painter.drawRect(boxes_[i]);
    painter.drawText(boxes_[i], Qt::AlignCenter, IonText(*ions_[i]));
  }
  for (const Drawn& drawn : drawn_) {
    const spectrum::SchemeStep& step = scheme_->steps[drawn.step];
    // Two different choices meet here: this one is the user's, shown by colour and thickness,
    // while step.chosen is the scheme's own, shown by a solid line instead of a dashed one.
    const bool chosen = chosen_ && *chosen_ == drawn.step;
    QPen pen(chosen ? palette().color(QPalette::Highlight) : palette().color(QPalette::Text),
             chosen ? 2.5 : 1.2, step.chosen ? Qt::SolidLine : Qt::DashLine);
    painter.setPen(pen);
    const double left = boxes_.front().right();
    // From the precursor's box across to the column, down to the product's row, back.
    const QPointF points[] = {
        {left, drawn.top}, {drawn.x, drawn.top}, {drawn.x, drawn.bottom}, {left + 6, drawn.bottom}};
    painter.drawPolyline(points, 4);
    QPainterPath head;
    head.moveTo(left, drawn.bottom);
    head.lineTo(left + 8, drawn.bottom - 4);
    head.lineTo(left + 8, drawn.bottom + 4);
    head.closeSubpath();
    painter.fillPath(head, pen.color());
    painter.setPen(chosen ? QPen(palette().color(QPalette::Highlight)) : text);
    painter.drawText(drawn.label, Qt::AlignLeft | Qt::AlignVCenter, LabelText(step));
  }
}

void TSchemeView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Render(painter);
}

void TSchemeView::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  for (const Drawn& drawn : drawn_) {
    // The arrow's vertical part is widened to 8 pixels so that it can be hit; its horizontal parts
    // do not react.
    const QRectF line(drawn.x - 4, std::min(drawn.top, drawn.bottom), 8,
                      std::fabs(drawn.bottom - drawn.top));
    if (drawn.label.contains(at) || line.contains(at)) {
      SetChosen(drawn.step);
      // Copied before the signal, because `drawn` refers into drawn_, which a slot that calls
      // SetScheme would clear.
      const std::size_t step = drawn.step;
      RunHandler([&] { Q_EMIT StepClicked(step); });
      return;
    }
  }
  QWidget::mousePressEvent(event);
}

TSchemeWindow::TSchemeWindow(spectrum::Scheme scheme, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), scheme_(std::move(scheme)) {
  setObjectName(QStringLiteral("SchemeWindow"));
  setWindowTitle(QStringLiteral("Scheme \u2014 ") + title);
  View = new TSchemeView(this);
  View->setObjectName(QStringLiteral("SchemeView"));
  View->setAccessibleName(QStringLiteral("Fragmentation scheme"));
  // Points at the member, not at the parameter, which has been moved from.
  View->SetScheme(&scheme_);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(View);
  // The scroll area leaves the view's size alone, so the view is given its full size below and
  // scrolls where the window is smaller.
  scroll->setWidgetResizable(false);
  View->resize(View->sizeHint());
  Steps = new QListWidget(this);
  Steps->setObjectName(QStringLiteral("SchemeSteps"));
  Steps->setAccessibleName(QStringLiteral("Steps"));
  // Every step gets a row, including those the drawing leaves out.
  for (std::size_t s = 0; s < scheme_.steps.size(); ++s) {
    const spectrum::SchemeStep& step = scheme_.steps[s];
    auto* item = new QListWidgetItem(Text(spectrum::StepText(scheme_, step)), Steps);
    QString tip;
    for (const spectrum::ScorePart& part : step.parts) {
      tip += QStringLiteral("%1 %2: %3\n")
                 .arg(Text(part.name))
                 .arg(part.value, 0, 'f', 3)
                 .arg(Text(part.note));
    }
    tip += QStringLiteral("score %1").arg(step.score, 0, 'f', 3);
    if (!step.partners.empty()) {
      tip += QStringLiteral("\n13C partners at");
      for (const double mz : step.partners) {
        tip += QStringLiteral(" %1").arg(mz, 0, 'f', 3);
      }
    }
    item->setToolTip(tip);
    // Row n is step n. ChooseGroupAt uses a step's index directly as a row, so sorting or skipping
    // rows would break it.
    listed_.push_back(s);
  }
  SaveBtn = new QPushButton(QStringLiteral("&Save..."), this);
  SaveBtn->setObjectName(QStringLiteral("SchemeSaveBtn"));
  auto* side = new QVBoxLayout;
  side->addWidget(Steps, 1);
  side->addWidget(SaveBtn);
  auto* all = new QHBoxLayout(this);
  all->addWidget(scroll, 3);
  all->addLayout(side, 2);
  // The height is kept from 360 to 760: five ions ask for 284 + 40 = 324 and get 360, fourteen ask
  // for 752 + 40 = 792 and get 760.
  resize(std::min(1100, View->sizeHint().width() + 420),
         std::min(760, std::max(360, View->sizeHint().height() + 40)));
  connect(View, &TSchemeView::StepClicked, this,
          Guarded([this](std::size_t step) { ChooseStep(step); }));
  connect(Steps, &QListWidget::currentRowChanged, this, Guarded([this](int row) {
            // The list reports row -1 when it has no current row.
            if (row >= 0 && static_cast<std::size_t>(row) < listed_.size()) {
              ChooseStep(listed_[static_cast<std::size_t>(row)]);
            }
          }));
  connect(SaveBtn, &QPushButton::clicked, this, Guarded([this](bool) { SaveBtnClick(); }));
  auto* copyKey = new QShortcut(QKeySequence::Copy, this);
  connect(copyKey, &QShortcut::activated, this, Guarded([this] { Copy(); }));
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  connect(saveKey, &QShortcut::activated, this, Guarded([this] { SaveBtnClick(); }));
  auto* printKey = new QShortcut(QKeySequence::Print, this);
  connect(printKey, &QShortcut::activated, this, Guarded([this] { Print(); }));
  auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(closeKey, &QShortcut::activated, this, Guarded([this] { close(); }));
}

// Both sides are changed only where they differ, which ends the recursion: setCurrentRow comes
// back here through currentRowChanged, finds view and row already in place, and emits StepChosen
// before the outer call does. An index past the end is ignored.
void TSchemeWindow::ChooseStep(std::size_t step) {
  if (step >= scheme_.steps.size()) {
    return;
  }
  if (View->Chosen() != step) {
    View->SetChosen(step);
  }
  const auto row = std::find(listed_.begin(), listed_.end(), step) - listed_.begin();
  if (Steps->currentRow() != row) {
    Steps->setCurrentRow(static_cast<int>(row));
  }
  const spectrum::SchemeStep& chosen = scheme_.steps[step];
  Q_EMIT StepChosen(chosen.pair.m1, chosen.pair.m2, chosen.observed);
}

void TSchemeWindow::ChooseGroupAt(double mstar) {
  std::optional<std::size_t> best;
  for (std::size_t s = 0; s < scheme_.steps.size(); ++s) {
    const spectrum::SchemeStep& step = scheme_.steps[s];
    // Reach is half the peak's width, but at least 0.01 so that a peak without width can still be
    // found. An observed 81.07 with width 0.6 takes 81.30 but not 81.40. The first step within
    // reach stands unless a later one is the scheme's chosen step and it is not.
    if (std::fabs(step.observed - mstar) <= std::max(step.width / 2, 0.01) &&
        (!best || (step.chosen && !scheme_.steps[*best].chosen))) {
      best = s;
    }
  }
  if (best && View->Chosen() != best) {
    View->SetChosen(best);
    // A changed row runs ChooseStep through the list's signal, so StepChosen is emitted from
    // there.
    Steps->setCurrentRow(static_cast<int>(*best));
  }
}

QString TSchemeWindow::StepsText() const {
  QString text = QStringLiteral(
      "M1\tM2\tz1 \u2192 z2\tLoss\tMay be\tm* calcd.\tm* obsd.\tScore\t"
      "Chosen\n");
  for (const spectrum::SchemeStep& step : scheme_.steps) {
    if (!spectrum::StepDrawn(scheme_, step)) {
      continue;
    }
    // Qt reads "%10" as marker ten, not as marker one followed by a zero. The masses use the
    // default number format, so 136.0 is written as 136.
    text += QStringLiteral("%1\t%2\t%3+ \u2192 %4+\t%5\t%6\t%7\t%8\t%9\t%10\n")
                .arg(step.pair.m1)
                .arg(step.pair.m2)
                .arg(step.pair.kind.charges.z1)
                .arg(step.pair.kind.charges.z2)
                .arg(step.loss)
                .arg(Text(step.lossHint))
                .arg(step.pair.mstar, 0, 'f', 3)
                .arg(step.observed, 0, 'f', 3)
                .arg(step.score, 0, 'f', 3)
                .arg(step.chosen ? QStringLiteral("yes") : QStringLiteral("no"));
  }
  return text;
}

QImage TSchemeWindow::Image() const {
  // The new image's pixels are uninitialised; Render's fill covers them, as the hint is the same
  // size it fills.
  QImage image(View->sizeHint(), QImage::Format_RGB32);
  QPainter painter(&image);
  // Lay measured the texts in the view's font, which a painter on an image does not take up by
  // itself; another font could overflow the boxes.
  painter.setFont(View->font());
  View->Render(painter);
  return image;
}

void TSchemeWindow::Copy() const {
  auto* data = new QMimeData;
  data->setImageData(Image());
  data->setText(StepsText());
  // The clipboard takes ownership of the data.
  QApplication::clipboard()->setMimeData(data);
}

void TSchemeWindow::Save(const QString& path) const {
  const QString suffix = QFileInfo(path).suffix().toLower();
  const QSize size = View->sizeHint();
  if (suffix == QStringLiteral("dot")) {
    const QByteArray text = QByteArray::fromStdString(spectrum::SchemeDot(scheme_));
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed open or write leaves an existing
    // file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
      throw Error("Cannot create file " + path.toStdString());
    }
    return;
  }
  if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg") &&
      suffix != QStringLiteral("pdf")) {
    throw Error("Cannot save the scheme as " + path.toStdString() +
                ": the name must end in .png, .svg, .pdf or .dot");
  }
  SavePicture(
      path, size, windowTitle(),
      [this](QPainter& painter) {
        painter.setFont(View->font());
        View->Render(painter);
      },
      [this] { return Image(); });
}

void TSchemeWindow::SaveBtnClick() {
  const auto path =
      AskSaveName(this, QStringLiteral("Save Scheme"),
                  {QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG drawing (*.svg)"),
                   QStringLiteral("PDF document (*.pdf)"), QStringLiteral("Graphviz DOT (*.dot)")},
                  QString());
  if (!path) {
    return;
  }
  const QString suffix = QFileInfo(*path).suffix().toLower();
  // These endings must match those Save accepts. One known to Save but missing here would be
  // written before the question about replacing is asked.
  if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg") &&
      suffix != QStringLiteral("pdf") && suffix != QStringLiteral("dot")) {
    Save(*path);  // refused, with the message, before anything is asked
  }
  if (MayReplace(this, QStringLiteral("Save Scheme"), *path)) {
    Save(*path);
  }
}

// Paints with the view's font and size, as Image does, so the page has the same layout as the
// screen.
void TSchemeWindow::Print() {
  PrintPicture(this, View->sizeHint(), windowTitle(), [this](QPainter& painter) {
    painter.setFont(View->font());
    View->Render(painter);
  });
}

}  // namespace quorvel
