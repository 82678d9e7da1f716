#pragma once

#include <QStyledItemDelegate>

namespace quorvel {

// Paints a list line whose TAB characters advance to tab stops at a fixed distance:
// every 12.5 average character widths of the list's font (50 dialog units), so the
// fields of the result rows stand in columns under their headings.
class TabStopDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  static constexpr double kAverageCharsPerStop = 12.5;
  // The role by which a line asks for the mark of a row the open spectrum supports
  // (TListBoxModel::SupportedRole).
  static constexpr int kSupportedRole = Qt::UserRole + 1;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quorvel
