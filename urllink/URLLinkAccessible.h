#pragma once

#include <QAccessibleWidget>

namespace quorvel {

class TURLLink;

// What a screen reader gets of a hyperlink label: the link role, the caption as its name,
// the address as its description, and one action, press, that does what a click does.
class TURLLinkAccessible : public QAccessibleWidget {
 public:
  explicit TURLLinkAccessible(TURLLink* link);

  QString text(QAccessible::Text kind) const override;
  QStringList actionNames() const override;
  void doAction(const QString& action) override;

  // Makes Qt's accessibility ask this class for every TURLLink; done once, by the first
  // label made.
  static void Install();
};

}  // namespace quorvel
