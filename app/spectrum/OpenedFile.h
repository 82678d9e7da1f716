#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "Spectrum.h"

namespace quorvel {

// The spectra of one file, read on a thread of their own so that a library of hundreds of
// thousands opens without holding the window up: they arrive a stretch at a time
// (Arrived), the first as soon as it is read, and Done says how the reading ended.
class TOpenedFile : public QObject {
  Q_OBJECT

 public:
  // Starts reading `path`.
  explicit TOpenedFile(const QString& path, QObject* parent = nullptr);
  ~TOpenedFile() override;
  TOpenedFile(const TOpenedFile&) = delete;
  TOpenedFile& operator=(const TOpenedFile&) = delete;

  const QString& Path() const { return path_; }
  // The spectra that have arrived, in the file's order.
  const std::deque<spectrum::Spectrum>& Spectra() const { return spectra_; }
  bool Finished() const { return finished_; }
  // After Done: the messages of refused spectra ("FILE:LINE: ..."), how many were
  // refused, and the error that ended the reading ("" if none).
  const QString& Messages() const { return messages_; }
  std::size_t Refused() const { return refused_; }
  const QString& Failure() const { return failure_; }

 Q_SIGNALS:
  void Arrived(std::size_t first, std::size_t count);
  void Done();

 private:
  void Read();  // on the reading thread

  QString path_;
  std::deque<spectrum::Spectrum> spectra_;  // a deque: what the plot points at stays put
  bool finished_ = false;
  QString messages_;
  std::size_t refused_ = 0;
  QString failure_;
  std::atomic<bool> stopping_{false};
  std::thread reader_;
};

}  // namespace quorvel
