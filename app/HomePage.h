#pragma once

#include <string>

namespace quorvel {

// The address the window's "Homepage" link opens: the user guide. An installed program
// opens the guide installed with it (found beside its binary, at the place the install
// rules put it: <prefix>/share/doc/quorvel/guide.html under <prefix>/bin/quorvel); a
// program run from its build tree finds none there and opens the build's own setting,
// the source tree's copy unless a package configures another address.
//   /usr/bin/quorvel             -> "file:///usr/share/doc/quorvel/guide.html"
//   <build>/quorvel (no install) -> "file://<source>/docs/guide.html"
std::string HomePageAddress();

}  // namespace quorvel
