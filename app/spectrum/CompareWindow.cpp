#include "CompareWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "ErrorDisplay.h"
#include "Errors.h"
#include "Pictures.h"
#include "PlotWindow.h"

namespace quorvel {
namespace {

using Score = spectrum::PeakIndex::Score;

// The scores the search ranks by, as the chooser lists them.
struct ScoreChoice {
  Score score;
  const char* text;
};
constexpr ScoreChoice kScoreChoices[] = {
    {Score::kMatchFactor, "Match factor"},
    {Score::kReverseMatchFactor, "Reverse match factor"},
    {Score::kCosine, "Cosine"},
    {Score::kWeightedCosine, "Weighted cosine"},
};

// What the scores say before a record is chosen.
const QString kChooseText =
    QStringLiteral("Choose a record to compare with, or search the library");

QString Fixed(double value, int decimals) {
  return QString::number(value, 'f', decimals);
}

QString TitleOf(const spectrum::Spectrum& s) {
  return s.title.empty() ? QStringLiteral("(untitled)") : QString::fromStdString(s.title);
}

QTableWidgetItem* Cell(const QString& text, bool number) {
  auto* item = new QTableWidgetItem(text);
  if (number) {
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  return item;
}

}  // namespace

TCompareWindow::TCompareWindow(spectrum::Spectrum shown, const TOpenedFile& library,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), shown_(std::move(shown)), library_(&library) {
  setObjectName(QStringLiteral("CompareWindow"));
  resize(980, 640);
  setWindowTitle(QStringLiteral("Compare: %1").arg(TitleOf(shown_)));
  Plot = new TPeakPlot(this);
  Plot->setObjectName(QStringLiteral("MirrorPlot"));
  Plot->setAccessibleName(QStringLiteral("Head to tail plot"));
  Plot->setAccessibleDescription(
      QStringLiteral("The spectrum on top, the reference mirrored below; + and - zoom, Home "
                     "shows all, Left and Right step through the spectrum's peaks"));
  LibraryName = new QLabel(this);
  LibraryName->setObjectName(QStringLiteral("LibraryName"));
  LibraryName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Filter = new QLineEdit(this);
  Filter->setObjectName(QStringLiteral("CompareFilter"));
  Filter->setPlaceholderText(QStringLiteral("Filter titles"));
  Filter->setAccessibleName(QStringLiteral("Filter titles"));
  Records = new QListView(this);
  Records->setObjectName(QStringLiteral("Records"));
  Records->setAccessibleName(QStringLiteral("Records to compare with"));
  Records->setUniformItemSizes(true);
  Records->setEditTriggers(QAbstractItemView::NoEditTriggers);
  OtherFileBtn = new QPushButton(QStringLiteral("Other &File..."), this);
  OtherFileBtn->setObjectName(QStringLiteral("OtherFileBtn"));
  OtherFileBtn->setAccessibleDescription(
      QStringLiteral("Opens another spectrum file or library to compare with and search"));
  ScoreBox = new QComboBox(this);
  ScoreBox->setObjectName(QStringLiteral("ScoreBox"));
  ScoreBox->setAccessibleName(QStringLiteral("Rank by"));
  for (const ScoreChoice& choice : kScoreChoices) {
    ScoreBox->addItem(QString::fromLatin1(choice.text));
  }
  SearchBtn = new QPushButton(QStringLiteral("Sea&rch"), this);
  SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
  SearchBtn->setAccessibleDescription(
      QStringLiteral("Lists the library's records most like the spectrum"));
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setAccessibleName(QStringLiteral("Search progress"));
  Progress->hide();
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->hide();
  Hits = new QTableWidget(0, 9, this);
  Hits->setObjectName(QStringLiteral("Hits"));
  Hits->setAccessibleName(QStringLiteral("Search hits"));
  Hits->setHorizontalHeaderLabels(
      {QStringLiteral("Rank"), QStringLiteral("Title"), QStringLiteral("Match"),
       QStringLiteral("Reverse"), QStringLiteral("Cosine"), QStringLiteral("Weighted"),
       QStringLiteral("Analogue"), QStringLiteral("Shared"), QStringLiteral("#")});
  Hits->horizontalHeaderItem(6)->setToolTip(
      QStringLiteral("The modified cosine: an analogue score, not an identity one"));
  Hits->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Hits->setSelectionBehavior(QAbstractItemView::SelectRows);
  Hits->setSelectionMode(QAbstractItemView::SingleSelection);
  Hits->verticalHeader()->hide();
  auto* recordsPage = new QWidget(this);
  auto* recordsColumn = new QVBoxLayout(recordsPage);
  recordsColumn->addWidget(Filter);
  recordsColumn->addWidget(Records, 1);
  auto* hitsPage = new QWidget(this);
  auto* hitsColumn = new QVBoxLayout(hitsPage);
  auto* searchRow = new QHBoxLayout;
  auto* scoreLabel = new QLabel(QStringLiteral("Ran&k by:"), this);
  scoreLabel->setBuddy(ScoreBox);
  searchRow->addWidget(scoreLabel);
  searchRow->addWidget(ScoreBox, 1);
  searchRow->addWidget(SearchBtn);
  auto* progressRow = new QHBoxLayout;
  progressRow->addWidget(Progress, 1);
  progressRow->addWidget(CancelBtn);
  hitsColumn->addLayout(searchRow);
  hitsColumn->addLayout(progressRow);
  hitsColumn->addWidget(Hits, 1);
  Lists = new QTabWidget(this);
  Lists->setObjectName(QStringLiteral("Lists"));
  Lists->addTab(recordsPage, QStringLiteral("Rec&ords"));
  Lists->addTab(hitsPage, QStringLiteral("&Hits"));

  Scores = new QLabel(this);
  Scores->setObjectName(QStringLiteral("Scores"));
  Scores->setWordWrap(true);
  Scores->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  Scores->setFocusPolicy(Qt::StrongFocus);
  Scores->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Tolerance = new QDoubleSpinBox(this);
  Tolerance->setObjectName(QStringLiteral("Tolerance"));
  Tolerance->setRange(0.001, 1);
  Tolerance->setDecimals(3);
  Tolerance->setSingleStep(0.01);
  Tolerance->setValue(spectrum::CompareOptions{}.tolerance);
  Tolerance->setAccessibleName(QStringLiteral("m/z tolerance"));
  Tolerance->setToolTip(QStringLiteral(
      "How far apart two accurate masses may lie to be one peak (whole-mass spectra are "
      "compared on whole m/z)"));
  auto* toleranceLabel = new QLabel(QStringLiteral("&Tolerance:"), this);
  toleranceLabel->setBuddy(Tolerance);
  SharedPeaks = new QTableWidget(0, 5, this);
  SharedPeaks->setObjectName(QStringLiteral("SharedPeaks"));
  SharedPeaks->setAccessibleName(QStringLiteral("Shared peaks"));
  SharedPeaks->setHorizontalHeaderLabels({QStringLiteral("m/z"), QStringLiteral("Reference m/z"),
                                          QStringLiteral("\u0394m/z"), QStringLiteral("Intensity"),
                                          QStringLiteral("Reference intensity")});
  SharedPeaks->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SharedPeaks->setSelectionBehavior(QAbstractItemView::SelectRows);
  SharedPeaks->verticalHeader()->hide();
  SharedPeaks->horizontalHeader()->setStretchLastSection(true);
  SaveBtn = new QPushButton(QStringLiteral("&Save Picture..."), this);
  SaveBtn->setObjectName(QStringLiteral("CompareSaveBtn"));
  SaveBtn->setAccessibleDescription(
      QStringLiteral("Saves the head to tail plot as PNG, SVG or PDF"));

  auto* side = new QVBoxLayout;
  side->addWidget(LibraryName);
  side->addWidget(Lists, 1);
  side->addWidget(OtherFileBtn);
  auto* scoresColumn = new QVBoxLayout;
  auto* toleranceRow = new QHBoxLayout;
  toleranceRow->addWidget(toleranceLabel);
  toleranceRow->addWidget(Tolerance);
  toleranceRow->addStretch(1);
  toleranceRow->addWidget(SaveBtn);
  scoresColumn->addWidget(Scores);
  scoresColumn->addLayout(toleranceRow);
  auto* below = new QHBoxLayout;
  below->addLayout(scoresColumn, 2);
  below->addWidget(SharedPeaks, 3);
  auto* main = new QVBoxLayout;
  main->addWidget(Plot, 3);
  main->addLayout(below, 1);
  auto* all = new QHBoxLayout(this);
  all->addLayout(main, 3);
  all->addLayout(side, 1);

  // Tab goes as the eye does: the plot, what is below it, then the column at the right.
  setTabOrder(Plot, Scores);
  setTabOrder(Scores, Tolerance);
  setTabOrder(Tolerance, SaveBtn);
  setTabOrder(SaveBtn, SharedPeaks);
  setTabOrder(SharedPeaks, Lists);
  setTabOrder(Lists, Filter);
  setTabOrder(Filter, Records);
  setTabOrder(Records, ScoreBox);
  setTabOrder(ScoreBox, SearchBtn);
  setTabOrder(SearchBtn, CancelBtn);
  setTabOrder(CancelBtn, Hits);
  setTabOrder(Hits, OtherFileBtn);
  Plot->SetSpectrum(&shown_);
  Scores->setText(kChooseText);
  SetLibrary(library);
  connect(Filter, &QLineEdit::textChanged, this,
          Guarded([this](const QString& text) { titles_->SetFilter(text); }));
  connect(OtherFileBtn, &QPushButton::clicked, this, Guarded([this](bool) {
            const QString path = QFileDialog::getOpenFileName(
                this, QStringLiteral("Compare with a File"), QFileInfo(library_->Path()).path());
            if (!path.isEmpty()) {
              OpenLibrary(path);
            }
          }));
  connect(SearchBtn, &QPushButton::clicked, this, Guarded([this](bool) { Search(); }));
  connect(CancelBtn, &QPushButton::clicked, this, Guarded([this](bool) { CancelSearch(); }));
  connect(Hits, &QTableWidget::itemSelectionChanged, this, Guarded([this] {
            // The row selected: by a click, a key, or a screen reader's selection (which
            // leaves the current cell where it was).
            const QModelIndexList rows = Hits->selectionModel()->selectedRows();
            const int row = rows.isEmpty() ? -1 : rows.front().row();
            if (row >= 0 && static_cast<std::size_t>(row) < hits_.size()) {
              CompareWith(hits_[static_cast<std::size_t>(row)].record);
            }
          }));
  connect(Tolerance, &QDoubleSpinBox::valueChanged, this, Guarded([this](double) { Recompare(); }));
  connect(SaveBtn, &QPushButton::clicked, this, Guarded([this](bool) { SaveBtnClick(); }));
  auto* copyKey = new QShortcut(QKeySequence::Copy, this);
  connect(copyKey, &QShortcut::activated, this, Guarded([this] { Copy(); }));
  auto* printKey = new QShortcut(QKeySequence::Print, this);
  connect(printKey, &QShortcut::activated, this, Guarded([this] { Print(); }));
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  connect(saveKey, &QShortcut::activated, this, Guarded([this] { SaveBtnClick(); }));
  auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(closeKey, &QShortcut::activated, this, Guarded([this] { close(); }));
  connect(this, &TCompareWindow::Scored, this, Guarded([this] {
            if (search_.joinable()) {
              search_.join();
            }
            if (searching_) {
              Searched(rough_, cancel_.load());
            }
          }),
          Qt::QueuedConnection);
  progressTimer_.setInterval(50);
  connect(&progressTimer_, &QTimer::timeout, this,
          [this] { RunHandler([this] { ShowProgress(); }); });
}

TCompareWindow::~TCompareWindow() {
  cancel_ = true;
  if (search_.joinable()) {
    search_.join();
  }
}

void TCompareWindow::SetLibrary(const TOpenedFile& library) {
  library_ = &library;
  TTitleList* old = titles_;
  QItemSelectionModel* oldSelection = Records->selectionModel();
  titles_ = new TTitleList(library, this);
  titles_->Grow(library.Count());
  Records->setModel(titles_);
  delete oldSelection;
  delete old;
  Filter->clear();
  LibraryName->setText(QFileInfo(library.Path()).fileName());
  LibraryName->setToolTip(library.Path());
  connect(&library, &TOpenedFile::Arrived, titles_,
          Guarded([this](std::size_t first, std::size_t count) { titles_->Grow(first + count); }));
  // A search asked for while the library was read starts once it is read; the library
  // before it (the spectrum window's, or one opened here) says nothing any more.
  disconnect(libraryDone_);
  libraryDone_ = connect(&library, &TOpenedFile::Done, this, Guarded([this] {
    if (searchWaits_) {
      searchWaits_ = false;
      StartSearch();
    }
  }));
  connect(Records->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex& index, const QModelIndex&) {
            if (index.isValid()) {
              CompareWith(titles_->SpectrumAt(index.row()));
            }
          }));
}

