/*
 * Ties a C file handle to an object's lifetime and reports a failed open as an Error.
 */
#include "io/InputFile.h"

#include <cerrno>
#include <cstring>

#include "Errors.h"

namespace quorvel {

InputFile::InputFile(const std::string& path, const std::string& name)
    : file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) {
    throw Error("Cannot open file " + name + ": " + std::strerror(errno));
  }
}

InputFile::~InputFile() {
  // The handle is not null here, since a constructor that throws leaves no object to destroy.
  std::fclose(file_);
}

}  // namespace quorvel
