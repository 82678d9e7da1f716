#include "Unit1.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "ErrorDisplay.h"
#include "Errors.h"
#include "Export.h"
#include "HelpText.h"
#include "HomePage.h"
#include "RegionalSettings.h"
#include "icons/quorvel.xpm"
#include "search/CandidateTable.h"
#include "search/FieldNumber.h"

namespace quorvel {
namespace {

constexpr int kClientWidth = 416;  // the outer 424 x 288 less a 4-pixel frame and caption
constexpr int kClientHeight = 261;
constexpr int kStatusBarTop = 242;
constexpr int kStatusBarHeight = 19;
constexpr int kDesignLeft = 119;  // the outer frame's top left corner on the screen
constexpr int kDesignTop = 142;
constexpr int kDesignOuterWidth = 424;
constexpr int kDesignOuterHeight = 288;
constexpr double kInitialMstar = 356.58;
constexpr double kInitialMion = 386;

QFont SansFont(int pixelHeight) {
  // The layout is drawn for the narrow Windows sans fonts. Where "MS Sans Serif" is not
  // installed, take a sans font of the same widths (Liberation Sans is Arial's metric
  // twin) before fontconfig's default, which is wide enough to clip the captions.
  static const bool substituted = [] {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
    return true;
  }();
  (void)substituted;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelHeight);
  return font;
}

struct LabelPlace {
  const char* name;
  int left, top, width, height;
  const char* text;
};

// Label1 ... Label8, in that order: the field captions and the column headings.
constexpr std::array<LabelPlace, 8> kLabels = {{
    {"Label1", 8, 8, 70, 16, "Metastable:"},
    {"Label2", 24, 56, 29, 16, "Error"},
    {"Label3", 240, 56, 54, 16, "[M1 - M2]"},
    {"Label4", 104, 56, 18, 16, "M1"},
    {"Label5", 184, 56, 18, 16, "M2"},
    {"Label6", 136, 56, 31, 16, "------>"},
    {"Label7", 312, 56, 67, 16, "Metastable"},
    {"Label8", 8, 32, 80, 16, "Molecular Ion"},
}};

struct LinkPlace {
  const char* name;
  int left, top;
  const char* caption;
  const char* address;
};

// URLLink1 ... URLLink4: the reference documents and the program's user guide, which
// stands in for a home page. Each label fits its size to its caption.
constexpr std::array<LinkPlace, 4> kLinks = {{
    {"URLLink1", 232, 224, "Introduction to Mass Spectroscopy",
     "https://doi.org/10.1351/PAC-REC-06-04-06"},
    {"URLLink2", 232, 208, "Fragmentation in Mass Spectrometry",
     "https://doi.org/10.1351/goldbook.F02507"},
    {"URLLink3", 64, 208, "Homepage Pravix", nullptr},  // the user guide, see HomePage.h
    {"URLLink4", 64, 224, "Wikipedia Mass Spectrometry",
     "https://en.wikipedia.org/wiki/Mass_spectrometry"},
}};

// The top left corner for a window of the design's outer size: `design` where the whole
// window lies on the available part of the screen there, otherwise moved the least that
// brings it wholly on screen (its top left corner first, for a screen smaller than it).
QPoint PlaceOnScreen(QPoint design) {
  const QScreen* screen = QGuiApplication::screenAt(design);
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return design;
  }
  const QRect available = screen->availableGeometry();
  const int left =
      std::max(available.left(),
               std::min(design.x(), available.left() + available.width() - kDesignOuterWidth));
  const int top =
      std::max(available.top(),
               std::min(design.y(), available.top() + available.height() - kDesignOuterHeight));
  return {left, top};
}

