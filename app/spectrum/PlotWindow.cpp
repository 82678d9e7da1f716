#include "PlotWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QShortcut>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "CandidateSearch.h"
#include "ErrorDisplay.h"
#include "Errors.h"
#include "LossFormulas.h"

namespace quorvel {

TPlotWindow::TPlotWindow(std::unique_ptr<TOpenedFile> file, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)) {
  setObjectName(QStringLiteral("PlotWindow"));
  resize(720, 560);
  Plot = new TPeakPlot(this);
  Plot->setObjectName(QStringLiteral("Plot"));
  Plot->setAccessibleName(QStringLiteral("Spectrum plot"));
  Filter = new QLineEdit(this);
  Filter->setObjectName(QStringLiteral("Filter"));
  Filter->setPlaceholderText(QStringLiteral("Filter titles"));
  Filter->setAccessibleName(QStringLiteral("Filter titles"));
  Chooser = new QListView(this);
  Chooser->setObjectName(QStringLiteral("Chooser"));
  Chooser->setAccessibleName(QStringLiteral("Spectra"));
  Chooser->setUniformItemSizes(true);
  Chooser->setEditTriggers(QAbstractItemView::NoEditTriggers);
  titles_ = new TTitleList(*file_, this);
  Chooser->setModel(titles_);
  UseMionBtn = new QPushButton(QStringLiteral("&Use M+"), this);
  UseMionBtn->setObjectName(QStringLiteral("UseMionBtn"));
  UseMionBtn->setEnabled(false);
  SaveBtn = new QPushButton(QStringLiteral("&Save Plot..."), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  Status = new QLabel(QStringLiteral("Reading..."), this);
  Status->setObjectName(QStringLiteral("Status"));
  Magnify = new QSpinBox(this);
  Magnify->setObjectName(QStringLiteral("Magnify"));
  Magnify->setRange(2, 1000);
  Magnify->setValue(Plot->Magnification());
  Magnify->setPrefix(QStringLiteral("\u00d7"));
  Magnify->setAccessibleName(QStringLiteral("Magnification"));
  Magnify->setToolTip(
      QStringLiteral("How many times higher the magnified range is drawn "
                     "(X on the plot, or Shift and a drag)"));
  ExplainsTitle = new QLabel(this);
  ExplainsTitle->setObjectName(QStringLiteral("ExplainsTitle"));
  Explains = new QTableWidget(0, 9, this);
  Explains->setObjectName(QStringLiteral("Explains"));
  Explains->setAccessibleName(QStringLiteral("What explains this peak"));
  Explains->setHorizontalHeaderLabels(
      {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("z1 \u2192 z2"),
       QStringLiteral("Loss"), QStringLiteral("May be"), QStringLiteral("m*"),
       QStringLiteral("M1 %"), QStringLiteral("M2 %"), QStringLiteral("T0.5 meV")});
  Explains->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Explains->setSelectionBehavior(QAbstractItemView::SelectRows);
  Explains->verticalHeader()->hide();
  Explains->horizontalHeader()->setStretchLastSection(true);
  Explains->setMinimumHeight(90);
  ExplainsTitle->setBuddy(Explains);
  Voltage = new QLineEdit(this);
  Voltage->setObjectName(QStringLiteral("Voltage"));
  Voltage->setPlaceholderText(QStringLiteral("volts"));
  Voltage->setAccessibleName(QStringLiteral("Accelerating voltage"));
  Voltage->setToolTip(
      QStringLiteral("The instrument's accelerating voltage in volts, for the "
                     "energy a fragmentation releases (T0.5)"));
  Voltage->setValidator(new QDoubleValidator(1, 1e7, 3, Voltage));
  Voltage->setMaximumWidth(90);
  auto* voltageLabel = new QLabel(QStringLiteral("&Voltage:"), this);
  voltageLabel->setBuddy(Voltage);
  UseMionBtn->setAccessibleDescription(QStringLiteral("Puts the spectrum's M+ into Molecular Ion"));
  SaveBtn->setAccessibleDescription(QStringLiteral("Saves the plot as PNG, SVG or PDF"));
  Plot->setAccessibleDescription(
      QStringLiteral("Left and Right step through the peaks, + and - zoom, Home shows all, "
                     "Backspace goes back, Enter on a broad peak makes it the m*, Space fixes "
                     "the ruler at a peak, M makes the ruler's m* the m*, X magnifies"));

  // The chooser and its filter stand in a column of their own, shown for a file of
  // several spectra.
  side_ = new QWidget(this);
  auto* side = new QVBoxLayout(side_);
  side->setContentsMargins(0, 0, 0, 0);
  side->addWidget(Filter);
  side->addWidget(Chooser, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(UseMionBtn);
  buttons->addWidget(SaveBtn);
  buttons->addStretch(1);
  buttons->addWidget(Status);
  auto* explainsHead = new QHBoxLayout;
  explainsHead->addWidget(ExplainsTitle, 1);
  explainsHead->addWidget(voltageLabel);
  explainsHead->addWidget(Voltage);
  buttons->insertWidget(2, Magnify);
  auto* main = new QVBoxLayout;
  main->addWidget(Plot, 3);
  main->addLayout(explainsHead);
  main->addWidget(Explains, 1);
  main->addLayout(buttons);
  auto* all = new QHBoxLayout(this);
  all->addLayout(main, 3);
  all->addWidget(side_, 1);
  side_->hide();
  setWindowTitle(QFileInfo(file_->Path()).fileName());

  connect(file_.get(), &TOpenedFile::Arrived, this,
          Guarded([this](std::size_t first, std::size_t count) { Arrived(first, count); }));
  connect(file_.get(), &TOpenedFile::Done, this, Guarded([this] { Done(); }));
  connect(Filter, &QLineEdit::textChanged, this, Guarded([this](const QString& text) {
            titles_->SetFilter(text);
            // The spectrum shown stays chosen where the filter keeps it.
            const int row = titles_->RowOf(current_);
            if (row >= 0) {
              Chooser->selectionModel()->setCurrentIndex(titles_->index(row, 0),
                                                         QItemSelectionModel::ClearAndSelect);
            }
          }));
  connect(Chooser->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex& index, const QModelIndex&) {
            if (index.isValid()) {
              Choose(titles_->SpectrumAt(index.row()));
            }
          }));
  connect(UseMionBtn, &QPushButton::clicked, this, Guarded([this](bool) {
            if (const auto* s = Current(); s != nullptr && s->mion) {
              Q_EMIT MionChosen(static_cast<double>(*s->mion));
            }
          }));
  connect(SaveBtn, &QPushButton::clicked, this, Guarded([this](bool) { SaveBtnClick(); }));
  connect(Plot, &TPeakPlot::CandidateChosen, this,
          Guarded([this](double apex) { Q_EMIT MstarChosen(apex); }));
  connect(Magnify, &QSpinBox::valueChanged, this,
          Guarded([this](int factor) { Plot->SetMagnification(factor); }));
  connect(Voltage, &QLineEdit::textChanged, this, Guarded([this](const QString&) { Explain(); }));
  connect(Explains, &QTableWidget::itemSelectionChanged, this, Guarded([this] {
            const int row = Explains->currentRow();
            if (row >= 0 && static_cast<std::size_t>(row) < pairs_.size()) {
              const spectrum::PeakPair& pair = pairs_[static_cast<std::size_t>(row)];
              Plot->SetHighlight(std::make_pair(pair.m1, pair.m2));
            }
          }));
  auto* copyKey = new QShortcut(QKeySequence::Copy, this);
  connect(copyKey, &QShortcut::activated, this, Guarded([this] { Copy(); }));
  auto* printKey = new QShortcut(QKeySequence::Print, this);
  connect(printKey, &QShortcut::activated, this, Guarded([this] { PrintPlot(); }));
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  connect(saveKey, &QShortcut::activated, this, Guarded([this] { SaveBtnClick(); }));
  // Keys for what the mouse does: the filter, the list, the plot.
  auto* findKey = new QShortcut(QKeySequence::Find, this);
  connect(findKey, &QShortcut::activated, this, Guarded([this] { Filter->setFocus(); }));
  auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(closeKey, &QShortcut::activated, this, Guarded([this] { close(); }));
  setTabOrder(Plot, Voltage);
  setTabOrder(Voltage, Explains);
  setTabOrder(Explains, UseMionBtn);
  setTabOrder(UseMionBtn, SaveBtn);
  setTabOrder(SaveBtn, Magnify);
  setTabOrder(Magnify, Filter);
  setTabOrder(Filter, Chooser);
  Explain();
}

