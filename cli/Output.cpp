#include "Output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CandidateSearch.h"
#include "ErrorMessage.h"
#include "Errors.h"
#include "NeutralLosses.h"
#include "RegionalSettings.h"
#include "RowMaker.h"
#include "Text.h"

namespace quorvel::cli {
namespace {

// JsonString(text) appended to `out`; a text of printable ASCII without quotes or
// backslashes, as numbers are, goes in as it is.
void AppendJsonString(std::string_view text, TextBuffer& out) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  });
  if (!plain) {
    out.Append(JsonString(text));
    return;
  }
  out.Append("\"");
  out.Append(text);
  out.Append("\"");
}

std::string ShortestText(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

}  // namespace

std::string OneDecimal(double value, char separator) {
  std::array<char, 64> text{};
  const auto end =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1).ptr;
  std::string shown(text.data(), end);
  std::replace(shown.begin(), shown.end(), '.', separator);
  return shown;
}

void WriteStandardOutput(std::string_view block) {
  // A pipe takes a megabyte at a time instead of the 64 kB it starts with: a tenth of the
  // waits for the reader to make room. Only advice; a pipe that keeps its size works too.
  static const bool widened = [] {
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && S_ISFIFO(out.st_mode)) {
      ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
    }
    return true;
  }();
  static_cast<void>(widened);
  if (block.empty()) {
    return;
  }
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) {
    throw Error("Stream write error");
  }
}

