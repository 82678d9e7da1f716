#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvel {

// Every failure the program reports is an exception of this family; Message() is the
// message exactly as the user should read it, before the error display adds its full
// stop. The message may hold any byte: what() ends at its first NUL, Message() does not.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message), size_(message.size()) {}
  explicit Error(const char* message) : Error(std::string(message)) {}

  std::string_view Message() const noexcept { return {what(), size_}; }

 private:
  std::size_t size_;
};

// The whole message of any exception: Message() for the program's own, what() for
// the others.
inline std::string_view MessageOf(const std::exception& error) noexcept {
  if (const auto* own = dynamic_cast<const Error*>(&error)) {
    return own->Message();
  }
  return error.what();
}

// A value outside the range an operation accepts ("Range check error").
class RangeError : public Error {
 public:
  using Error::Error;
};

// Text that does not read as a number.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// An invalid operation or an overflow met by floating-point arithmetic.
class FloatingPointError : public Error {
 public:
  using Error::Error;
};

// Input that the search refuses before it starts (masses or span beyond its limits).
class LimitError : public Error {
 public:
  using Error::Error;
};

}  // namespace quorvel
