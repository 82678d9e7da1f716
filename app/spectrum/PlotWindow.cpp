/*
 * Builds the window that plots one spectrum of an opened file, beside a filterable list of the
 * file's titles, a table of the peaks in view and a table of the peak pairs that could explain a
 * chosen m*. Batches of spectra arrive by signal while the file is read. The first is shown at
 * once, and choosing a row loads another through Choose, which hands it to the plot, then refills
 * the pair table and announces the change. Plot and peak table follow each other's current peak,
 * with comparisons that stop the echo. Explain rebuilds the pair table from the spectrum shown,
 * the m* and the voltage, so those three must be set before it runs.
 */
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
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSvgGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ErrorDisplay.h"
#include "Errors.h"
#include "Pictures.h"
#include "chemistry/LossFormulas.h"
#include "search/CandidateSearch.h"
#include "spectrum/MeasuredLoss.h"

namespace quorvel {
namespace {

// The range of the Voltage field, in volts.
constexpr double kLeastVolts = 1;
// Both ends count as valid, in the validator and again in Volts. The messages in Explain spell the
// same limits out as 1 and 10000000, so the constants and those texts change together.
constexpr double kMostVolts = 1e7;

// The voltage's numbers, blanks before and after them taken off (as pasted text often
// has them).
class VoltageValidator : public QDoubleValidator {
 public:
  // The 3 is the number of decimals allowed: 8000.125 can be typed, while a fourth decimal is
  // refused as it is entered.
  VoltageValidator(QObject* parent) : QDoubleValidator(kLeastVolts, kMostVolts, 3, parent) {}