void Report(std::string_view message) {
  const std::string line = "quorvel-calc: " + DisplayMessage(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void ReportAfterOutput(std::string_view message) {
  bool written = true;
  try {
    FlushStandardOutput();
  } catch (const Error&) {
    written = false;
  }
  Report(message);
  if (!written) {
    throw Error("Stream write error");
  }
}

std::size_t CalculationFormat::RowSize(const Calculation& calculation) const {
  // A row's five numbers, JSON's names or CSV's prefix, and the fields added to it.
  const std::size_t numbers = 128 + (masses_ != nullptr || losses_ ? 64 : 0);
  return format_ == Format::kTab && batch_
             ? numbers + calculation.mstarText.size() + calculation.mionText.size()
             : numbers;
}

void FlushStandardOutput() {
  if (std::fflush(stdout) != 0) {
    throw Error("Stream write error");
  }
}

char* TextBuffer::Room(std::size_t size) {
  if (capacity_ - size_ < size) {
    const std::size_t capacity = std::max(size_ + size, 2 * capacity_);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ != 0) {
      std::memcpy(data.get(), data_.get(), size_);
    }
    data_ = std::move(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void TextBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) {
    return;  // an empty view may hold no address at all
  }
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Used(bytes.size());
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

void CalculationFormat::Begin(TextBuffer& out) const {
  if (format_ == Format::kCsv) {
    out.Append("mstar,mion,error,m1,m2,loss,mstar_pair");
    out.Append(masses_ != nullptr ? ",m1_intensity,m2_intensity" : "");
    out.Append(losses_ ? ",loss_hint\n" : "\n");
  } else if (format_ == Format::kJson) {
    out.Append("[");
  }
}

void CalculationFormat::End(bool none, TextBuffer& out) const {
  if (format_ == Format::kJson) {
    out.Append(none ? "]\n" : "\n]\n");
  }
}

void CalculationFormat::AppendRows(const Calculation& calculation, bool first, std::size_t begin,
                                   std::size_t end, TextBuffer& out) const {
  switch (format_) {
    case Format::kTab:
      AppendTab(calculation, begin, end, out);
      break;
    case Format::kCsv:
      AppendCsv(calculation, begin, end, out);
      break;
    case Format::kJson:
      AppendJson(calculation, first, begin, end, out);
      break;
  }
}

void CalculationFormat::AppendTab(const Calculation& calculation, std::size_t begin,
                                  std::size_t end, TextBuffer& out) const {
  if (begin == end) {
    return;
  }
  const std::string prefix =
      batch_ ? calculation.mstarText + "\t" + calculation.mionText + "\t" : std::string();
  AppendLines(calculation, begin, end, prefix, RowShape(), true, out);
}

void CalculationFormat::AppendCsv(const Calculation& calculation, std::size_t begin,
                                  std::size_t end, TextBuffer& out) const {
  if (begin == end) {
    return;
  }
  const std::string prefix =
      ShortestText(calculation.mstar) + "," + ShortestText(calculation.mion) + ",";
  AppendLines(calculation, begin, end, prefix, RowShape(false, {",", ",", ",", ","}), false, out);
}

char* CalculationFormat::PutExtraFields(const Candidate& row, char* p) const {
  const bool json = format_ == Format::kJson;
  const std::string_view join = format_ == Format::kCsv ? "," : "\t";
  if (masses_ != nullptr) {
    const char separator = format_ == Format::kTab ? DecimalSeparator() : '.';
    constexpr std::string_view kNames[] = {", \"m1_intensity\": ", ", \"m2_intensity\": "};
    const double masses[] = {row.m1, row.m2};
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string_view lead = json ? kNames[i] : join;
      p = std::copy(lead.begin(), lead.end(), p);
      const auto percent = masses_->Percent(static_cast<std::int64_t>(masses[i]));
      const std::string field = percent ? OneDecimal(*percent, separator) : json ? "null" : "";
      p = std::copy(field.begin(), field.end(), p);
    }
  }
  if (losses_) {
    const std::string_view lead = json ? ", \"loss_hint\": \"" : join;
    const std::string_view field =
        LossField(static_cast<std::int64_t>(row.m1) - static_cast<std::int64_t>(row.m2));
    p = std::copy(lead.begin(), lead.end(), p);
    p = std::copy(field.begin(), field.end(), p);
    if (json) {
      *p++ = '"';
    }
  }
  return p;
}

void CalculationFormat::AppendLines(const Calculation& calculation, std::size_t begin,
                                    std::size_t end, std::string_view prefix, const RowShape& shape,
                                    bool crlf, TextBuffer& out) const {
  RowMaker rows(*calculation.rows, shape);
  for (std::size_t i = begin; i < end; ++i) {
    char* line = out.Room(prefix.size() + kCandidateRowCapacity + 2 + kExtraFieldsCapacity);
    char* p = std::copy(prefix.begin(), prefix.end(), line);
    p += rows.Put(i, p);
    if (masses_ != nullptr || losses_) {
      p = PutExtraFields(calculation.rows->CandidateAt(i), p);
    }
    if (crlf) {
      *p++ = '\r';
    }
    *p++ = '\n';
    out.Used(static_cast<std::size_t>(p - line));
  }
}

void CalculationFormat::AppendJson(const Calculation& calculation, bool first, std::size_t begin,
                                   std::size_t end, TextBuffer& out) const {
  if (begin == 0) {
    out.Append(first ? "\n" : ",\n");
    out.Append("{\"mstar\": ");
    AppendJsonString(calculation.mstarText, out);
    out.Append(", \"mion\": ");
    AppendJsonString(calculation.mionText, out);
    out.Append(", \"rows\": [");
  }
  if (begin < end) {
    constexpr std::string_view kOpen = "\n  {\"error\": ";
    RowMaker rows(
        *calculation.rows,
        RowShape(false, {", \"m1\": ", ", \"m2\": ", ", \"loss\": ", ", \"mstar_pair\": "}));
    for (std::size_t i = begin; i < end; ++i) {
      char* object = out.Room(1 + kOpen.size() + kCandidateRowCapacity + 1 + kExtraFieldsCapacity);
      char* p = object;
      if (i != 0) {
        *p++ = ',';
      }
      std::memcpy(p, kOpen.data(), kOpen.size());
      p += kOpen.size();
      p += rows.Put(i, p);
      if (masses_ != nullptr || losses_) {
        p = PutExtraFields(calculation.rows->CandidateAt(i), p);
      }
      *p++ = '}';
      out.Used(static_cast<std::size_t>(p - object));
    }
  }
  if (end == calculation.size()) {
    out.Append("]");
    if (!calculation.error.empty()) {
      out.Append(", \"error\": " + JsonString(calculation.error));
    }
    out.Append("}");
  }
}

}  // namespace quorvel::cli