void TCompareWindow::OpenLibrary(const QString& path) {
  CancelSearch();
  if (search_.joinable()) {
    search_.join();
  }
  auto opened = std::make_unique<TOpenedFile>(path);
  hits_.clear();
  Hits->setRowCount(0);
  SetLibrary(*opened);
  // The reference belongs to the library it came from.
  reference_.reset();
  referenceRecord_.reset();
  result_.reset();
  Plot->SetMirror(std::nullopt);
  SharedPeaks->setRowCount(0);
  Scores->setText(kChooseText);
  opened_ = std::move(opened);
}

void TCompareWindow::CompareWith(std::size_t record) {
  spectrum::Spectrum loaded = library_->Load(record);
  reference_ = std::move(loaded);
  referenceRecord_ = record;
  Recompare();
}

void TCompareWindow::Recompare() {
  if (!reference_) {
    return;
  }
  spectrum::CompareOptions options;
  options.tolerance = Tolerance->value();
  result_ = spectrum::Compare(shown_, *reference_, options);
  const spectrum::Comparison& c = *result_;
  TPeakPlot::Mirror mirror;
  mirror.reference = &*reference_;
  mirror.accurate = c.accurate;
  for (const spectrum::SharedPeak& peak : c.shared) {
    mirror.shared.emplace_back(peak.mzA, peak.mzB);
  }
  mirror.title = TitleOf(shown_);
  mirror.referenceTitle = TitleOf(*reference_);
  Plot->SetMirror(std::move(mirror));
  QString text =
      QStringLiteral(
          "Match factor %1\nReverse match factor %2\nCosine %3\nWeighted cosine %4\n"
          "Analogue score (modified cosine) %5\n%6 shared%7")
          .arg(Fixed(c.matchFactor, 0), Fixed(c.reverseMatchFactor, 0), Fixed(c.cosine, 4),
               Fixed(c.weightedCosine, 4), Fixed(c.modifiedCosine, 4))
          .arg(c.shared.size() == 1 ? QStringLiteral("1 peak")
                                    : QStringLiteral("%1 peaks").arg(c.shared.size()))
          .arg(c.accurate ? QStringLiteral(", within %1").arg(Fixed(options.tolerance, 3))
                          : QStringLiteral(" on whole m/z"));
  if (!c.leftOut.empty()) {
    QStringList out;
    for (const spectrum::LeftOutPeak& peak : c.leftOut) {
      out << QStringLiteral("%1 %2 (%3)")
                 .arg(peak.second ? QStringLiteral("reference") : QStringLiteral("spectrum"),
                      Fixed(peak.mz, 2), QString::fromStdString(peak.why));
    }
    text += QStringLiteral("\nLeft out: ") + out.join(QStringLiteral(", "));
  }
  Scores->setText(text);
  SharedPeaks->setRowCount(static_cast<int>(c.shared.size()));
  for (std::size_t i = 0; i < c.shared.size(); ++i) {
    const spectrum::SharedPeak& peak = c.shared[i];
    const int decimals = c.accurate ? 4 : 0;
    const auto row = static_cast<int>(i);
    SharedPeaks->setItem(row, 0, Cell(Fixed(peak.mzA, decimals), true));
    SharedPeaks->setItem(row, 1, Cell(Fixed(peak.mzB, decimals), true));
    SharedPeaks->setItem(row, 2, Cell(Fixed(peak.difference, decimals), true));
    SharedPeaks->setItem(row, 3, Cell(QString::number(peak.intensityA, 'g', 10), true));
    SharedPeaks->setItem(row, 4, Cell(QString::number(peak.intensityB, 'g', 10), true));
  }
  SharedPeaks->resizeColumnsToContents();
}

