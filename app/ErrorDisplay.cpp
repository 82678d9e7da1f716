#include "ErrorDisplay.h"

#include <QMessageBox>
#include <QString>

#include "ErrorMessage.h"

namespace quorvel {

void ShowErrorMessage(std::string_view message) noexcept {
  const std::string text = DisplayMessage(message);
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvel"),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                  QMessageBox::Ok);
  box.exec();
}

}  // namespace quorvel