void TPlotWindow::PlaceBeside(const QRect& other) {
  beside_ = other;
  const QScreen* screen = QGuiApplication::screenAt(other.center());
  if (screen == nullptr) {
    screen = this->screen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect room = screen->availableGeometry();
  const QRect frame = frameGeometry();
  const QRect inner = geometry();
  // The window manager's frame around the window, where it has one yet.
  const int frameWidth = frame.width() - inner.width();
  const int frameHeight = frame.height() - inner.height();
  constexpr int kGap = 8;
  const int rightRoom = room.right() - other.right() - kGap;
  const int leftRoom = other.left() - kGap - room.left();
  int width = frame.width();
  int left = 0;
  if (rightRoom >= width) {
    left = other.right() + 1 + kGap;
  } else if (leftRoom >= width) {
    left = other.left() - kGap - width;
  } else {
    const bool right = rightRoom >= leftRoom;
    const int least = minimumSizeHint().width() + frameWidth;
    width = std::min(room.width(), std::max(std::max(rightRoom, leftRoom), least));
    left = right ? std::min(other.right() + 1 + kGap, room.right() + 1 - width)
                 : std::max(room.left(), other.left() - kGap - width);
  }
  const int height = std::min(frame.height(), room.height());
  const int top = std::clamp(other.top(), room.top(), room.bottom() + 1 - height);
  resize(width - frameWidth, height - frameHeight);
  move(left, top);
}

const spectrum::Spectrum* TPlotWindow::Current() const {
  return shown_.get();
}

void TPlotWindow::Choose(std::size_t index) {
  if (index >= file_->Count() || (shown_ && index == current_)) {
    return;
  }
  auto chosen = std::make_unique<spectrum::Spectrum>(file_->Load(index));
  current_ = index;
  const spectrum::Spectrum& s = *chosen;
  masses_ = std::make_unique<spectrum::WholeMasses>(s);
  molecule_ = s.formula ? spectrum::CompositionOf(*s.formula) : std::nullopt;
  Plot->SetSpectrum(&s);
  shown_ = std::move(chosen);
  Explain();
  const QString name = QFileInfo(file_->Path()).fileName();
  const QString title = QString::fromStdString(s.title);
  setWindowTitle(title.isEmpty() ? name : title + QStringLiteral(" \u2014 ") + name);
  UseMionBtn->setEnabled(s.mion.has_value());
  UseMionBtn->setToolTip(s.mion ? QStringLiteral("M+ %1 from the file").arg(*s.mion)
                                : QStringLiteral("The file gives no M+"));
  Q_EMIT SpectrumChanged();
}

void TPlotWindow::Arrived(std::size_t first, std::size_t count) {
  titles_->Grow(first + count);
  if (file_->Count() > 1 && side_->isHidden()) {
    side_->show();
    resize(std::max(width(), 940), height());
    if (beside_.isValid()) {
      PlaceBeside(beside_);
    }
  }
  if (!shown_) {
    Choose(0);
    Chooser->setCurrentIndex(titles_->index(0, 0));
  }
  Status->setText(QStringLiteral("%1 spectra...").arg(file_->Count()));
}

void TPlotWindow::Done() {
  const std::size_t count = file_->Count();
  QString status =
      count == 1 ? QStringLiteral("1 spectrum") : QStringLiteral("%1 spectra").arg(count);
  if (file_->Refused() != 0) {
    status += QStringLiteral(", %1 skipped").arg(file_->Refused());
  }
  Status->setText(status);
}

namespace {

// The image formats the plot is saved in, by the ending of the file's name.
enum class PlotFormat { kPng, kSvg, kPdf };

std::optional<PlotFormat> PlotFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QStringLiteral("png")) {
    return PlotFormat::kPng;
  }
  if (suffix == QStringLiteral("svg")) {
    return PlotFormat::kSvg;
  }
  if (suffix == QStringLiteral("pdf")) {
    return PlotFormat::kPdf;
  }
  return std::nullopt;
}

