#include "OpenedFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>

#include "Errors.h"
#include "io/InputFile.h"
#include "spectrum/IndexBuilder.h"
#include "spectrum/SpectrumReader.h"

namespace quorvel {
namespace {

// Spectra handed to the window at a time, after the first.
constexpr std::size_t kStretch = 4096;

// A fingerprint of a spectrum's points, to know its record again: any change of a m/z
// or an intensity changes it (but for one in 2^64).
std::uint64_t Fingerprint(const spectrum::Spectrum& spectrum) {
  std::uint64_t hash = 0x9e3779b97f4a7c15U;
  const auto mix = [&hash](double value) {
    hash = (hash ^ std::bit_cast<std::uint64_t>(value)) * 0xff51afd7ed558ccdU;
    hash ^= hash >> 32;
  };
  for (const spectrum::Point& point : spectrum.points) {
    mix(point.mz);
    mix(point.intensity);
  }
  return hash;
}

}  // namespace

TOpenedFile::TOpenedFile(const QString& path, QObject* parent)
    : QObject(parent), path_(path), stamp_(StampNow()) {
  connect(this, &TOpenedFile::Posted, this, &TOpenedFile::RunPosted, Qt::QueuedConnection);
  reader_ = std::thread([this] { Read(); });
}

void TOpenedFile::RunPosted() {
  std::deque<std::function<void()>> work;
  {
    const std::lock_guard<std::mutex> lock(postedLock_);
    work.swap(posted_);
  }
  for (auto& done : work) {
    done();
  }
}

TOpenedFile::~TOpenedFile() {
  stopping_ = true;
  reader_.join();
}

TOpenedFile::Stamp TOpenedFile::StampNow() const {
  const QFileInfo info(path_);
  if (!info.exists()) {
    return {};
  }
  return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::string_view TOpenedFile::Title(std::size_t i) const {
  const Entry& entry = entries_[i];
  return std::string_view(titles_).substr(entry.titleBegin, entry.titleSize);
}

spectrum::Spectrum TOpenedFile::Load(std::size_t i) const {
  if (!indexed_) {
    return held_[i];
  }
  const Entry& entry = entries_[i];
  const std::string changed =
      path_.toStdString() + " has changed since it was opened: open it again";
  if (StampNow() != stamp_) {
    throw Error(changed);
  }
  const InputFile file(QFile::encodeName(path_).toStdString(), path_.toStdString());
  if (std::fseek(file.get(), static_cast<long>(entry.offset), SEEK_SET) != 0) {
    throw Error(changed);
  }
  spectrum::SpectrumReader reader(file.get(), path_.toStdString());
  spectrum::Spectrum spectrum;
  if (!reader.Next(spectrum) || spectrum.title != Title(i) ||
      spectrum.points.size() != entry.points || Fingerprint(spectrum) != entry.fingerprint) {
    throw Error(changed);
  }
  spectrum.index = entry.number;
  return spectrum;
}

void TOpenedFile::Read() {
  // Everything the thread makes reaches the window as work queued here, done in order
  // on the window's thread when Posted arrives there; nothing here touches what the
  // window reads.
  const auto deliver = [this](std::function<void()> work) {
    {
      const std::lock_guard<std::mutex> lock(postedLock_);
      posted_.push_back(std::move(work));
    }
    Q_EMIT Posted();
  };
  std::string messages;
  std::size_t refused = 0;
  std::string failure;
  // The index is built here and handed over with Done; the window's thread reads built_
  // only once the Done posted after the last write has reached it.
  built_ = std::make_unique<spectrum::PeakIndex>();
  // The spectra's peaks go into it on a thread of its own, beside the reading.
  spectrum::IndexBuilder index(*built_);
  try {
    const InputFile file(QFile::encodeName(path_).toStdString(), path_.toStdString());
    spectrum::SpectrumReader reader(file.get(), path_.toStdString());
    // A stretch: the entries and titles of its spectra, and the spectra themselves where
    // the file is not indexed.
    std::vector<Entry> entries;
    std::string titles;
    std::vector<spectrum::Spectrum> spectra;
    bool indexed = false;
    const auto hand = [&] {
      deliver([this, indexed, entries = std::move(entries), titles = std::move(titles),
               spectra = std::move(spectra)]() mutable {
        const std::size_t at = entries_.size();
        indexed_ = indexed;
        for (Entry& entry : entries) {
          entry.titleBegin += titles_.size();
          entries_.push_back(entry);
        }
        titles_ += titles;
        for (auto& s : spectra) {
          held_.push_back(std::move(s));
        }
        Q_EMIT Arrived(at, entries.size());
      });
      entries = {};
      titles = {};
      spectra = {};
    };
    spectrum::Spectrum spectrum;
    bool first = true;
    while (!stopping_ && reader.Next(spectrum)) {
      indexed = reader.RecordsStandAlone();
      index.Add(spectrum);
      if (entries.size() % 256 == 0) {
        bytesRead_.store(static_cast<std::uint64_t>(std::max(0L, std::ftell(file.get()))),
                         std::memory_order_relaxed);
      }
      entries.push_back(Entry{spectrum.offset, static_cast<std::uint32_t>(spectrum.index),
                              static_cast<std::uint32_t>(spectrum.points.size()),
                              indexed ? Fingerprint(spectrum) : 0, titles.size(),
                              static_cast<std::uint32_t>(spectrum.title.size())});
      titles += spectrum.title;
      if (!indexed) {
        spectrum.points.shrink_to_fit();
        spectra.push_back(std::move(spectrum));
        spectrum = spectrum::Spectrum{};
      }
      if (first || entries.size() == kStretch) {
        first = false;
        hand();
      }
    }
    if (!entries.empty()) {
      hand();
    }
    messages = reader.TakeMessages();
    refused = reader.Refused();
    if (!stopping_ && StampNow() != stamp_) {
      // Cut short or rewritten while it was read: what was read may not be the file.
      failure = path_.toStdString() + " has changed while it was read: open it again";
    }
  } catch (const std::exception& error) {
    failure = std::string(MessageOf(error));
  }
  index.Finish();
  deliver([this, messages = QString::fromStdString(messages), refused,
           failure = QString::fromStdString(failure)] {
    index_ = std::move(built_);
    messages_ = messages;
    refused_ = refused;
    failure_ = failure;
    finished_ = true;
    Q_EMIT Done();
  });
}

}  // namespace quorvel
