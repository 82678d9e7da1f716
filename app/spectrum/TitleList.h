#pragma once

#include <QAbstractListModel>
#include <deque>

#include "Spectrum.h"

namespace quorvel {

// The titles of a file's spectra for the chooser, made from the spectra when a row is
// asked for: "7  Toluene" (the spectrum's number in the file, then its title).
class TTitleList : public QAbstractListModel {
 public:
  TTitleList(const std::deque<spectrum::Spectrum>& spectra, QObject* parent)
      : QAbstractListModel(parent), spectra_(spectra) {}

  // The spectra up to `count` have arrived.
  void Grow(std::size_t count) {
    if (count <= shown_) {
      return;
    }
    beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(count) - 1);
    shown_ = count;
    endInsertRows();
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= shown_ ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
      return {};
    }
    const spectrum::Spectrum& s = spectra_[static_cast<std::size_t>(index.row())];
    return QStringLiteral("%1  %2").arg(s.index).arg(QString::fromStdString(s.title));
  }

 private:
  const std::deque<spectrum::Spectrum>& spectra_;
  std::size_t shown_ = 0;
};

}  // namespace quorvel
