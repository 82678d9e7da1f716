#pragma once

#include <exception>
#include <string_view>
#include <utility>

#include "Errors.h"

namespace quorvel {

// Shows the general error display: a modal message box owned by the application (no
// parent window, so the system centres it on the screen), caption "Quorvel", the error
// icon, one OK button and the message with its full stop (see DisplayMessage).
void ShowErrorMessage(std::string_view message) noexcept;

// Runs one of the program's event handlers. An exception ends the handler where it was
// thrown and is shown by the error display; none travels on into Qt, which is built
// without exceptions. Every connection and event handler of the program runs through
// here, so this is the one place where errors are caught.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& error) {
    ShowErrorMessage(MessageOf(error));
  } catch (...) {
    ShowErrorMessage("Unknown error");
  }
}

// A slot that runs `handler` through RunHandler, for connect().
template <typename Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) {
    RunHandler([&] { handler(std::forward<decltype(args)>(args)...); });
  };
}

}  // namespace quorvel
