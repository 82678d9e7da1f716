#pragma once

#include <cstdio>
#include <string>

namespace quorvel {

// A file opened for reading in binary mode, closed with the object.
class InputFile {
 public:
  // Opens `path`; throws Error("Cannot open file NAME: reason") where it cannot, NAME
  // being how messages name the file (the path as the user gave it).
  explicit InputFile(const std::string& path) : InputFile(path, path) {}
  InputFile(const std::string& path, const std::string& name);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

}  // namespace quorvel
