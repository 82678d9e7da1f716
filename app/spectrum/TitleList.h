#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "OpenedFile.h"

namespace quorvel {

// The titles of a file's spectra for the chooser, "7  Toluene" (the spectrum's number in
// the file, then its title), made when a row is asked for, and filtered: only the
// titles holding the filter's text, letters of either case alike (ASCII letters; other
// characters as they are). A filter that grows from the last one looks only through the
// rows that one kept, so that typing into a long library's filter stays quick.
class TTitleList : public QAbstractListModel {
 public:
  TTitleList(const TOpenedFile& file, QObject* parent);

  // The spectra up to `count` have arrived.
  void Grow(std::size_t count);
  void SetFilter(const QString& text);
  // The file's spectrum shown in `row`.
  std::size_t SpectrumAt(int row) const { return shown_[static_cast<std::size_t>(row)]; }
  // The row showing the file's spectrum `index`, or -1.
  int RowOf(std::size_t index) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  bool Matches(std::size_t index) const;

  const TOpenedFile& file_;
  std::size_t arrived_ = 0;
  std::string filter_;  // UTF-8, ASCII letters in lower case
  std::vector<std::uint32_t> shown_;
};

}  // namespace quorvel