// The texts of a pair's row in the table, in the columns' order.
QStringList PairFields(const spectrum::PeakPair& pair, const QString& hint, bool volts,
                       bool width) {
  const auto z = [](int charge) {
    return charge == 1 ? QStringLiteral("1+") : QStringLiteral("%1+").arg(charge);
  };
  QString release;
  if (pair.release) {
    release = QString::number(*pair.release * 1000, 'f', 1);
  } else if (volts && width && pair.kind.dissociates) {
    release = QStringLiteral("not measurable");
  }
  return {QString::number(pair.m1, 'f', 0),
          QString::number(pair.m2, 'f', 0),
          z(pair.kind.charges.z1) + QStringLiteral(" \u2192 ") + z(pair.kind.charges.z2),
          QString::number(pair.m1 - pair.m2, 'f', 0),
          hint,
          QString::number(pair.mstar, 'f', 3),
          QString::number(pair.m1Percent, 'f', 1),
          QString::number(pair.m2Percent, 'f', 1),
          release};
}

}  // namespace

std::optional<QString> TPlotWindow::PlotFileName(const QString& chosen, const QString& filter) {
  if (QFileInfo(chosen).suffix().isEmpty()) {
    for (const QString& suffix :
         {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}) {
      if (filter.contains(QStringLiteral("*.") + suffix)) {
        return chosen + QStringLiteral(".") + suffix;
      }
    }
    return chosen + QStringLiteral(".png");
  }
  if (!PlotFormatOf(chosen)) {
    return std::nullopt;
  }
  return chosen;
}

