/*
 * Turns records of named fields into tab, CSV or JSON text. What stands before each field is
 * worked out once, at construction, so that writing a record is only appending: the opening, then
 * lead and value in turn, then the closing. JSON's comma between records belongs to the opening of
 * the later one, so callers must say which record is first and, at the end, whether there was
 * none. The stream class keeps that count itself and gathers records in a buffer; its last, partly
 * filled block goes out only through End().
 */
#include "RecordFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

#include "Output.h"
#include "RegionalSettings.h"
#include "io/Text.h"

namespace quorvel::cli {
namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

}  // namespace

RecordFormat::RecordFormat(Format format, std::vector<std::string> names)
    : format_(format), names_(std::move(names)) {
  // Reads `names_`, as `names` has been moved from by now. For the names index and mz, JSON's
  // leads are `"index": ` and `, "mz": `; the names go in unescaped.
  for (std::size_t i = 0; i < names_.size(); ++i) {
    switch (format_) {
      case Format::kTab:
        leads_.emplace_back(i == 0 ? "" : "\t");
        break;
      case Format::kCsv:
        leads_.emplace_back(i == 0 ? "" : ",");
        break;
      case Format::kJson:
        leads_.push_back((i == 0 ? "\"" : ", \"") + names_[i] + "\": ");
        break;
    }
  }
}

char RecordFormat::Decimal() const {
  return format_ == Format::kTab ? DecimalSeparator() : '.';
}

void RecordFormat::Begin(TextBuffer& out) const {
  if (format_ == Format::kCsv) {
    std::string header;
    for (const std::string& name : names_) {
      header += (header.empty() ? "" : ",") + name;
    }
    out.Append(header + "\n");
  } else if (format_ == Format::kJson) {
    // No line break here: Open() brings one with each record, so an empty array comes out as "[]".
    out.Append("[");
  }
}

void RecordFormat::End(bool none, TextBuffer& out) const {
  if (format_ == Format::kJson) {
    out.Append(none ? "]\n" : "\n]\n");
  }
}

std::string_view RecordFormat::Open(bool first) const {
  if (format_ != Format::kJson) {
    return "";
  }
  return first ? "\n  {" : ",\n  {";
}

std::string_view RecordFormat::Close() const {
  switch (format_) {
    case Format::kTab:
      return "\r\n";
    case Format::kCsv:
      return "\n";
    case Format::kJson:
      break;
  }
  // Neither comma nor line break, since it isn't known here whether another record follows; Open()
  // or End() supplies them.
  return "}";
}

std::string RecordFormat::Text(std::string_view text) const {
  std::string field;
  AppendText(text, field);
  return field;
}

void RecordFormat::AppendText(std::string_view text, std::string& out) const {
  if (format_ == Format::kJson) {
    out += JsonString(text);
    return;
  }
  // Control bytes become blanks; a CSV field holding a comma or a quote is quoted, its
  // quotes doubled.
  const bool quoted =
      format_ == Format::kCsv && text.find_first_of(",\"") != std::string_view::npos;
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 letters
  // would turn into blanks.
  const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20; };
  if (!quoted && std::none_of(text.begin(), text.end(), control)) {
    out += text;  // most texts, at once
    return;
  }
  if (quoted) {
    out += '"';
  }
  // In CSV, a,"b becomes "a,""b". Line breaks need no quoting, as they are blanks by then.
  for (const char c : text) {
    out += control(c) ? ' ' : c;
    if (quoted && c == '"') {
      out += '"';
    }
  }
  if (quoted) {
    out += '"';
  }
}

std::string_view RecordFormat::Missing() const {
  return format_ == Format::kJson ? "null" : "";
}

// `values` may hold no more than size() entries, as each takes its lead by position.
void RecordFormat::Add(bool first, const std::vector<std::string>& values, TextBuffer& out) const {
  out.Append(Open(first));
  for (std::size_t i = 0; i < values.size(); ++i) {
    out.Append(leads_[i]);
    out.Append(values[i]);
  }
  out.Append(Close());
}

RecordStream::RecordStream(RecordFormat format) : format_(std::move(format)) {
  format_.Begin(pending_);
}

void RecordStream::Add(const std::vector<std::string>& values) {
  format_.Add(count_ == 0, values, pending_);
  ++count_;
  // Tested only after a whole record, so a block never ends inside one and may exceed kBlock by
  // part of a record.
  if (pending_.size() >= kBlock) {
    WriteStandardOutput(pending_.View());
    pending_.Clear();
  }
}

void RecordStream::End() {
  format_.End(count_ == 0, pending_);
  WriteStandardOutput(pending_.View());
  pending_.Clear();
  FlushStandardOutput();
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const std::size_t length = spectrum::Utf8Length(text);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (c == '\n') {
      json += "\\n";
    } else if (c == '\t') {
      json += "\\t";
    } else if (c == '\r') {
      json += "\\r";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      std::array<char, 8> escape{};
      std::snprintf(escape.data(), escape.size(), "\\u%04x", static_cast<unsigned char>(c));
      json += escape.data();
    } else if (length == 0) {
      json += "\xEF\xBF\xBD";  // U+FFFD for a byte that is no UTF-8
      // Passes over a single byte, so that valid text right after a bad one is kept.
      text.remove_prefix(1);
      continue;
    } else {
      json.append(text.substr(0, length));
      text.remove_prefix(length);
      continue;
    }
    text.remove_prefix(1);
  }
  return json + "\"";
}

std::string OneDecimal(double value, char separator) {
  std::array<char, 64> text{};
  // to_chars writes "." whatever the locale, which the replacement below relies on, and adds no
  // closing null, so `end` bounds the text.
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1).ptr;
  std::string shown(text.data(), end);
  std::replace(shown.begin(), shown.end(), '.', separator);
  return shown;
}

}  // namespace quorvel::cli