  // Rewrites the input in place, so the field itself loses the blanks, and then lets the base
  // class judge what is left. An empty text comes out as Intermediate, not Acceptable, which Volts
  // relies on to report no voltage.
  State validate(QString& input, int& pos) const override {
    const QString trimmed = input.trimmed();
    if (trimmed != input) {
      // The cursor moves left by the number of blanks taken off in front: for two blanks and then
      // 8000 with the cursor at 6, leading is 2 and the cursor lands at 4, the end of the number.
      // A text of blanks alone becomes empty, and the clamp puts the cursor at 0.
      const auto leading = static_cast<int>(input.indexOf(trimmed.isEmpty() ? QString() : trimmed));
      pos = std::clamp(pos - std::max(0, leading), 0, static_cast<int>(trimmed.size()));
      input = trimmed;
    }
    return QDoubleValidator::validate(input, pos);
  }
};

}  // namespace

// Takes over the opened file and holds it as long as the window lives. Widgets and models are made
// first, then the layouts, then the connections, because the handlers use nearly all of these
// members and the selection models connected to exist only once the views have their models.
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
  // Setting a model gives the view a new selection model. The connection to currentChanged further
  // down must therefore come after this, and would be lost if the model were set again.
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
  // The starting value comes from the plot, and is set before valueChanged is connected, so it is
  // not sent back to the plot.
  Magnify->setValue(Plot->Magnification());
  Magnify->setPrefix(QStringLiteral("\u00d7"));
  Magnify->setAccessibleName(QStringLiteral("Magnification"));
  Magnify->setToolTip(
      QStringLiteral("How many times higher the magnified range is drawn "
                     "(X on the plot, or Shift and a drag)"));
  ExplainsTitle = new QLabel(this);
  ExplainsTitle->setObjectName(QStringLiteral("ExplainsTitle"));
  // No text of a field sets the window's width: a long m* is cut, whole in the tooltip.
  ExplainsTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ExplainsTitle->setMinimumWidth(0);
  // The nine columns stand in the order in which PairFields returns its texts. Explain also
  // addresses columns 2, 4 and 8 by number, so a column added or moved has to be changed in all
  // these places.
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
  Explains->horizontalHeaderItem(8)->setToolTip(
      QStringLiteral("The energy released, from a broad peak's width at the voltage typed"));
  ExplainsTitle->setBuddy(Explains);
  PeaksTitle = new QLabel(QStringLiteral("P&eaks in view"), this);
  PeaksTitle->setObjectName(QStringLiteral("PeaksTitle"));
  Peaks = new QTableView(this);
  Peaks->setObjectName(QStringLiteral("Peaks"));
  Peaks->setAccessibleName(QStringLiteral("Peaks in view"));
  peakTable_ = new TPeakTable(*Plot, this);
  peakOrder_ = new QSortFilterProxyModel(this);
  peakOrder_->setSourceModel(peakTable_);
  // Rows are sorted by the data the model gives for Qt::UserRole, not by the text displayed.
  // Sorting happens in this proxy, so a row of the view is not a row of peakTable_: going from one
  // to the other takes mapToSource or mapFromSource.
  peakOrder_->setSortRole(Qt::UserRole);
  Peaks->setModel(peakOrder_);
  Peaks->setSortingEnabled(true);
  Peaks->sortByColumn(TPeakTable::kMz, Qt::AscendingOrder);
  Peaks->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Peaks->setSelectionBehavior(QAbstractItemView::SelectRows);
  Peaks->verticalHeader()->hide();
  Peaks->horizontalHeader()->setStretchLastSection(true);
  Peaks->setMinimumHeight(90);
  Peaks->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
  PeaksTitle->setBuddy(Peaks);
  SchemeBtn = new QPushButton(QStringLiteral("Sc&heme..."), this);
  SchemeBtn->setObjectName(QStringLiteral("SchemeBtn"));
  SchemeBtn->setAccessibleDescription(
      QStringLiteral("Shows the fragmentation scheme the metastable peaks give"));
  CompareBtn = new QPushButton(QStringLiteral("&Compare With..."), this);
  CompareBtn->setObjectName(QStringLiteral("CompareBtn"));
  CompareBtn->setAccessibleDescription(
      QStringLiteral("Sets the spectrum head to tail against a record of a library"));
  SearchBtn = new QPushButton(QStringLiteral("Search &Library..."), this);
  SearchBtn->setObjectName(QStringLiteral("SearchLibraryBtn"));
  SearchBtn->setAccessibleDescription(
      QStringLiteral("Lists the records of the file most like the spectrum"));
  ExportBtn = new QPushButton(QStringLiteral("E&xport Peaks..."), this);
  ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
  ExportBtn->setAccessibleDescription(
      QStringLiteral("Writes the peaks of the table as CSV or tab-separated text"));
  Voltage = new QLineEdit(this);
  Voltage->setObjectName(QStringLiteral("Voltage"));
  Voltage->setPlaceholderText(QStringLiteral("volts"));
  Voltage->setAccessibleName(QStringLiteral("Accelerating voltage"));
  Voltage->setToolTip(
      QStringLiteral("The instrument's accelerating voltage in volts, for the "
                     "energy a fragmentation releases (T0.5)"));
  Voltage->setValidator(new VoltageValidator(Voltage));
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
  buttons->addWidget(ExportBtn);
  // The status takes the row's room that is left, its text at the right, and never sets
  // the window's width: the window does not widen when the reading ends.
  Status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Status->setMinimumWidth(
      Status->fontMetrics().horizontalAdvance(QStringLiteral("000000 spectra")));
  buttons->addWidget(Status, 1);
  auto* explainsHead = new QHBoxLayout;
  explainsHead->addWidget(ExplainsTitle, 1);
  explainsHead->addWidget(voltageLabel);
  explainsHead->addWidget(Voltage);
  // Position 3 is just after the three buttons, which pushes the status label to the end, where it
  // keeps the stretch it was given.
  buttons->insertWidget(3, Magnify);
  // A second row for what reads the spectrum as a whole: its scheme, and how it compares
  // with library records (in one row with the others the window would grow wider).
  auto* reading = new QHBoxLayout;
  reading->addWidget(SchemeBtn);
  reading->addWidget(CompareBtn);
  reading->addWidget(SearchBtn);
  reading->addStretch(1);
  // Below the plot: what explains the m* and, beside it, the peaks in view.
  auto* explainsColumn = new QVBoxLayout;
  explainsColumn->addLayout(explainsHead);
  explainsColumn->addWidget(Explains, 1);
  auto* peaksColumn = new QVBoxLayout;
  auto* peaksHead = new QHBoxLayout;
  peaksHead->addWidget(PeaksTitle);
  peaksHead->addStretch(1);
  peaksColumn->addLayout(peaksHead);
  peaksColumn->addWidget(Peaks, 1);
  auto* tables = new QHBoxLayout;
  tables->addLayout(explainsColumn, 3);
  tables->addLayout(peaksColumn, 2);
  auto* main = new QVBoxLayout;
  main->addWidget(Plot, 3);
  main->addLayout(tables, 1);
  main->addLayout(buttons);
  main->addLayout(reading);
  auto* all = new QHBoxLayout(this);
  all->addLayout(main, 3);
  all->addWidget(side_, 1);
  // Stays hidden until Arrived sees a second spectrum, so a file with a single one never shows the
  // list.
  side_->hide();
  setWindowTitle(QFileInfo(file_->Path()).fileName());

