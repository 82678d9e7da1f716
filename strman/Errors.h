#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// Every failure the program reports is an exception of this family; what() is the
// message exactly as the user should read it, before the error display adds its
// full stop.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