// The path of what is dragged where it is one local file; the window takes no other.
std::optional<QString> OneLocalFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() == 1 && urls.front().isLocalFile()) {
    return urls.front().toLocalFile();
  }
  return std::nullopt;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Quorvel  V1.0"));
  setFont(SansFont(11));
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  move(PlaceOnScreen(QPoint(kDesignLeft, kDesignTop)));

  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    const LabelPlace& place = kLabels[i];
    auto* label = new QLabel(QString::fromLatin1(place.text), this);
    label->setObjectName(QString::fromLatin1(place.name));
    label->setFont(SansFont(13));
    // A label sizes itself to its caption in the font it gets, so that no font clips
    // it; the design's size is the least it takes.
    const QSize caption = label->sizeHint();
    label->setGeometry(place.left, place.top, std::max(place.width, caption.width()),
                       std::max(place.height, caption.height()));
    Labels[i] = label;
  }

  // Navy and underlined, red and plain while the pointer is over them.
  QFont linkFont = SansFont(11);
  linkFont.setUnderline(true);
  const TFont normal{linkFont, QColor(0, 0, 128)};
  const TFont focus{SansFont(11), QColor(255, 0, 0)};
  for (std::size_t i = 0; i < kLinks.size(); ++i) {
    const LinkPlace& place = kLinks[i];
    auto* link = new TURLLink(this);
    link->setObjectName(QString::fromLatin1(place.name));
    link->move(place.left, place.top);
    link->SetFont(normal);
    link->FocusFont = focus;
    link->Link = place.address != nullptr ? place.address : HomePageAddress();
    link->SetCaption(QString::fromLatin1(place.caption));
    URLLinks[i] = link;
  }

  MSEdit = new TPosFloatEdit(this);
  MSEdit->setObjectName(QStringLiteral("MSEdit"));
  MSEdit->setGeometry(96, 8, 65, 21);
  MSEdit->setToolTip(QStringLiteral("Input mass of\nMetastable ion."));
  MSEdit->SetAsFloat(kInitialMstar);

  M_ionEdit = new TPosFloatEdit(this);
  M_ionEdit->setObjectName(QStringLiteral("M_ionEdit"));
  M_ionEdit->setGeometry(96, 32, 65, 21);
  M_ionEdit->setToolTip(QStringLiteral("Input M+ exact \nor estimate."));
  M_ionEdit->SetAsFloat(kInitialMion);

  const auto button = [this](const char* name, const QString& text, QRect place) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
  };
  CalcBtn = button("CalcBtn", QStringLiteral("&Calculate"), {168, 16, 65, 33});
  CalcBtn->setToolTip(QStringLiteral("Produce a list of\npossible combinations."));
  ExportBtn = button("ExportBtn", QStringLiteral("Export (TAB)"), {232, 16, 81, 33});
  ExportBtn->setToolTip(QStringLiteral("TAB - delimited file\nfor import in Excel"));
  HlpBtn = button("HlpBtn", QStringLiteral("&Help"), {312, 16, 49, 33});
  QuitBtn = button("QuitBtn", QStringLiteral("&Quit"), {360, 16, 51, 33});

  ListBox = new TListBox(this);
  ListBox->setObjectName(QStringLiteral("ListBox"));
  ListBox->setGeometry(8, 72, 401, 129);

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(8, 208, 49, 33);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QPixmap icon(quorvel_xpm);
  Image1->setPixmap(icon);
  setWindowIcon(icon);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(true);
  auto* notice = new QLabel(
      QStringLiteral("Version 1.0 | Freeware | Mass Spectrometry metastable ions"), StatusBar);
  StatusBar->addWidget(notice, 1);
  StatusBar->setGeometry(0, kStatusBarTop, kClientWidth, kStatusBarHeight);
  // The bar covers the list when the frame is made lower than the design: it paints its
  // own background, so its text never mixes with the rows beneath.
  StatusBar->setAutoFillBackground(true);
  StatusBar->raise();

  // What a screen reader gets: each field named by its caption (the caption's buddy,
  // and the name without its colon) with its hint as description, the list, the picture
  // and the status bar named. Nothing of it shows on screen.
  Labels[0]->setBuddy(MSEdit);
  Labels[7]->setBuddy(M_ionEdit);
  MSEdit->setAccessibleName(QStringLiteral("Metastable"));
  MSEdit->setAccessibleDescription(QStringLiteral("Input mass of Metastable ion."));
  M_ionEdit->setAccessibleName(QStringLiteral("Molecular Ion"));
  M_ionEdit->setAccessibleDescription(QStringLiteral("Input M+ exact or estimate."));
  CalcBtn->setAccessibleDescription(QStringLiteral("Produce a list of possible combinations."));
  ExportBtn->setAccessibleDescription(
      QStringLiteral("TAB - delimited file for import in Excel: Quorvel.TAB"));
  ListBox->setAccessibleName(QStringLiteral("Results"));
  ListBox->setAccessibleDescription(QStringLiteral("Columns: Error, M1, M2, M1 - M2, Metastable"));
  Image1->setAccessibleName(QStringLiteral("Quorvel"));
  StatusBar->setAccessibleName(QStringLiteral("Status"));
  notice->setAccessibleName(notice->text());

  // Tab order: m*, Calculate, the list, Help, Quit, Export, M+, and after them the four
  // links, which Enter or Space opens.
  const std::array<QWidget*, 11> tabOrder = {MSEdit,      CalcBtn,     ListBox,    HlpBtn,
                                             QuitBtn,     ExportBtn,   M_ionEdit,  URLLinks[2],
                                             URLLinks[3], URLLinks[1], URLLinks[0]};
  for (TURLLink* link : URLLinks) {
    link->setFocusPolicy(Qt::TabFocus);
  }
  for (std::size_t i = 1; i < tabOrder.size(); ++i) {
    QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
  }
  // The first stop has the focus when the window opens (the links, made before the
  // fields, would otherwise come first in the chain).
  MSEdit->setFocus(Qt::OtherFocusReason);

  connect(CalcBtn, &QPushButton::clicked, this, Guarded([this](bool) { CalcBtnClick(); }));
  connect(ExportBtn, &QPushButton::clicked, this, Guarded([this](bool) { ExportBtnClick(); }));
  connect(HlpBtn, &QPushButton::clicked, this, Guarded([this](bool) { HlpBtnClick(); }));
  connect(QuitBtn, &QPushButton::clicked, this, Guarded([this](bool) { QuitBtnClick(); }));

  // Spectra: dropped on the window or opened with Ctrl+O. None of this shows until a
  // spectrum is open.
  setAcceptDrops(true);