QImage TPlotWindow::PlotImage() const {
  const qreal ratio = Plot->devicePixelRatioF();
  const QSize size = Plot->size();
  QImage image(size * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  painter.setFont(Plot->font());
  Plot->Render(painter, size);
  return image;
}

void TPlotWindow::SavePlot(const QString& path) const {
  const QSize size = Plot->size();
  const auto format = PlotFormatOf(path);
  if (!format) {
    throw Error("Cannot save the plot as " + path.toStdString() +
                ": the name must end in .png, .svg or .pdf");
  }
  if (*format == PlotFormat::kSvg) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg)) {
      throw Error("Cannot create file " + path.toStdString());
    }
    painter.setFont(Plot->font());
    Plot->Render(painter, size);
    painter.end();
    return;
  }
  if (*format == PlotFormat::kPdf) {
    QPdfWriter pdf(path);
    pdf.setTitle(windowTitle());
    pdf.setCreator(QStringLiteral("Quorvel"));
    pdf.setPageLayout(
        QPageLayout(QPageSize(QSizeF(size), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    pdf.setResolution(72);
    QPainter painter;
    if (!painter.begin(&pdf)) {
      throw Error("Cannot create file " + path.toStdString());
    }
    painter.setFont(Plot->font());
    Plot->Render(painter, size);
    if (!painter.end()) {
      throw Error("Cannot create file " + path.toStdString());
    }
    return;
  }
  if (!PlotImage().save(path, "PNG")) {
    throw Error("Cannot create file " + path.toStdString());
  }
}

void TPlotWindow::SaveBtnClick() {
  QFileDialog dialog(this, QStringLiteral("Save Plot"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters = {QStringLiteral("PNG image (*.png)"),
                               QStringLiteral("SVG drawing (*.svg)"),
                               QStringLiteral("PDF document (*.pdf)")};
  dialog.setNameFilters(filters);
  // The dialog adds the chosen filter's ending to a name without one, and asks before it
  // replaces a file under the name it then has.
  dialog.setDefaultSuffix(QStringLiteral("png"));
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
    dialog.setDefaultSuffix(
        filter.section(QStringLiteral("*."), 1).section(QLatin1Char(')'), 0, 0));
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = dialog.selectedFiles().front();
  const auto path = PlotFileName(chosen, dialog.selectedNameFilter());
  if (!path) {
    throw Error("Cannot save the plot as " + chosen.toStdString() +
                ": the name must end in .png, .svg or .pdf");
  }
  SavePlot(*path);
}

void TPlotWindow::PrintPlot() {
  QPrinter printer;
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    throw Error("Cannot print the plot");
  }
  // The plot as on screen, scaled to the page's width.
  const QSize size = Plot->size();
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const double scale = std::min(page.width() / size.width(), page.height() / size.height());
  painter.scale(scale, scale);
  painter.setFont(Plot->font());
  Plot->Render(painter, size);
  painter.end();
}

void TPlotWindow::Copy() const {
  if (Explains->hasFocus() && Explains->rowCount() > 0) {
    QApplication::clipboard()->setText(PairsText(!Explains->selectedItems().isEmpty()));
    return;
  }
  auto* data = new QMimeData;
  data->setImageData(PlotImage());
  data->setText(Plot->VisiblePeaksText());
  QApplication::clipboard()->setMimeData(data);
}

void TPlotWindow::SetMstar(std::optional<double> mstar) {
  Plot->SetMarker(mstar);
  mstar_ = mstar;
  Explain();
}

void TPlotWindow::Explain() {
  pairs_.clear();
  Explains->setRowCount(0);
  const spectrum::Spectrum* s = Current();
  if (s == nullptr || !mstar_ || !(*mstar_ > 0)) {
    ExplainsTitle->setText(QStringLiteral("What explains m*: type it, or click a broad peak"));
    return;
  }
  // The broad peak at m*, whose half width is the reach; else the search's tolerance.
  spectrum::Peak reach{*mstar_, 0, 2 * MatchTolerance};
  bool width = false;
  for (const spectrum::Peak& peak : Plot->Candidates()) {
    if (std::fabs(peak.apex - *mstar_) <= peak.width / 2) {
      reach = peak;
      width = true;
    }
  }
  bool ok = false;
  const double volts = QLocale().toDouble(Voltage->text(), &ok);
  const bool haveVolts = ok && volts > 0;
  pairs_ = spectrum::PairsExplaining(*s, reach, true,
                                     haveVolts && width ? std::optional(volts) : std::nullopt);
  ExplainsTitle->setText(
      pairs_.empty()
          ? QStringLiteral("Nothing in the spectrum explains m* %1").arg(*mstar_, 0, 'f', 2)
          : QStringLiteral("What explains m* %1 (within %2)")
                .arg(*mstar_, 0, 'f', 2)
                .arg(reach.width / 2, 0, 'f', 3));
  Explains->setRowCount(static_cast<int>(pairs_.size()));
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    const spectrum::PeakPair& pair = pairs_[i];
    const auto m1 = static_cast<std::int64_t>(pair.m1);
    const auto m2 = static_cast<std::int64_t>(pair.m2);
    const spectrum::Composition* molecule = molecule_ ? &*molecule_ : nullptr;
    // The loss's exact formulas where both peaks carry a measured m/z, else its nominal
    // hint; a pair that only changes its charge loses nothing.
    std::optional<std::string> exact;
    if (masses_ && pair.kind.charges.z1 == pair.kind.charges.z2) {
      exact = spectrum::MeasuredLossField(*masses_, m1, m2, {5, false}, molecule);
    }
    QString hint;
    if (exact) {
      hint = QString::fromStdString(*exact);
    } else if (pair.kind.dissociates) {
      hint = QString::fromStdString(spectrum::HeldLossField(m1 - m2, molecule));
    }
    const QStringList fields = PairFields(pair, hint, haveVolts, width);
    for (int column = 0; column < fields.size(); ++column) {
      auto* item = new QTableWidgetItem(fields[column]);
      if (column != 2 && column != 4) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      Explains->setItem(static_cast<int>(i), column, item);
    }
  }
  Explains->resizeColumnsToContents();
}

QString TPlotWindow::PairsText(bool selectedOnly) const {
  QStringList lines;
  QStringList head;
  for (int column = 0; column < Explains->columnCount(); ++column) {
    head << Explains->horizontalHeaderItem(column)->text();
  }
  lines << head.join(QLatin1Char('\t'));
  for (int row = 0; row < Explains->rowCount(); ++row) {
    if (selectedOnly && !Explains->item(row, 0)->isSelected()) {
      continue;
    }
    QStringList fields;
    for (int column = 0; column < Explains->columnCount(); ++column) {
      fields << Explains->item(row, column)->text();
    }
    lines << fields.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace quorvel