  connect(file_.get(), &TOpenedFile::Arrived, this,
          Guarded([this](std::size_t first, std::size_t count) { Arrived(first, count); }));
  connect(file_.get(), &TOpenedFile::Done, this, Guarded([this] { Done(); }));
  connect(Filter, &QLineEdit::textChanged, this, Guarded([this](const QString& text) {
            titles_->SetFilter(text);
            // The spectrum shown stays chosen, and in sight, where the filter keeps it;
            // else the first match is shown.
            if (titles_->RowOf(current_) >= 0) {
              ChooserShowsCurrent();
            } else {
              // The rows are laid out before the scroll, as in ChooserShowsCurrent, so that the
              // view scrolls over the new rows and not the old ones.
              Chooser->doItemsLayout();
              Chooser->scrollToTop();
            }
          }));
  connect(Chooser->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex& index, const QModelIndex&) {
            // No row is current, for example when the filter leaves the list empty. The spectrum
            // already on the plot stays there.
            if (!index.isValid()) {
              return;
            }
            // Loading a spectrum may fail after the list has already moved to its row. Choose
            // changes current_ only once the load has succeeded, so current_ still names the old
            // spectrum and the list can be put back on it before the error goes on.
            try {
              Choose(titles_->SpectrumAt(index.row()));
            } catch (...) {
              // The chooser stays on the spectrum shown.
              ChooserShowsCurrent();
              throw;
            }
          }));
  connect(UseMionBtn, &QPushButton::clicked, this, Guarded([this](bool) {
            if (const auto* s = Current(); s != nullptr && s->mion) {
              Q_EMIT MionChosen(static_cast<double>(*s->mion));
            }
          }));
  connect(SaveBtn, &QPushButton::clicked, this, Guarded([this](bool) { SaveBtnClick(); }));
  connect(ExportBtn, &QPushButton::clicked, this, Guarded([this](bool) { ExportBtnClick(); }));
  connect(SchemeBtn, &QPushButton::clicked, this, Guarded([this](bool) { ShowScheme(); }));
  connect(CompareBtn, &QPushButton::clicked, this, Guarded([this](bool) { ShowCompare(false); }));
  connect(SearchBtn, &QPushButton::clicked, this, Guarded([this](bool) { ShowCompare(true); }));
  connect(Plot, &TPeakPlot::RangeChanged, this, Guarded([this] { PeaksFollowPlot(); }));
  // From plot to table. The row is compared first because setting it raises the table's own
  // currentChanged, whose handler would set the plot's mark again. A mark outside the view has no
  // row, and then the table is left as it is.
  connect(Plot, &TPeakPlot::CurrentChanged, this, Guarded([this] {
            const int row = peakTable_->RowOf(Plot->CurrentMark());
            const QModelIndex shown = peakOrder_->mapFromSource(peakTable_->index(row, 0));
            if (row >= 0 && Peaks->currentIndex().row() != shown.row()) {
              Peaks->setCurrentIndex(shown);
            }
          }));
  connect(Peaks->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex& index, const QModelIndex&) {
            // Choosing a row chooses its peak on the plot.
            const QModelIndex source = peakOrder_->mapToSource(index);
            // The other half of the pair: the plot is told only if its mark differs, which ends
            // the round between the two handlers.
            if (source.isValid() && peakTable_->MarkAt(source.row()) != Plot->CurrentMark()) {
              Plot->SetCurrentMark(peakTable_->MarkAt(source.row()));
            }
          }));
  // The m* goes out as a signal and is not stored here; mstar_ changes only when SetMstar is
  // called.
  connect(Plot, &TPeakPlot::CandidateChosen, this, Guarded([this](double apex) {
            Q_EMIT MstarChosen(apex);
            if (schemeWindow_) {
              schemeWindow_->ChooseGroupAt(apex);
            }
          }));
  connect(Magnify, &QSpinBox::valueChanged, this,
          Guarded([this](int factor) { Plot->SetMagnification(factor); }));
  connect(Voltage, &QLineEdit::textChanged, this, Guarded([this](const QString&) { Explain(); }));
  connect(Explains, &QTableWidget::itemSelectionChanged, this, Guarded([this] {
            const int row = Explains->currentRow();
            // Rows and pairs_ share their index, since this table is never sorted. Explain empties
            // pairs_ before it removes the rows, so a selection change raised by the removal fails
            // this bound check and does not read a pair that is gone.
            if (row >= 0 && static_cast<std::size_t>(row) < pairs_.size()) {
              const spectrum::PeakPair& pair = pairs_[static_cast<std::size_t>(row)];
              Plot->SetHighlight(std::make_pair(pair.m1, pair.m2));
            }
          }));
  // Shortcuts belong to the window and so work whichever of its widgets has the focus. Copy makes
  // use of this and asks where the focus is to decide what to copy.
  auto* copyKey = new QShortcut(QKeySequence::Copy, this);
  connect(copyKey, &QShortcut::activated, this, Guarded([this] { Copy(); }));
  auto* printKey = new QShortcut(QKeySequence::Print, this);
  connect(printKey, &QShortcut::activated, this, Guarded([this] { PrintPlot(); }));
  auto* saveKey = new QShortcut(QKeySequence::Save, this);
  connect(saveKey, &QShortcut::activated, this, Guarded([this] { SaveBtnClick(); }));
  // Keys for what the mouse does: the filter, the list, the plot.
  auto* findKey = new QShortcut(QKeySequence::Find, this);
  connect(findKey, &QShortcut::activated, this, Guarded([this] { Filter->setFocus(); }));
  auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
  connect(closeKey, &QShortcut::activated, this, Guarded([this] { close(); }));
  // Esc in the filter empties it (see eventFilter); elsewhere it does nothing here.
  Filter->installEventFilter(this);
  // The order is a chain, each call naming the widget the last one ended with. A widget put in
  // between needs both its neighbours' calls changed.
  setTabOrder(Plot, Voltage);
  setTabOrder(Voltage, Explains);
  setTabOrder(Explains, Peaks);
  setTabOrder(Peaks, UseMionBtn);
  setTabOrder(UseMionBtn, SaveBtn);
  setTabOrder(SaveBtn, ExportBtn);
  setTabOrder(ExportBtn, Magnify);
  setTabOrder(Magnify, SchemeBtn);
  setTabOrder(SchemeBtn, CompareBtn);
  setTabOrder(CompareBtn, SearchBtn);
  setTabOrder(SearchBtn, Filter);
  setTabOrder(Filter, Chooser);
  // Run once with no spectrum and no m*, so that the prompt, the tooltips and the peak count are
  // in place before the first spectrum arrives.
  Explain();
  PeaksFollowPlot();
  settle_.setSingleShot(true);
  // Places the window twice after it is shown. The first pass comes from the start(0) in showEvent
  // and raises settled_ to 1, which starts the timer again for 400 ms; the second raises it to 2
  // and no more follow. A hidden, maximized or full-screen window is not moved, but the pass still
  // counts.
  connect(&settle_, &QTimer::timeout, this, [this] {
    RunHandler([this] {
      if (isVisible() && !isMaximized() && !isFullScreen()) {
        PlaceBeside(beside_, besideFrame_);
      }
      if (++settled_ < 2) {
        settle_.start(400);
      }
    });
  });
}