#if defined(__GLIBC__)
  trim_.setSingleShot(true);
  connect(&trim_, &QTimer::timeout, this, [] { malloc_trim(0); });
#endif
  auto* openKey = new QShortcut(QKeySequence::Open, this);
  connect(openKey, &QShortcut::activated, this, Guarded([this] { OpenSpectrumDialog(); }));
  connect(MSEdit, &QLineEdit::textChanged, this, Guarded([this](const QString&) { ShowMarker(); }));
  connect(ListBox, &QAbstractItemView::entered, this,
          Guarded([this](const QModelIndex& index) { HighlightRow(index); }));
  connect(ListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
          Guarded([this](const QModelIndex& index, const QModelIndex&) { HighlightRow(index); }));

  RunHandler([this] { FormCreate(); });
}

TForm1::~TForm1() {
  delete PlotWindow;
}

void TForm1::FormCreate() {
  HlpBtnClick();
}

void TForm1::CalcBtnClick() {
  ListBox->Clear();
  ListBox->SetSorted(true);
  const double mstar = MSEdit->AsFloat();
  const double mion = M_ionEdit->AsFloat();
  CandidateTable rows;
  try {
    CandidateTable::Calculate(mstar, mion, rows);
  } catch (const FloatingPointError&) {
    ListBox->SetRows(std::move(rows));  // the rows found before the fault stay
    throw;
  }
  ListBox->SetRows(std::move(rows));
}

void TForm1::ExportBtnClick() {
  ExportLines(ListBox->Lines(), QString::fromLatin1(ExportFileName));
  // The file is complete and closed before the confirmation appears. Like the error
  // display, the box belongs to the application and stands in the middle of the screen.
  QMessageBox box(QMessageBox::Information, QStringLiteral("Information"),
                  QStringLiteral("Quorvel.TAB has been saved for import in EXCEL."),
                  QMessageBox::Ok);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.setAccessibleDescription(box.text());  // an alert, read with its whole message
  box.exec();
}

void TForm1::HlpBtnClick() {
  ListBox->Clear();
  ListBox->SetSorted(false);
  for (const std::string_view line : HelpLines) {
    ListBox->AddLine(std::string(line));
  }
}

void TForm1::QuitBtnClick() {
  QCoreApplication::quit();
}

