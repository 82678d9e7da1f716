#include "URLLinkAccessible.h"

#include "URLLink.h"

namespace quorvel {
namespace {

QAccessibleInterface* Factory(const QString& className, QObject* object) {
  if (className == QLatin1String("quorvel::TURLLink") && object != nullptr &&
      object->isWidgetType()) {
    return new TURLLinkAccessible(static_cast<TURLLink*>(object));
  }
  return nullptr;
}

}  // namespace

TURLLinkAccessible::TURLLinkAccessible(TURLLink* link)
    : QAccessibleWidget(link, QAccessible::Link) {}

QString TURLLinkAccessible::text(QAccessible::Text kind) const {
  const auto* link = static_cast<const TURLLink*>(widget());
  switch (kind) {
    case QAccessible::Name:
      return link->text();
    case QAccessible::Description:
      return QString::fromLocal8Bit(link->Link);
    default:
      return QAccessibleWidget::text(kind);
  }
}

QStringList TURLLinkAccessible::actionNames() const {
  return {pressAction()};
}

void TURLLinkAccessible::doAction(const QString& action) {
  if (action == pressAction()) {
    static_cast<TURLLink*>(widget())->Click();
  }
}

void TURLLinkAccessible::Install() {
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace quorvel
