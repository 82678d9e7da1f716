#pragma once

#include <QtGlobal>

#include "RegionalSettings.h"

namespace quorvel::testing {

// The window tests run in the C locale, its separators read as at start-up: "." and ",".
inline void UseCSeparators() {
  qputenv("LC_ALL", "C");
  SetCurrentSeparators(ReadUserSeparators());
}

}  // namespace quorvel::testing
