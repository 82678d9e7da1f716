#include "PlotWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QShortcut>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>

#include "ErrorDisplay.h"
#include "Errors.h"

namespace quorvel {

TPlotWindow::TPlotWindow(std::unique_ptr<TOpenedFile> file, QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)) {
  setObjectName(QStringLiteral("PlotWindow"));
  resize(640, 420);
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
  titles_ = new TTitleList(file_->Spectra(), this);
  filtered_ = new QSortFilterProxyModel(this);
  filtered_->setSourceModel(titles_);
  filtered_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  Chooser->setModel(filtered_);
  UseMionBtn = new QPushButton(QStringLiteral("&Use M+"), this);
  UseMionBtn->setObjectName(QStringLiteral("UseMionBtn"));
  UseMionBtn->setEnabled(false);
  SaveBtn = new QPushButton(QStringLiteral("&Save Plot..."), this);
  SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
  Status = new QLabel(QStringLiteral("Reading..."), this);
  Status->setObjectName(QStringLiteral("Status"));
  UseMionBtn->setAccessibleDescription(QStringLiteral("Puts the spectrum's M+ into Molecular Ion"));
  SaveBtn->setAccessibleDescription(QStringLiteral("Saves the plot as PNG or SVG"));
  Plot->setAccessibleDescription(
      QStringLiteral("Left and Right step through the peaks, + and - zoom, Home shows all, "
                     "Enter on a broad peak makes it the m*"));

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
  auto* main = new QVBoxLayout;
  main->addWidget(Plot, 1);
  main->addLayout(buttons);
  auto* all = new QHBoxLayout(this);
  all->addLayout(main, 3);
  all->addWidget(side_, 1);
  side_->hide();
  setWindowTitle(QFileInfo(file_->Path()).fileName());

  connect(file_.get(), &TOpenedFile::Arrived, this,
          Guarded([this](std::size_t first, std::size_t count) { Arrived(first, count); }));
  connect(file_.get(), &TOpenedFile::Done, this, Guarded([this] { Done(); }));
  connect(Filter, &QLineEdit::textChanged, this,
          Guarded([this](const QString& text) { filtered_->setFilterFixedString(text); }));
  connect(Chooser->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex& index, const QModelIndex&) {
            if (index.isValid()) {
              Choose(static_cast<std::size_t>(filtered_->mapToSource(index).row()));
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
  // Keys for what the mouse does: the filter, the list, the plot.
  auto* findKey = new QShortcut(QKeySequence::Find, this);
  connect(findKey, &QShortcut::activated, this, Guarded([this] { Filter->setFocus(); }));
  auto* closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(closeKey, &QShortcut::activated, this, Guarded([this] { close(); }));
  setTabOrder(Plot, UseMionBtn);
  setTabOrder(UseMionBtn, SaveBtn);
  setTabOrder(SaveBtn, Filter);
  setTabOrder(Filter, Chooser);
}

const spectrum::Spectrum* TPlotWindow::Current() const {
  const auto& spectra = file_->Spectra();
  return shown_ && current_ < spectra.size() ? &spectra[current_] : nullptr;
}

void TPlotWindow::Choose(std::size_t index) {
  const auto& spectra = file_->Spectra();
  if (index >= spectra.size()) {
    return;
  }
  current_ = index;
  shown_ = true;
  const spectrum::Spectrum& s = spectra[index];
  masses_ = std::make_unique<spectrum::WholeMasses>(s);
  Plot->SetSpectrum(&s);
  const QString name = QFileInfo(file_->Path()).fileName();
  const QString title = QString::fromStdString(s.title);
  setWindowTitle(title.isEmpty() ? name : title + QStringLiteral(" \u2014 ") + name);
  UseMionBtn->setEnabled(s.mion.has_value());
  UseMionBtn->setToolTip(s.mion ? QStringLiteral("M+ %1 from the file").arg(*s.mion)
                                : QStringLiteral("The file gives no M+"));
  Q_EMIT SpectrumChanged();
}

void TPlotWindow::Arrived(std::size_t first, std::size_t count) {
  const auto& spectra = file_->Spectra();
  titles_->Grow(first + count);
  if (spectra.size() > 1 && side_->isHidden()) {
    side_->show();
    resize(std::max(width(), 860), height());
  }
  if (!shown_) {
    Choose(0);
    Chooser->setCurrentIndex(filtered_->index(0, 0));
  }
  Status->setText(QStringLiteral("%1 spectra...").arg(spectra.size()));
}

void TPlotWindow::Done() {
  const std::size_t count = file_->Spectra().size();
  QString status =
      count == 1 ? QStringLiteral("1 spectrum") : QStringLiteral("%1 spectra").arg(count);
  if (file_->Refused() != 0) {
    status += QStringLiteral(", %1 skipped").arg(file_->Refused());
  }
  Status->setText(status);
}

void TPlotWindow::SavePlot(const QString& path) const {
  const QSize size = Plot->size();
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(windowTitle());
    QPainter painter;
    if (!painter.begin(&svg)) {
      throw Error("Cannot create file " + path.toStdString());
    }
    Plot->Render(painter, size);
    painter.end();
    return;
  }
  QImage image(size, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    painter.setFont(Plot->font());
    Plot->Render(painter, size);
  }
  if (!image.save(path, "PNG")) {
    throw Error("Cannot create file " + path.toStdString());
  }
}

void TPlotWindow::SaveBtnClick() {
  QFileDialog dialog(this, QStringLiteral("Save Plot"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(
      {QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG drawing (*.svg)")});
  dialog.setDefaultSuffix(QStringLiteral("png"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  QString path = dialog.selectedFiles().front();
  if (dialog.selectedNameFilter().contains(QStringLiteral("svg")) &&
      !path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    path += QStringLiteral(".svg");
  }
  SavePlot(path);
}

}  // namespace quorvel
