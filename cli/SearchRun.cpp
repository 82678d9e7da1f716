#include "SearchRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Errors.h"
#include "Pipeline.h"
#include "RecordFormat.h"
#include "SpectrumRun.h"
#include "io/InputFile.h"
#include "io/Text.h"
#include "spectrum/KeepBest.h"
#include "spectrum/Peaks.h"
#include "spectrum/QueryScores.h"
#include "spectrum/Similarity.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel::cli {
namespace {

// The whole m/z up to which m^a is kept in a table (EI libraries end well below).
constexpr std::uint32_t kWholeMzTable = 4096;

struct Hit {
  std::size_t index = 0;
  std::string title;
  spectrum::Comparison scores;
  double key = 0;
};

}  // namespace

int RunSearch(const Options& options) {
  bool refusals = false;
  const auto score = spectrum::ScoreNamed(options.score).value_or(spectrum::Score::kMatchFactor);
  const spectrum::Spectrum query = LoadChosenSpectrum(options, refusals);
  const spectrum::CompareOptions& compare = options.compare;
  const InputFile file(options.secondFile, spectrum::ShownFileName(options.secondFile));
  spectrum::SpectrumReader reader(file.get(), options.secondFile);
  // The best hits so far, a heap with the weakest on top.
  std::vector<Hit> hits;
  const auto weaker = [](const Hit& a, const Hit& b) {
    return a.key != b.key ? a.key > b.key : a.index < b.index;
  };
  const auto keep = [&](std::vector<Hit>& heap, Hit&& hit) {
    spectrum::KeepBest(heap, std::move(hit), options.top, weaker);
  };
  // The library is read here a batch of records at a time and scored on every core;
  // each batch keeps its own best, merged in order.
  constexpr std::size_t kBatch = 512;
  struct Batch {
    std::vector<spectrum::Spectrum> spectra;
    std::vector<spectrum::DataKind> kinds;
    std::size_t count = 0;
    std::string messages;
    std::vector<Hit> best;
  };
  std::size_t read = 0;
  const std::function<bool(Batch&)> fill = [&](Batch& batch) {
    batch.spectra.resize(kBatch);
    batch.kinds.assign(kBatch, spectrum::DataKind::kUnsaid);
    batch.count = 0;
    spectrum::DataKind kind = spectrum::DataKind::kUnsaid;
    while (batch.count < kBatch && reader.NextUnfinished(batch.spectra[batch.count], kind)) {
      batch.kinds[batch.count++] = kind;
    }
    read += batch.count;
    batch.messages = reader.TakeMessages();
    return batch.count != 0 || !batch.messages.empty();
  };
  // A query compared on whole m/z (its masses not accurate) is compared so with every
  // record: each record's score is then worked out in one pass over its peaks, and only
  // a record that may enter the best is compared whole (for every score and its shared
  // peaks). The modified cosine needs the whole comparison of every record.
  std::optional<spectrum::QueryScores> fast;
  if (!spectrum::AccurateMasses(spectrum::ComparedPeaks(query, nullptr)) &&
      score != spectrum::Score::kModifiedCosine) {
    fast.emplace(query, compare, kWholeMzTable);
  }
  const std::function<void(Batch&)> make = [&](Batch& batch) {
    batch.best.clear();
    for (std::size_t i = 0; i < batch.count; ++i) {
      spectrum::Spectrum& record = batch.spectra[i];
      spectrum::Finish(record, batch.kinds[i]);
      if (fast && batch.best.size() == options.top) {
        // Below the weakest kept, by more than rounding: not compared whole.
        thread_local std::vector<spectrum::Point> peaks;
        spectrum::WholeMzPeaksInto(record, peaks, nullptr);
        const double key = fast->Of(peaks, score);
        const double weakest = batch.best.front().key;
        if (key < weakest - 1e-9 * std::max(1.0, std::fabs(weakest))) {
          continue;
        }
      }
      Hit hit;
      hit.scores = spectrum::Compare(query, record, compare);
      hit.key = spectrum::ScoreOf(hit.scores, score);
      hit.index = record.index;
      hit.title = record.title;
      hit.scores.leftOut.clear();
      keep(batch.best, std::move(hit));
    }
  };
  const std::function<void(Batch&)> emit = [&](Batch& batch) {
    ReportText(batch.messages);
    for (Hit& hit : batch.best) {
      keep(hits, std::move(hit));
    }
  };
  RunInOrder<Batch>(WorkerCount(), fill, make, emit);
  const bool libraryRefused = reader.Refused() != 0;
  ReportMessages(reader);
  if (read == 0) {
    throw Error(spectrum::ShownFileName(options.secondFile) + " holds no spectrum to search");
  }
  std::sort_heap(hits.begin(), hits.end(), weaker);
  RecordStream records(RecordFormat(
      options.format, {"rank", "index", "title", "cosine", "weighted_cosine", "match_factor",
                       "reverse_match_factor", "modified_cosine", "shared"}));
  const RecordFormat& shape = records.format();
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const Hit& hit = hits[i];
    records.Add({std::to_string(i + 1), std::to_string(hit.index), shape.Text(hit.title),
                 spectrum::FixedText(hit.scores.cosine, 6),
                 spectrum::FixedText(hit.scores.weightedCosine, 6),
                 spectrum::FixedText(hit.scores.matchFactor, 1),
                 spectrum::FixedText(hit.scores.reverseMatchFactor, 1),
                 spectrum::FixedText(hit.scores.modifiedCosine, 6),
                 std::to_string(hit.scores.shared.size())});
  }
  records.End();
  return refusals || libraryRefused ? 1 : 0;
}

}  // namespace quorvel::cli
