#include "SearchRun.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Errors.h"
#include "LibraryParts.h"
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

// A part of the library as a worker read and scored it: its best hits, numbered within
// the part, and its messages.
struct SearchPart : LibraryPart {
  spectrum::Spectrum record;  // the room of the one being scored
  std::vector<Hit> best;
  std::string messages;
  std::size_t read = 0;  // records read (not refused)
};

}  // namespace

int RunSearch(const Options& options) {
  bool refusals = false;
  const auto score = spectrum::ScoreNamed(options.score).value_or(spectrum::Score::kMatchFactor);
  const spectrum::Spectrum query = LoadChosenSpectrum(options, refusals);
  const spectrum::CompareOptions& compare = options.compare;
  const std::string& path = options.secondFile;
  const InputFile file(path, spectrum::ShownFileName(path));
  // The best hits so far, a heap with the weakest on top.
  std::vector<Hit> hits;
  const auto weaker = [](const Hit& a, const Hit& b) {
    return a.key != b.key ? a.key > b.key : a.index < b.index;
  };
  const auto keep = [&](std::vector<Hit>& heap, Hit&& hit) {
    spectrum::KeepBest(heap, std::move(hit), options.top, weaker);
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
  // The weakest of the best merged so far, once there are --top of them: no record below
  // it can be among the best at the end, whichever part or batch it is read in.
  constexpr double kNone = -std::numeric_limits<double>::infinity();
  std::atomic<double> weakestMerged{kNone};
  // Finishes a record and offers it to `best`, the hits of the records read with it.
  const auto offer = [&](std::vector<Hit>& best, spectrum::Spectrum& record,
                         spectrum::DataKind kind) {
    spectrum::Finish(record, kind);
    const double weakest = std::max(best.size() == options.top ? best.front().key : kNone,
                                    weakestMerged.load(std::memory_order_relaxed));
    if (fast && weakest > kNone) {
      // Below the weakest kept, by more than rounding: not compared whole.
      thread_local std::vector<spectrum::Point> peaks;
      spectrum::WholeMzPeaksInto(record, peaks, nullptr);
      const double key = fast->Of(peaks, score);
      if (key < weakest - 1e-9 * std::max(1.0, std::fabs(weakest))) {
        return;
      }
    }
    Hit hit;
    hit.scores = spectrum::Compare(query, record, compare);
    hit.key = spectrum::ScoreOf(hit.scores, score);
    hit.index = record.index;
    hit.title = record.title;
    hit.scores.leftOut.clear();
    keep(best, std::move(hit));
  };
  // Merges a hit of a part or batch into the best.
  const auto merge = [&](Hit&& hit) {
    keep(hits, std::move(hit));
    if (hits.size() == options.top) {
      weakestMerged.store(hits.front().key, std::memory_order_relaxed);
    }
  };
  std::size_t read = 0;
  std::size_t refused = 0;

  // A large library is read in parts side by side, each part's records scored by the
  // worker that reads it; the parts' best are merged in order.
  LibraryParts::Rest rest{true, {}};
  if (WorthParts(file.get(), path)) {
    LibraryParts parts(file.get(), path);
    const std::function<bool(SearchPart&)> fill = [&](SearchPart& part) {
      return parts.Fill(part);
    };
    const std::function<void(SearchPart&)> make = [&](SearchPart& part) {
      part.best.clear();
      part.messages.clear();
      part.read = 0;
      parts.Read(part, [&](spectrum::SpectrumReader& reader) {
        spectrum::DataKind kind = spectrum::DataKind::kUnsaid;
        for (;;) {
          if (reader.NextUnfinished(part.record, kind)) {
            ++part.read;
            offer(part.best, part.record, kind);
            continue;
          }
          // A pause for the messages held, or the end, where none are held.
          const std::string messages = reader.TakeMessages();
          if (messages.empty()) {
            break;
          }
          part.messages += messages;
        }
      });
    };
    const std::function<void(SearchPart&)> emit = [&](SearchPart& part) {
      std::size_t base = 0;
      bool any = false;
      if (!parts.Number(part, base, any)) {
        return;
      }
      ReportText(part.messages);
      for (Hit& hit : part.best) {
        hit.index += base;
        merge(std::move(hit));
      }
      read += part.read;
      refused += part.refused;
    };
    // Scoring is most of the work, and each part's is its reader's: every core reads.
    const std::size_t workers = WorkerCount();
    RunInOrder<SearchPart>(workers, fill, make, emit, workers + 2, EmitOn::kWorkers);
    rest = parts.After();
  }

  // The rest, or a library too small for parts, is read here in one pass, a batch of
  // records at a time, and scored on every core; each batch keeps its own best, merged
  // in order.
  if (rest.needed) {
    spectrum::SpectrumReader reader = ReaderOfRest(file.get(), path, rest);
    constexpr std::size_t kBatch = 512;
    struct Batch {
      std::vector<spectrum::Spectrum> spectra;
      std::vector<spectrum::DataKind> kinds;
      std::size_t count = 0;
      std::string messages;
      std::vector<Hit> best;
    };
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
    const std::function<void(Batch&)> make = [&](Batch& batch) {
      batch.best.clear();
      for (std::size_t i = 0; i < batch.count; ++i) {
        offer(batch.best, batch.spectra[i], batch.kinds[i]);
      }
    };
    const std::function<void(Batch&)> emit = [&](Batch& batch) {
      ReportText(batch.messages);
      for (Hit& hit : batch.best) {
        merge(std::move(hit));
      }
    };
    RunInOrder<Batch>(WorkerCount(), fill, make, emit);
    refused += reader.Refused();
    ReportMessages(reader);
  }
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
  return refusals || refused != 0 ? 1 : 0;
}

}  // namespace quorvel::cli