void TCompareWindow::Search() {
  if (searching_) {
    return;
  }
  searching_ = true;
  cancel_ = false;
  done_ = 0;
  hits_.clear();
  Hits->setRowCount(0);
  Lists->setCurrentIndex(1);
  SearchBtn->setEnabled(false);
  Progress->setValue(0);
  Progress->show();
  CancelBtn->show();
  progressTimer_.start();
  // The index and the exact scores rank by the score chosen now.
  searchScore_ = kScoreChoices[std::max(0, ScoreBox->currentIndex())].score;
  StartSearch();
}

void TCompareWindow::StartSearch() {
  if (cancel_) {
    Searched({}, true);
    return;
  }
  if (!library_->Finished()) {
    // The index is whole once the library has been read.
    searchWaits_ = true;
    return;
  }
  const spectrum::PeakIndex& index = library_->Index();
  search_ = std::thread([this, &index, score = searchScore_] { RunSearch(index, score); });
}

void TCompareWindow::RunSearch(const spectrum::PeakIndex& index, spectrum::PeakIndex::Score score) {
  rough_ = index.Best(shown_, kRescored, score, {}, 0, &cancel_, &done_);
  // The window takes the hits on its own thread (a queued connection), after joining
  // this one.
  Q_EMIT Scored();
}