// The compare window was built from the spectrum shown and from *file_. Child windows are
// otherwise deleted by the QWidget base, which runs after this class's members are destroyed, so
// it is deleted here while both still exist.
TPlotWindow::~TPlotWindow() {
  delete compareWindow_;
}

// Returning true keeps the key press from the filter field and from whatever would handle it next.
// Esc with a modifier, and all other events, go the usual way.
bool TPlotWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Filter && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    Filter->clear();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Brings the list to the spectrum shown, without loading anything: making its row current calls
// Choose with current_, which returns at once because that spectrum is already up. A spectrum the
// filter hides has no row, and then nothing moves.
void TPlotWindow::ChooserShowsCurrent() {
  const int row = titles_->RowOf(current_);
  if (row < 0) {
    return;
  }
  const QModelIndex index = titles_->index(row, 0);
  if (Chooser->currentIndex() != index) {
    Chooser->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  }
  // The rows of a filter just changed are laid out first, so that the scroll is kept.
  Chooser->doItemsLayout();
  Chooser->scrollTo(index);
}

// Refills the peak table for the range now in view and finds the current peak again. The mark is
// read before Refresh, so that nothing the table's selection does while its rows change can alter
// which peak is looked for.
void TPlotWindow::PeaksFollowPlot() {
  const int mark = Plot->CurrentMark();
  peakTable_->Refresh();
  Peaks->horizontalHeader()->setSectionHidden(TPeakTable::kWidth, !peakTable_->Profile());
  Peaks->horizontalHeader()->setSectionHidden(TPeakTable::kBroad, !peakTable_->Profile());
  // Columns as wide as their texts, where measuring them is quick.
  if (peakTable_->rowCount() <= 2000) {
    // With more than 2000 rows the columns keep the widths they had.
    Peaks->resizeColumnsToContents();
  }
  const int row = peakTable_->RowOf(mark);
  // A current peak that has left the view has no row, so no row is made current for it.
  if (row >= 0) {
    Peaks->setCurrentIndex(peakOrder_->mapFromSource(peakTable_->index(row, 0)));
  }
  PeaksTitle->setText(QStringLiteral("P&eaks in view: %1").arg(peakTable_->rowCount()));
}

// Sets the window next to another one: to its right if the whole width fits, else to its left,
// else on the wider side, made narrower. With a screen from 0 to 1919, the other window ending at
// 799 and a framed width of 724, the right side has 1919 - 799 - 8 = 1112, so the window starts at
// 808. Both arguments are kept, for the timer and Arrived to place it again.
void TPlotWindow::PlaceBeside(const QRect& other, const QMargins& frame) {
  beside_ = other;
  besideFrame_ = frame;
  // The screen under the middle of the other window decides, so both stand on the same one. If
  // that point is on no screen, this window's own is used.
  const QScreen* screen = QGuiApplication::screenAt(other.center());
  if (screen == nullptr) {
    screen = this->screen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect room = screen->availableGeometry();
  // The window manager's frame around the window where it has one yet, else the one it
  // put around the other window.
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  // Both rectangles are the same until the window has a frame, which makes all four margins 0 and
  // so lets the given frame stand in. QRect's right and bottom are the last pixel inside, not one
  // past it, which is why 1 is added wherever a position is worked out from them below.
  QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
  if (margins.isNull()) {
    margins = frame;
  }
  const int frameWidth = margins.left() + margins.right();
  const int frameHeight = margins.top() + margins.bottom();
  constexpr int kGap = 8;
  const int rightRoom = room.right() - other.right() - kGap;
  const int leftRoom = other.left() - kGap - room.left();
  // Widths from here on include the frame. The least width is itself limited to the screen's, so
  // the width below never exceeds the screen and the clamp of the left edge always has a valid
  // range.
  const int least =
      std::min(room.width(), std::max(minimumSizeHint().width(), minimumWidth()) + frameWidth);
  int width = std::max(std::min(size().width() + frameWidth, room.width()), least);
  int left = 0;
  if (rightRoom >= width) {
    left = other.right() + 1 + kGap;
  } else if (leftRoom >= width) {
    left = other.left() - kGap - width;
  } else {
    // Neither side has room: the wider side, down to the least width, and where even
    // that is too narrow, over the other window as little as the screen allows.
    const bool right = rightRoom >= leftRoom;
    // With 500 on the right, 300 on the left and a width of 724, a least width of 400 gives 500,
    // which just fills the right side. A least width of 600 gives 600, and the window then covers
    // the 8 of the gap and 92 of the other window.
    width = std::min(width, std::max(std::max(rightRoom, leftRoom), least));
    left = right ? std::min(other.right() + 1 + kGap, room.right() + 1 - width)
                 : std::max(room.left(), other.left() - kGap - width);
  }
  left = std::clamp(left, room.left(), room.right() + 1 - width);
  const int height = std::min(size().height() + frameHeight, room.height());
  // The tops are lined up, and the window is moved up only as far as its height needs to stay on
  // the screen. The height was cut to the screen's first, which keeps the clamp's bounds in order.
  const int top = std::clamp(other.top(), room.top(), room.bottom() + 1 - height);
  // The window's own area is placed inside the frame, which is where the window manager
  // puts it whether or not it has framed the window yet.
  setGeometry(left + margins.left(), top + margins.top(), width - frameWidth, height - frameHeight);
}

void TPlotWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A spontaneous show comes from the window system, such as restoring a minimized window, and
  // must not move it away from where the user has put it. Without an earlier PlaceBeside, beside_
  // is not valid and nothing is placed.
  if (beside_.isValid() && !event->spontaneous()) {
    // Placed again once the window manager has framed the window and the layout has
    // settled its least size: the frame, as it really is, stays on the screen.
    settled_ = 0;
    settle_.start(0);
  }
}
// Null until the first spectrum has been loaded. The pointer is good only until Choose shows
// another one, which frees the old spectrum.
const spectrum::Spectrum* TPlotWindow::Current() const {
  return shown_.get();
}

