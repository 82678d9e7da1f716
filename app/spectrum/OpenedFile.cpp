#include "OpenedFile.h"

#include <QFile>
#include <exception>

#include "Errors.h"
#include "InputFile.h"
#include "SpectrumReader.h"

namespace quorvel {
namespace {

// Spectra handed to the window at a time, after the first.
constexpr std::size_t kStretch = 4096;

}  // namespace

TOpenedFile::TOpenedFile(const QString& path, QObject* parent)
    : QObject(parent), path_(path), reader_([this] { Read(); }) {}

TOpenedFile::~TOpenedFile() {
  stopping_ = true;
  reader_.join();
}

void TOpenedFile::Read() {
  // Everything the thread makes reaches the window through queued calls, in order, on
  // the window's thread; nothing here touches what the window reads.
  const auto deliver = [this](auto&& work) {
    QMetaObject::invokeMethod(this, std::forward<decltype(work)>(work), Qt::QueuedConnection);
  };
  std::string messages;
  std::size_t refused = 0;
  std::string failure;
  try {
    const InputFile file(QFile::encodeName(path_).toStdString(), path_.toStdString());
    spectrum::SpectrumReader reader(file.get(), path_.toStdString());
    std::vector<spectrum::Spectrum> stretch;
    // Hands the spectra read so far to the window, which adds them to its own.
    const auto hand = [&](std::vector<spectrum::Spectrum>& spectra) {
      deliver([this, batch = std::move(spectra)]() mutable {
        const std::size_t at = spectra_.size();
        for (auto& s : batch) {
          spectra_.push_back(std::move(s));
        }
        Q_EMIT Arrived(at, batch.size());
      });
      spectra = {};
    };
    spectrum::Spectrum spectrum;
    bool first = true;
    while (!stopping_ && reader.Next(spectrum)) {
      spectrum.points.shrink_to_fit();
      stretch.push_back(std::move(spectrum));
      spectrum = spectrum::Spectrum{};
      if (first || stretch.size() == kStretch) {
        first = false;
        hand(stretch);
      }
    }
    if (!stretch.empty()) {
      hand(stretch);
    }
    messages = reader.TakeMessages();
    refused = reader.Refused();
  } catch (const std::exception& error) {
    failure = std::string(MessageOf(error));
  }
  deliver([this, messages = QString::fromStdString(messages), refused,
           failure = QString::fromStdString(failure)] {
    messages_ = messages;
    refused_ = refused;
    failure_ = failure;
    finished_ = true;
    Q_EMIT Done();
  });
}

}  // namespace quorvel