void TCompareWindow::Searched(const std::vector<spectrum::PeakIndex::Hit>& rough, bool cancelled) {
  EndSearch();
  if (cancelled) {
    Progress->hide();
    Hits->setRowCount(0);
    Scores->setText(QStringLiteral("Search cancelled"));
    Q_EMIT SearchDone();
    return;
  }
  // The index's best are scored again from their records, exactly.
  const Score score = searchScore_;
  spectrum::CompareOptions options;
  options.tolerance = Tolerance->value();
  std::vector<Hit> hits;
  try {
    for (const spectrum::PeakIndex::Hit& hit : rough) {
      hits.push_back({hit.record, spectrum::Compare(shown_, library_->Load(hit.record), options)});
    }
  } catch (...) {
    Q_EMIT SearchDone();
    throw;
  }
  std::stable_sort(hits.begin(), hits.end(), [score](const Hit& a, const Hit& b) {
    return spectrum::ScoreOf(a.scores, score) > spectrum::ScoreOf(b.scores, score);
  });
  if (hits.size() > kHits) {
    hits.resize(kHits);
  }
  hits_ = std::move(hits);
  ShowHits();
  Q_EMIT SearchDone();
}

void TCompareWindow::EndSearch() {
  searching_ = false;
  searchWaits_ = false;
  progressTimer_.stop();
  Progress->setValue(Progress->maximum());
  CancelBtn->hide();
  SearchBtn->setEnabled(true);
}

