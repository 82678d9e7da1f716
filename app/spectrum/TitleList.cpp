/*
 * Keeps the indexes of the arrived spectra whose titles pass the filter and serves them to Qt
 * views as rows. Grow appends matches as spectra arrive and SetFilter rebuilds the rows when the
 * text changes, both between the model's begin and end calls so that attached views stay in step.
 * Both keep the indexes ascending, which RowOf's binary search needs.
 */
#include "TitleList.h"

#include <algorithm>

namespace quorvel {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

TTitleList::TTitleList(const TOpenedFile& file, QObject* parent)
    : QAbstractListModel(parent), file_(file) {}

bool TTitleList::Matches(std::size_t index) const {
  if (filter_.empty()) {
    return true;
  }
  const std::string_view title = file_.Title(index);
  // Only the title's letters are lowered here, since SetFilter has already lowered filter_.
  const auto found = std::search(title.begin(), title.end(), filter_.begin(), filter_.end(),
                                 [](char a, char b) { return Lower(a) == b; });
  return found != title.end();
}

void TTitleList::Grow(std::size_t count) {
  std::vector<std::uint32_t> added;
  for (std::size_t i = arrived_; i < count; ++i) {
    if (Matches(i)) {
      added.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // Moved on even when no title matched, so that the next Grow does not test these spectra again.
  arrived_ = std::max(arrived_, count);
  if (added.empty()) {
    return;
  }
  const int first = static_cast<int>(shown_.size());
  // Qt takes the last row as inclusive: with 3 rows shown and 2 added, rows 3 to 4.
  beginInsertRows(QModelIndex(), first, first + static_cast<int>(added.size()) - 1);
  shown_.insert(shown_.end(), added.begin(), added.end());
  endInsertRows();
}

void TTitleList::SetFilter(const QString& text) {
  std::string filter = text.toStdString();
  std::transform(filter.begin(), filter.end(), filter.begin(), Lower);
  if (filter == filter_) {
    return;
  }
  // A title holding the new text also holds any part of it, so going from "tol" to "tolu" can only
  // drop rows. An empty old filter counts as narrowing too, as shown_ then has every arrived
  // index.
  const bool narrows = filter.find(filter_) != std::string::npos;
  filter_ = std::move(filter);
  std::vector<std::uint32_t> shown;
  if (narrows) {
    for (const std::uint32_t index : shown_) {
      if (Matches(index)) {
        shown.push_back(index);
      }
    }
  } else {
    for (std::size_t i = 0; i < arrived_; ++i) {
      if (Matches(i)) {
        shown.push_back(static_cast<std::uint32_t>(i));
      }
    }
  }
  if (shown == shown_) {
    return;  // the same rows: nothing for the view to lay out again
  }
  beginResetModel();
  shown_ = std::move(shown);
  endResetModel();
}

int TTitleList::RowOf(std::size_t index) const {
  const auto found = std::lower_bound(shown_.begin(), shown_.end(), index);
  return found != shown_.end() && *found == index ? static_cast<int>(found - shown_.begin()) : -1;
}

int TTitleList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant TTitleList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() ||
      (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole)) {
    return {};
  }
  const std::size_t spectrum = SpectrumAt(index.row());
  const std::string_view title = file_.Title(spectrum);
  return QStringLiteral("%1  %2")
      .arg(file_.Number(spectrum))
      .arg(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

}  // namespace quorvel