// Loads a spectrum and makes it the one shown. An index past those read so far, or the one already
// up, is ignored; the second case is what lets the list and this method call each other without a
// loop.
void TPlotWindow::Choose(std::size_t index) {
  if (index >= file_->Count() || (shown_ && index == current_)) {
    return;
  }
  // The load comes before any member changes: if it throws, the old spectrum stays on the plot and
  // current_ still matches it.
  auto chosen = std::make_unique<spectrum::Spectrum>(file_->Load(index));
  current_ = index;
  const spectrum::Spectrum& s = *chosen;
  masses_ = std::make_unique<spectrum::WholeMasses>(s);
  molecule_ = s.formula ? spectrum::CompositionOf(*s.formula) : std::nullopt;
  // The plot gets the new spectrum's address before the old one is freed by the assignment to
  // shown_. In the other order it would be left pointing at freed memory. Moving the unique_ptr
  // does not move the spectrum, so the address and s stay good.
  Plot->SetSpectrum(&s);
  shown_ = std::move(chosen);
  // Comes after shown_, masses_ and molecule_ are set, since it reads all three.
  Explain();
  const QString name = QFileInfo(file_->Path()).fileName();
  const QString title = QString::fromStdString(s.title);
  setWindowTitle(title.isEmpty() ? name : title + QStringLiteral(" \u2014 ") + name);
  UseMionBtn->setEnabled(s.mion.has_value());
  UseMionBtn->setToolTip(s.mion ? QStringLiteral("M+ %1 from the file").arg(*s.mion)
                                : QStringLiteral("The file gives no M+"));
  Q_EMIT SpectrumChanged();
}

// Takes in one batch of spectra: with first 200 and count 100 the list grows to 300 titles.
void TPlotWindow::Arrived(std::size_t first, std::size_t count) {
  titles_->Grow(first + count);
  // isHidden tells whether the column itself was hidden, even while the window is not yet on the
  // screen. The widening to 940 therefore happens once, and a window placed beside another is
  // placed again at its new width.
  if (file_->Count() > 1 && side_->isHidden()) {
    side_->show();
    resize(std::max(width(), 940), height());
    if (beside_.isValid()) {
      PlaceBeside(beside_, besideFrame_);
    }
  }
  // The first spectrum is shown without waiting for the rest. Choose runs before the row is made
  // current, so the list's handler finds the spectrum already up and does not load it twice.
  if (!shown_) {
    Choose(0);
    Chooser->setCurrentIndex(titles_->index(0, 0));
  }
  Status->setText(QStringLiteral("%1 spectra...").arg(file_->Count()));
}

// Puts the final count in place of the running one. A failure is raised here only if some spectra
// did arrive; with none, the status just says 0 spectra.
void TPlotWindow::Done() {
  const std::size_t count = file_->Count();
  QString status =
      count == 1 ? QStringLiteral("1 spectrum") : QStringLiteral("%1 spectra").arg(count);
  if (file_->Refused() != 0) {
    status += QStringLiteral(", %1 skipped").arg(file_->Refused());
  }
  if (count != 0 && !file_->Failure().isEmpty()) {
    // The reading ended early, or the file changed under it: said, not only counted.
    status += QStringLiteral(", reading stopped");
    // The status and its tooltip are set before the throw, which skips the rest of the method.
    // They keep the reason in the window after the error has been reported.
    Status->setText(status);
    Status->setToolTip(file_->Failure());
    throw Error(file_->Failure().toStdString());
  }
  Status->setText(status);
}

