#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"
#include "TextBuffer.h"

namespace quorvel::cli {

// How quorvel-calc writes records of named fields in each format; every output of the
// program is made of such records:
//  - tab: the fields joined by TABs, CR LF after each record, no header; a text field
//    has its control characters as blanks;
//  - csv: a header line of the names, the fields joined by commas, LF; a text with a
//    comma or a quote is quoted (RFC 4180);
//  - json: an array of objects {"name": value, ...}, each on a line of its own led by two
//    blanks; a text is a JSON string.
// Numbers are written by the caller, with Decimal() for their point.
class RecordFormat {
 public:
  RecordFormat(Format format, std::vector<std::string> names);

  Format format() const { return format_; }
  std::size_t size() const { return names_.size(); }
  // The point of numbers: the locale's in tab, "." in CSV and JSON.
  char Decimal() const;

  // What stands before the first record (CSV's header, JSON's "["), and after the last.
  void Begin(TextBuffer& out) const;
  void End(bool none, TextBuffer& out) const;
  // What opens a record, the first of the output or another; what stands before its
  // field `field` (in JSON its name); what closes it.
  std::string_view Open(bool first) const;
  std::string_view Lead(std::size_t field) const { return leads_[field]; }
  std::string_view Close() const;
  // `text` as a text field, made or appended to `out`; Missing() for a field with no
  // value ("", or JSON's null).
  std::string Text(std::string_view text) const;
  void AppendText(std::string_view text, std::string& out) const;
  std::string_view Missing() const;

  // A whole record of values made already (numbers, or texts from Text()).
  void Add(bool first, const std::vector<std::string>& values, TextBuffer& out) const;

 private:
  Format format_;
  std::vector<std::string> names_;
  std::vector<std::string> leads_;
};

// Records of one RecordFormat written to standard output as they are added, a block of
// about a megabyte at a time.
class RecordStream {
 public:
  explicit RecordStream(RecordFormat format);
  const RecordFormat& format() const { return format_; }
  void Add(const std::vector<std::string>& values);
  // The end of the output, written and flushed.
  void End();

 private:
  RecordFormat format_;
  TextBuffer pending_;
  std::size_t count_ = 0;
};

// `text` as a JSON string, quotes included: quotes, backslashes and control characters
// escaped, bytes that are not UTF-8 replaced by U+FFFD.
//   a"b -> "a\"b";  tab -> "\t";  0x01 -> "\u0001"
std::string JsonString(std::string_view text);

// `value` with one decimal and `separator` for its point: 45.25 -> "45.3" (ties away
// from zero are not promised: the binary value decides).
std::string OneDecimal(double value, char separator);

}  // namespace quorvel::cli
