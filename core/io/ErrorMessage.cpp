/*
 * Completes an error's text for display.
 */
#include "io/ErrorMessage.h"

namespace quorvel {

std::string DisplayMessage(std::string_view message) {
  std::string text(message);
  // Unsigned comparison makes a closing UTF-8 byte count as above ".", not as negative.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text.push_back('.');
  }
  return text;
}

}  // namespace quorvel