namespace {

// The image formats the plot is saved in, by the ending of the file's name.
enum class PlotFormat { kPng, kSvg, kPdf };

// Only what follows the last dot counts, in either case: run.2.SVG is an SVG. An unknown or absent
// ending gives nullopt.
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

// An ion's intensity, with the m/z it was read at where that is not its mass (a doubly
// charged ion): "3.7 at m/z 134.5".
QString PercentAt(double percent, double mass, double mz) {
  const QString text = QString::number(percent, 'f', 1);
  // A whole m/z is written without decimals and a half one with a single decimal, so a doubly
  // charged ion of mass 268 reads "at m/z 134" and one of 269 "at m/z 134.5".
  return mz == mass ? text
                    : text + QStringLiteral(" at m/z ") +
                          QString::number(mz, 'f', mz == std::floor(mz) ? 0 : 1);
}

// The texts of a pair's row in the table, in the columns' order.
QStringList PairFields(const spectrum::PeakPair& pair, const QString& hint, bool volts,
                       bool width) {
  const auto z = [](int charge) {
    return charge == 1 ? QStringLiteral("1+") : QStringLiteral("%1+").arg(charge);
  };
  // The cell has three forms. A release found is multiplied by 1000 for the column's meV, so
  // 0.0153 reads 15.3. "not measurable" means that voltage and peak width were both there and the
  // pair dissociates, yet no energy came out. In all other cases it stays empty.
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
          PercentAt(pair.m1Percent, pair.m1, pair.mz1),
          PercentAt(pair.m2Percent, pair.m2, pair.mz2),
          release};
}

}  // namespace

// Settles the name the plot is saved under. With the SVG filter, "scan" and "scan..." both become
// scan.svg, while scan.PNG is kept as typed. An ending that is no plot format gives nullopt, and
// that includes the 5 of "run 1.5".
std::optional<QString> TPlotWindow::PlotFileName(const QString& chosen, const QString& filter) {
  // A name ending in dots has no ending yet: it gets the filter's after one dot.
  QString name = chosen;
  while (name.endsWith(QLatin1Char('.')) && !QFileInfo(name).fileName().isEmpty()) {
    name.chop(1);
  }
  if (QFileInfo(name).suffix().isEmpty()) {
    for (const QString& suffix :
         {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}) {
      if (filter.contains(QStringLiteral("*.") + suffix)) {
        return name + QStringLiteral(".") + suffix;
      }
    }
    // The filter names none of the three formats, so PNG is taken.
    return name + QStringLiteral(".png");
  }
  if (!PlotFormatOf(name)) {
    return std::nullopt;
  }
  return name;
}

// Makes a file name from the spectrum's title, or from the file's own name where the title leaves
// nothing. The result always ends in .png; ExportBtnClick counts on those four characters.
QString TPlotWindow::SuggestedName() const {
  QString name = Current() != nullptr ? QString::fromStdString(Current()->title) : QString();
  // What a file name cannot hold, or would make it hidden or a path, becomes a blank.
  for (QChar& c : name) {
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
      c = QLatin1Char(' ');
    }
  }
  // Runs of blanks, including those just put in, shrink to one, so "a//b" becomes "a b".
  name = name.simplified();
  while (name.startsWith(QLatin1Char('.'))) {
    name.remove(0, 1);
  }
  // Trimmed last, because the cut at 120 characters can end on a blank and taking the dots off ".
  // x" leaves one in front.
  name = name.left(120).trimmed();
  if (name.isEmpty()) {
    name = QFileInfo(file_->Path()).completeBaseName();
  }
  return (name.isEmpty() ? QStringLiteral("spectrum") : name) + QStringLiteral(".png");
}

// Joins title, formula and file name with dashes, leaving out what the spectrum does not have.
// Saved, copied and printed plots all carry this line.
QString TPlotWindow::Caption() const {
  QStringList parts;
  if (const spectrum::Spectrum* s = Current(); s != nullptr) {
    if (!s->title.empty()) {
      parts << QString::fromStdString(s->title);
    }
    if (s->formula) {
      parts << QString::fromStdString(*s->formula);
    }
  }
  parts << QFileInfo(file_->Path()).fileName();
  return parts.join(QStringLiteral(" \u2014 "));
}

QImage TPlotWindow::PlotImage() const {
  return CaptionedImage(*Plot, Caption());
}

// The ending is checked before anything is written, whoever calls this and wherever the path comes
// from.
void TPlotWindow::SavePlot(const QString& path) const {
  if (!PlotFormatOf(path)) {
    throw Error("Cannot save the plot as " + path.toStdString() +
                ": the name must end in .png, .svg or .pdf");
  }
  SaveCaptioned(path, *Plot, Caption());
}

