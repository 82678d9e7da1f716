#pragma once

#include <cctype>
#include <string>

namespace quorvel::testing {

// Names a parameterised test after its case's `name`, with the characters that
// GoogleTest does not allow in names turned into underscores.
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string name = info.param.name;
    for (char& c : name) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
        c = '_';
      }
    }
    return name;
  }
};

}  // namespace quorvel::testing
