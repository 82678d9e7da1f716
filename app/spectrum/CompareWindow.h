#pragma once

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "OpenedFile.h"
#include "PeakPlot.h"
#include "TitleList.h"
#include "spectrum/PeakIndex.h"
#include "spectrum/Similarity.h"

namespace quorvel {

// The spectrum shown set head to tail against a reference: the spectrum on top, the
// reference mirrored below it on one m/z axis, the peaks they share in colour, the scores
// and the shared peaks beside. The reference is a record of a library: the spectrum
// window's file, or another file opened here. The library can be searched for the
// records most like the spectrum: the hits are listed with their scores, best first, and
// choosing one sets it head to tail. A search runs beside the window, with a progress
// bar and a Cancel button; a library's peaks are kept in a compact index as it is read,
// so that a search after the first reads no file but for the best few records, scored
// again exactly.
//   Keys: Ctrl+C copies the picture with the shared peaks as text, Ctrl+S saves the
//   picture (PNG, SVG or PDF), Ctrl+P prints it, Ctrl+W closes the window.
class TCompareWindow : public QWidget {
  Q_OBJECT

 public:
  // Compares `shown` with the records of `library` (the spectrum window's file, which
  // outlives this window).
  TCompareWindow(spectrum::Spectrum shown, const TOpenedFile& library, QWidget* parent);
  ~TCompareWindow() override;
  TCompareWindow(const TCompareWindow&) = delete;
  TCompareWindow& operator=(const TCompareWindow&) = delete;

  TPeakPlot* Plot;
  QLabel* LibraryName;
  QTabWidget* Lists;
  QLineEdit* Filter;
  QListView* Records;
  QPushButton* OtherFileBtn;
  QComboBox* ScoreBox;
  QPushButton* SearchBtn;
  QProgressBar* Progress;
  QPushButton* CancelBtn;
  QTableWidget* Hits;
  QLabel* Scores;
  QDoubleSpinBox* Tolerance;
  QTableWidget* SharedPeaks;
  QPushButton* SaveBtn;

  const TOpenedFile& Library() const { return *library_; }
  // Makes the library's record `record` (from 0) the reference.
  void CompareWith(std::size_t record);
  // Opens another file as the library (its records then listed and searched).
  void OpenLibrary(const QString& path);
  // Searches the library for the records scoring best by the score chosen: the index is
  // searched beside the window (once the library has been read), the best few scored
  // again from the file; Hits lists them when it is done (SearchDone).
  void Search();
  void CancelSearch();
  bool Searching() const { return searching_; }
  // The comparison shown, with its reference's record; nothing before one is chosen.
  const std::optional<spectrum::Comparison>& Result() const { return result_; }
  std::optional<std::size_t> Reference() const { return referenceRecord_; }
  // A search's hits: the record and its exact scores, best first.
  struct Hit {
    std::size_t record = 0;
    spectrum::Comparison scores;
  };
  const std::vector<Hit>& HitList() const { return hits_; }
  // The picture: the plot as shown under a caption of both titles.
  QImage Image() const;
  void SavePicture(const QString& path) const;
  // The scores and the shared peaks as tab-separated text.
  QString SharedText() const;

  // Hits shown, and records the index puts forward to be scored again exactly.
  static constexpr std::size_t kHits = 20;
  static constexpr std::size_t kRescored = 200;

 Q_SIGNALS:
  // A search has ended: with its hits, cancelled, or failed (the error display says why).
  void SearchDone();
  // The search's thread has scored the index (rough_): for the window's own use.
  void Scored();

 private:
  void SetLibrary(const TOpenedFile& library);
  void Recompare();
  void StartSearch();
  void RunSearch(const spectrum::PeakIndex& index,
                 spectrum::PeakIndex::Score score);  // on its thread
  void Searched(const std::vector<spectrum::PeakIndex::Hit>& rough, bool cancelled);
  void ShowHits();
  void ShowProgress();
  void Copy() const;
  void Print();
  void SaveBtnClick();
  QString Caption() const;
  void EndSearch();

  spectrum::Spectrum shown_;
  const TOpenedFile* library_;
  std::unique_ptr<TOpenedFile> opened_;  // a library opened here
  TTitleList* titles_ = nullptr;
  std::optional<spectrum::Spectrum> reference_;
  std::optional<std::size_t> referenceRecord_;
  std::optional<spectrum::Comparison> result_;
  std::vector<Hit> hits_;
  bool searching_ = false;
  bool searchWaits_ = false;                                     // for the library's reading to end
  spectrum::Score searchScore_ = spectrum::Score::kMatchFactor;  // of the search running
  QMetaObject::Connection libraryDone_;
  std::atomic<bool> cancel_{false};
  std::atomic<std::size_t> done_{0};
  std::thread search_;
  std::vector<spectrum::PeakIndex::Hit> rough_;  // the index's best, from the thread
  QTimer progressTimer_;
};

}  // namespace quorvel
