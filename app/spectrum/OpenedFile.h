#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "spectrum/PeakIndex.h"
#include "spectrum/Spectrum.h"

namespace quorvel {

// The spectra of one file, read on a thread of their own so that a library of hundreds of
// thousands opens without holding the window up: they arrive a stretch at a time
// (Arrived), the first as soon as it is read, and Done says how the reading ended. Of a
// library whose records stand on their own (MSP, MassBank) only each record's place in
// the file and its title are kept, and a spectrum is read again when it is asked for;
// the spectra of other files are held. Every spectrum's peaks also go into a compact
// index, in the same pass, for searching the file as a library.
class TOpenedFile : public QObject {
  Q_OBJECT

 public:
  // Starts reading `path`.
  explicit TOpenedFile(const QString& path, QObject* parent = nullptr);
  ~TOpenedFile() override;
  TOpenedFile(const TOpenedFile&) = delete;
  TOpenedFile& operator=(const TOpenedFile&) = delete;

  const QString& Path() const { return path_; }
  // How many spectra have arrived, and of spectrum `i` (from 0, in the file's order)
  // its title and its number in the file (from 1, refused ones counted).
  std::size_t Count() const { return entries_.size(); }
  std::string_view Title(std::size_t i) const;
  std::size_t Number(std::size_t i) const { return entries_[i].number; }
  // Spectrum `i`. Throws Error where the file cannot be read again, or has changed since
  // it was read (its size, its time, or the record found there: its title and a
  // fingerprint of its points), every time it is asked for.
  spectrum::Spectrum Load(std::size_t i) const;
  // Whether spectra are kept as places in the file rather than held.
  bool Indexed() const { return indexed_; }

  bool Finished() const { return finished_; }
  // After Done: the messages of refused spectra ("FILE:LINE: ..."), how many were
  // refused, and the error that ended the reading ("" if none).
  const QString& Messages() const { return messages_; }
  std::size_t Refused() const { return refused_; }
  const QString& Failure() const { return failure_; }
  // After Done: the peaks of every spectrum that arrived, spectrum i as record i.
  const spectrum::PeakIndex& Index() const { return *index_; }
  // While reading: how many bytes of the file have been read, and its size.
  std::uint64_t BytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }
  std::uint64_t Size() const {
    return stamp_.size > 0 ? static_cast<std::uint64_t>(stamp_.size) : 0;
  }

 Q_SIGNALS:
  void Arrived(std::size_t first, std::size_t count);
  void Done();
  // The reading thread has queued work for this object's thread (RunPosted): for its own
  // use.
  void Posted();

 private:
  // What is kept of a spectrum: where its record starts, its number, how many points it
  // has and a fingerprint of them (to know it again), and where its title stands in
  // titles_.
  struct Entry {
    std::uint64_t offset = 0;
    std::uint32_t number = 0;
    std::uint32_t points = 0;
    std::uint64_t fingerprint = 0;
    std::uint64_t titleBegin = 0;
    std::uint32_t titleSize = 0;
  };
  // The file's size and time of change, as when it was read.
  struct Stamp {
    std::int64_t size = -1;
    std::int64_t changed = 0;
    bool operator==(const Stamp&) const = default;
  };
  void Read();       // on the reading thread
  void RunPosted();  // on this object's thread
  Stamp StampNow() const;

  QString path_;
  std::vector<Entry> entries_;
  std::string titles_;
  std::deque<spectrum::Spectrum> held_;  // of a file that is not indexed
  bool indexed_ = false;
  Stamp stamp_;
  bool finished_ = false;
  QString messages_;
  std::size_t refused_ = 0;
  QString failure_;
  std::unique_ptr<spectrum::PeakIndex> index_ = std::make_unique<spectrum::PeakIndex>();
  std::unique_ptr<spectrum::PeakIndex> built_;  // by the reading thread, until Done
  std::atomic<std::uint64_t> bytesRead_{0};
  std::atomic<bool> stopping_{false};
  std::mutex postedLock_;
  std::deque<std::function<void()>> posted_;
  std::thread reader_;
};

}  // namespace quorvel