void TPlotWindow::SaveBtnClick() {
  QFileDialog dialog(this, QStringLiteral("Save Plot"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QStringList filters = {QStringLiteral("PNG image (*.png)"),
                               QStringLiteral("SVG drawing (*.svg)"),
                               QStringLiteral("PDF document (*.pdf)")};
  dialog.setNameFilters(filters);
  // The ending and the question about a file replaced are settled here, on the name the
  // plot is saved under, not by the dialog on a name of its own making.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.selectFile(SuggestedName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = dialog.selectedFiles().front();
  // Everything after this uses the completed name. If "scan" was typed and becomes scan.png, it is
  // scan.png that MayReplace asks about and SavePlot writes.
  const auto path = PlotFileName(chosen, dialog.selectedNameFilter());
  if (!path) {
    throw Error("Cannot save the plot as " + chosen.toStdString() +
                ": the name must end in .png, .svg or .pdf");
  }
  if (MayReplace(this, QStringLiteral("Save Plot"), *path)) {
    SavePlot(*path);
  }
}

// Walks the rows as the view shows them and maps each back to its row in peakTable_, so the text
// comes out in the order the user has sorted by. Blank selections are the caller's concern: with
// selectedOnly and no row selected, the list of rows is empty.
QString TPlotWindow::PeaksText(bool selectedOnly, QChar separator) const {
  std::vector<int> order;
  for (int row = 0; row < peakOrder_->rowCount(); ++row) {
    const QModelIndex index = peakOrder_->index(row, 0);
    if (!selectedOnly || Peaks->selectionModel()->isRowSelected(row, QModelIndex())) {
      order.push_back(peakOrder_->mapToSource(index).row());
    }
  }
  return peakTable_->Text(order, separator);
}

void TPlotWindow::ExportPeaks(const QString& path) const {
  // Only the ending csv gives commas; any other ending, or none, gives tabs.
  const bool csv = QFileInfo(path).suffix().toLower() == QStringLiteral("csv");
  const QByteArray text = PeaksText(false, csv ? QLatin1Char(',') : QLatin1Char('\t')).toUtf8();
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write leaves
  // an existing file as it was. The steps stop at the first failure, and a short write counts as
  // one.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
    throw Error("Cannot create file " + path.toStdString() + ": " +
                file.errorString().toStdString());
  }
}

void TPlotWindow::ExportBtnClick() {
  QString name = SuggestedName();
  // Takes off the .png that SuggestedName adds: benzene.png becomes "benzene", and the name
  // offered is "benzene peaks.csv".
  name.chop(4);
  const auto path = AskSaveName(
      this, QStringLiteral("Export Peaks"),
      {QStringLiteral("CSV (*.csv)"), QStringLiteral("Tab-separated text (*.tsv *.txt)")},
      name + QStringLiteral(" peaks.csv"));
  if (path && MayReplace(this, QStringLiteral("Export Peaks"), *path)) {
    ExportPeaks(*path);
  }
}

void TPlotWindow::PrintPlot() {
  PrintCaptioned(this, *Plot, Caption());
}

// The widget with the focus decides what is copied. From either table it is the selected rows, or
// all of them if none is selected; a table without rows falls through to the plot.
void TPlotWindow::Copy() const {
  if (Explains->hasFocus() && Explains->rowCount() > 0) {
    QApplication::clipboard()->setText(PairsText(!Explains->selectedItems().isEmpty()));
    return;
  }
  if (Peaks->hasFocus() && peakOrder_->rowCount() > 0) {
    QApplication::clipboard()->setText(
        PeaksText(Peaks->selectionModel()->hasSelection(), QLatin1Char('\t')));
    return;
  }
  // The clipboard holds the picture and the peaks as text together, so the program pasted into can
  // take the form it handles. The clipboard takes ownership of the data.
  auto* data = new QMimeData;
  data->setImageData(PlotImage());
  data->setText(Plot->VisiblePeaksText());
  QApplication::clipboard()->setMimeData(data);
}

void TPlotWindow::ShowScheme() {
  const spectrum::Spectrum* s = Current();
  if (s == nullptr) {
    return;
  }
  // An earlier scheme window is closed first, and the new one is computed from the spectrum, m*
  // and voltage as they are now.
  if (schemeWindow_) {
    schemeWindow_->close();
  }
  std::vector<double> given;
  // Only a spectrum of sticks gets the m* handed in. It has no broad peaks to measure one from, as
  // the tooltip in Explain also says.
  if (!s->continuous && mstar_ && *mstar_ > 0) {
    given.push_back(*mstar_);
  }
  auto* window =
      new TSchemeWindow(spectrum::SchemeOf(*s, given, true, Volts()), windowTitle(), this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  schemeWindow_ = window;
  // A step chosen marks its peaks and makes its m* the Metastable field's, which fills
  // the table of what explains it.
  connect(window, &TSchemeWindow::StepChosen, this,
          Guarded([this](double m1, double m2, double observed) {
            // The signal goes first and the highlight last, so that whatever the receivers do to
            // the plot on a new m*, the chosen step's two peaks end up marked.
            Q_EMIT MstarChosen(observed);
            Plot->SetHighlight(std::make_pair(m1, m2));
          }));
  window->show();
}

void TPlotWindow::ShowCompare(bool search) {
  const spectrum::Spectrum* s = Current();
  if (s == nullptr) {
    return;
  }
  if (compareWindow_) {
    compareWindow_->close();
  }
  auto* window = new TCompareWindow(*s, *file_, this);
  window->setAttribute(Qt::WA_DeleteOnClose);
  compareWindow_ = window;
  window->show();
  // The search starts only after the window is on view. Both buttons lead here and differ in this
  // step alone.
  if (search) {
    window->Search();
  }
}

// Gives the voltage typed, or nullopt if the field is empty, unfinished or out of range. The
// validator works on a copy of the text, so blanks it strips are gone before the conversion while
// the field is not touched.
std::optional<double> TPlotWindow::Volts() const {
  QString text = Voltage->text();
  int pos = 0;
  if (Voltage->validator()->validate(text, pos) != QValidator::Acceptable) {
    return std::nullopt;
  }
  bool ok = false;
  const double volts = QLocale().toDouble(text, &ok);
  return ok && volts >= kLeastVolts && volts <= kMostVolts ? std::optional(volts) : std::nullopt;
}

// The m* is stored before Explain, which reads it from mstar_. Passing nullopt empties the pair
// table and brings the prompt back.
void TPlotWindow::SetMstar(std::optional<double> mstar) {
  Plot->SetMarker(mstar);
  mstar_ = mstar;
  Explain();
}

void TPlotWindow::Explain() {
  // The table is always rebuilt from nothing, and both it and pairs_ are empty from here on. The
  // early return below therefore leaves no rows of an earlier m* behind.
  pairs_.clear();
  Explains->setRowCount(0);
  // A voltage outside the field's range is refused where it is typed: the field says so
  // and the energies stay empty.
  const bool refusedVolts = !Voltage->text().trimmed().isEmpty() && !Volts();
  // An empty field is not an error and keeps the normal colour. A typed 0 is below the range and
  // turns red, and the colour goes back as soon as the number is accepted.
  QPalette palette = Voltage->palette();
  palette.setColor(QPalette::Text, refusedVolts ? QColor(200, 0, 0)
                                                : QApplication::palette().color(QPalette::Text));
  Voltage->setPalette(palette);
  Voltage->setToolTip(
      refusedVolts
          ? QStringLiteral("Not used: the voltage must be a number from 1 to 10000000 volts")
          : QStringLiteral("The instrument's accelerating voltage in volts, for the "
                           "energy a fragmentation releases (T0.5)"));
  const spectrum::Spectrum* s = Current();
  Explains->horizontalHeaderItem(8)->setToolTip(
      s != nullptr && !s->continuous
          ? QStringLiteral("Empty: the energy released is measured from a broad peak's width, "
                           "and a spectrum of sticks has no widths")
          : QStringLiteral("The energy released, from a broad peak's width at the voltage typed"));
  // Written as a negated comparison so that a NaN is turned away too, along with zero and negative
  // values.
  if (s == nullptr || !mstar_ || !(*mstar_ > 0)) {
    ExplainsTitle->setText(QStringLiteral("What explains m*: type it, or click a broad peak"));
    return;
  }
  // The broad peak at m*, whose half width is the reach; else the search's tolerance.
  spectrum::Peak reach{*mstar_, 0, 2 * MatchTolerance};
  bool width = false;
  for (const spectrum::Peak& peak : Plot->Candidates()) {
    // A peak counts if m* lies within half its width of the apex: for an apex of 105.2 and a width
    // of 0.6, an m* of 105.4 is 0.2 away and within 0.3. The peak then replaces the default whole,
    // so the search is centred on its apex and not on the value typed. If several peaks qualify,
    // the last is used.
    if (std::fabs(peak.apex - *mstar_) <= peak.width / 2) {
      reach = peak;
      width = true;
    }
  }
  const std::optional<double> volts = Volts();
  const bool haveVolts = volts.has_value();
  // The voltage is passed on only if a broad peak was found at m*, because the energy is worked
  // out from that peak's width. Without one the pairs are still listed, with no energies.
  pairs_ = spectrum::PairsExplaining(*s, reach, true, haveVolts && width ? volts : std::nullopt);
  ExplainsTitle->setText(
      pairs_.empty()
          ? QStringLiteral("Nothing in the spectrum explains m* %1").arg(*mstar_, 0, 'f', 2)
          : QStringLiteral("What explains m* %1 (within %2)")
                .arg(*mstar_, 0, 'f', 2)
                .arg(reach.width / 2, 0, 'f', 3));
  ExplainsTitle->setToolTip(ExplainsTitle->text());
  if (refusedVolts) {
    ExplainsTitle->setText(ExplainsTitle->text() +
                           QStringLiteral("; the voltage must be from 1 to 10000000 V"));
  }
  // The rows have to exist before setItem can fill them.
  Explains->setRowCount(static_cast<int>(pairs_.size()));
  for (std::size_t i = 0; i < pairs_.size(); ++i) {
    const spectrum::PeakPair& pair = pairs_[i];
    const auto m1 = static_cast<std::int64_t>(pair.m1);
    const auto m2 = static_cast<std::int64_t>(pair.m2);
    const spectrum::Composition* molecule = molecule_ ? &*molecule_ : nullptr;
    // The loss's exact formulas where both peaks carry a measured m/z, else its nominal
    // hint; a pair that only changes its charge loses nothing.
    std::optional<std::string> exact;
    // Only pairs with equal charges are tried here. If no measured formula comes back, exact stays
    // empty and the nominal hint takes its place, provided the pair dissociates; otherwise the
    // "May be" cell is left blank.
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
      // Columns 2 and 4, the charges and the "May be" text, stay left-aligned; the others are
      // lined up at the right.
      if (column != 2 && column != 4) {
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      Explains->setItem(static_cast<int>(i), column, item);
    }
  }
  Explains->resizeColumnsToContents();
}

// Gives the table as tab-separated lines, headed by the column titles even if no row follows.
QString TPlotWindow::PairsText(bool selectedOnly) const {
  QStringList lines;
  QStringList head;
  for (int column = 0; column < Explains->columnCount(); ++column) {
    head << Explains->horizontalHeaderItem(column)->text();
  }
  lines << head.join(QLatin1Char('\t'));
  for (int row = 0; row < Explains->rowCount(); ++row) {
    // The table selects whole rows, so the first cell speaks for its row. Explain fills each cell
    // of each row, which is why the items are used here without a check for null.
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