void TCompareWindow::CancelSearch() {
  if (!searching_) {
    return;
  }
  cancel_ = true;
  if (searchWaits_) {
    Searched({}, true);
  }
}

void TCompareWindow::ShowProgress() {
  // Reading the library, then searching its index: each half of the bar.
  double share = 0;
  if (!library_->Finished()) {
    share = library_->Size() > 0 ? 0.5 * static_cast<double>(library_->BytesRead()) /
                                       static_cast<double>(library_->Size())
                                 : 0;
  } else {
    const std::size_t size = library_->Index().Size();
    share = (searchWaits_ || size == 0
                 ? 0.5
                 : 0.5 + 0.5 * static_cast<double>(done_.load()) / static_cast<double>(size));
  }
  Progress->setValue(static_cast<int>(std::clamp(share, 0.0, 1.0) * Progress->maximum()));
}

void TCompareWindow::ShowHits() {
  Hits->setRowCount(static_cast<int>(hits_.size()));
  for (std::size_t i = 0; i < hits_.size(); ++i) {
    const spectrum::Comparison& c = hits_[i].scores;
    const auto row = static_cast<int>(i);
    Hits->setItem(row, 0, Cell(QString::number(i + 1), true));
    Hits->setItem(row, 1, Cell(QString::fromUtf8(library_->Title(hits_[i].record)), false));
    Hits->setItem(row, 2, Cell(Fixed(c.matchFactor, 0), true));
    Hits->setItem(row, 3, Cell(Fixed(c.reverseMatchFactor, 0), true));
    Hits->setItem(row, 4, Cell(Fixed(c.cosine, 4), true));
    Hits->setItem(row, 5, Cell(Fixed(c.weightedCosine, 4), true));
    Hits->setItem(row, 6, Cell(Fixed(c.modifiedCosine, 4), true));
    Hits->setItem(row, 7, Cell(QString::number(c.shared.size()), true));
    Hits->setItem(row, 8, Cell(QString::number(library_->Number(hits_[i].record)), true));
  }
  Hits->resizeColumnsToContents();
  Scores->setText(hits_.empty()
                      ? QStringLiteral("The library holds no spectrum to search")
                      : QStringLiteral("%1 hits: choose one to compare with").arg(hits_.size()));
  Progress->hide();
}

