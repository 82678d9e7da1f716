#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The text the error display shows for an error's message: a full stop is appended
// unless the message is empty or its last character's code is 46 (".") or lower, as
// for "!", ")", "," or a blank.
//   "Stream write error" -> "Stream write error."
//   "Done."              -> "Done."
//   "Why not!"           -> "Why not!"
std::string DisplayMessage(std::string_view message);

}  // namespace quorvel