void TForm1::OpenSpectrum(const QString& path) {
  delete PlotWindow;
  PlotWindow = nullptr;
  ListBox->SetSpectrum(std::nullopt);
  auto* window = new TPlotWindow(std::make_unique<TOpenedFile>(path), this);
  PlotWindow = window;
  connect(window, &TPlotWindow::SpectrumChanged, this, Guarded([this] { SpectrumShown(); }));
  connect(&window->File(), &TOpenedFile::Done, this, Guarded([this] { SpectrumDone(); }));
  connect(window, &TPlotWindow::MionChosen, this,
          Guarded([this](double mion) { M_ionEdit->SetAsFloat(mion); }));
  connect(window, &TPlotWindow::MstarChosen, this,
          Guarded([this](double mstar) { MSEdit->SetAsFloat(mstar); }));
  connect(window, &QObject::destroyed, this, [this, window] {
    if (PlotWindow == window) {
      PlotWindow = nullptr;
      ListBox->SetSpectrum(std::nullopt);
      ListBox->setMouseTracking(false);
    }
#if defined(__GLIBC__)
    // What the window's file and its widgets took goes back to the system, not only to
    // the heap: once the whole window is gone (its children go after this signal).
    trim_.start(0);
#endif
  });
  window->setAttribute(Qt::WA_DeleteOnClose);
  ListBox->setMouseTracking(true);  // for the row under the pointer, while it is open
  // Beside the calculator, never over its controls where the screen has room. The place
  // is set before the window is shown, so that the window manager maps it there instead
  // of placing it by its own rule while a later move is still on its way.
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  window->PlaceBeside(outer,
                      QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                               outer.right() - inner.right(), outer.bottom() - inner.bottom()));
  window->show();
}

void TForm1::OpenSpectrumDialog() {
  QFileDialog dialog(this, QStringLiteral("Open Spectrum"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters({QStringLiteral("Spectra (*.jdx *.dx *.jcamp *.jcm *.msp *.txt *.csv "
                                        "*.tsv *.tab)"),
                         QStringLiteral("All files (*)")});
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    OpenSpectrum(dialog.selectedFiles().front());
  }
}

void TForm1::SpectrumShown() {
  const spectrum::WholeMasses* masses = PlotWindow != nullptr ? PlotWindow->Masses() : nullptr;
  ListBox->SetSpectrum(masses != nullptr ? std::optional(*masses) : std::nullopt,
                       PlotWindow != nullptr ? PlotWindow->Molecule() : std::nullopt);
  ShowMarker();
}

void TForm1::SpectrumDone() {
  if (PlotWindow == nullptr) {
    return;
  }
  const TOpenedFile& file = PlotWindow->File();
  if (file.Count() != 0) {
    if (file.Refused() != 0) {
      PlotWindow->Status->setToolTip(file.Messages().trimmed());
    }
    return;
  }
  // Nothing could be read: the reader's message, and no window.
  QString message = file.Failure().isEmpty() ? file.Messages().trimmed() : file.Failure();
  if (message.isEmpty()) {
    message = file.Path() + QStringLiteral(": the file holds no spectrum");
  }
  PlotWindow->close();
  throw Error(message.toStdString());
}

void TForm1::ShowMarker() {
  if (PlotWindow == nullptr) {
    return;
  }
  // Read quietly: the field itself reports text that is no number.
  std::optional<double> mstar;
  try {
    mstar = FloatFromFieldText(MSEdit->text().toStdString(), CurrentSeparators());
  } catch (const Error&) {
  }
  PlotWindow->SetMstar(mstar);
}

void TForm1::HighlightRow(const QModelIndex& index) {
  if (PlotWindow == nullptr || !index.isValid()) {
    return;
  }
  PlotWindow->Plot->SetHighlight(ListBox->Lines().RowMasses(static_cast<std::size_t>(index.row())));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (OneLocalFile(*event->mimeData())) {
    event->acceptProposedAction();
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  if (const auto path = OneLocalFile(*event->mimeData())) {
    event->acceptProposedAction();
    RunHandler([&] { OpenSpectrum(*path); });
  }
}

void TForm1::ReadRegionalSettings() {
  const NumberSeparators before = CurrentSeparators();
  const NumberSeparators now = ReadUserSeparators();
  SetCurrentSeparators(now);
  MSEdit->TranslateSeparators(before, now);
  M_ionEdit->TranslateSeparators(before, now);
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) {
    RunHandler([this] { ReadRegionalSettings(); });
  }
  QWidget::changeEvent(event);
  // The window has no maximise button. Window managers that offer one anyway (openbox
  // does for every resizable window, whatever its hints) find the state undone.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) != 0) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the status bar follows the frame, docked across the bottom edge.
  StatusBar->setGeometry(0, height() - kStatusBarHeight, width(), kStatusBarHeight);
}

}  // namespace quorvel