QString TCompareWindow::Caption() const {
  QString caption = TitleOf(shown_);
  if (reference_) {
    caption += QStringLiteral(" (top) against ") + TitleOf(*reference_) +
               QStringLiteral(" (mirrored), ") + QFileInfo(library_->Path()).fileName();
  }
  return caption;
}

QImage TCompareWindow::Image() const {
  return CaptionedImage(*Plot, Caption());
}

void TCompareWindow::SavePicture(const QString& path) const {
  if (TPlotWindow::PlotFileName(path, QString()) != path) {
    throw Error("Cannot save the plot as " + path.toStdString() +
                ": the name must end in .png, .svg or .pdf");
  }
  SaveCaptioned(path, *Plot, Caption());
}

void TCompareWindow::SaveBtnClick() {
  const auto path =
      AskSaveName(this, QStringLiteral("Save Picture"),
                  {QStringLiteral("PNG image (*.png)"), QStringLiteral("SVG drawing (*.svg)"),
                   QStringLiteral("PDF document (*.pdf)")},
                  QStringLiteral("head to tail.png"));
  if (path && MayReplace(this, QStringLiteral("Save Picture"), *path)) {
    SavePicture(*path);
  }
}

void TCompareWindow::Print() {
  PrintCaptioned(this, *Plot, Caption());
}

QString TCompareWindow::SharedText() const {
  QString text = Scores->text() + QLatin1Char('\n');
  QStringList head;
  for (int column = 0; column < SharedPeaks->columnCount(); ++column) {
    head << SharedPeaks->horizontalHeaderItem(column)->text();
  }
  text += head.join(QLatin1Char('\t')) + QLatin1Char('\n');
  for (int row = 0; row < SharedPeaks->rowCount(); ++row) {
    QStringList fields;
    for (int column = 0; column < SharedPeaks->columnCount(); ++column) {
      fields << SharedPeaks->item(row, column)->text();
    }
    text += fields.join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

void TCompareWindow::Copy() const {
  auto* data = new QMimeData;
  data->setImageData(Image());
  data->setText(SharedText());
  QApplication::clipboard()->setMimeData(data);
}

}  // namespace quorvel
