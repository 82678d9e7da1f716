#include "Output.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "CandidateSearch.h"
#include "Errors.h"

namespace quorvel::cli {
namespace {

// The fields of a result row without their padding.
std::array<std::string_view, 5> FieldsOf(std::string_view row) {
  std::array<std::string_view, 5> fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::size_t tab = row.find('\t');
    std::string_view field = row.substr(0, tab);
    field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
    fields[i] = field;
    row.remove_prefix(tab == std::string_view::npos ? row.size() : tab + 1);
  }
  return fields;
}

std::string ShortestText(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// The length of the UTF-8 sequence that starts `text`, or 0 if it is not one.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // No overlong forms, surrogates or code points beyond U+10FFFF.
  const unsigned char second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

void WriteStandardOutput(std::string_view block) {
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) {
    throw Error("Stream write error");
  }
}

void FlushStandardOutput() {
  if (std::fflush(stdout) != 0) {
    throw Error("Stream write error");
  }
}

void OutputBuffer::Append(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBlockSize) {
    WriteStandardOutput(buffer_);
    buffer_.clear();
  }
}

void OutputBuffer::Flush() {
  WriteStandardOutput(buffer_);
  buffer_.clear();
  FlushStandardOutput();
}

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  while (!text.empty()) {
    const char c = text.front();
    const std::size_t length = Utf8Length(text);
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

CalculationWriter::CalculationWriter(Format format, bool batch, OutputBuffer& out)
    : format_(format), batch_(batch), out_(out) {}

void CalculationWriter::Begin() {
  if (format_ == Format::kCsv) {
    out_.Append("mstar,mion,error,m1,m2,loss,mstar_pair\n");
  } else if (format_ == Format::kJson) {
    out_.Append("[");
  }
}

void CalculationWriter::End() {
  if (format_ == Format::kJson) {
    out_.Append(first_ ? "]\n" : "\n]\n");
  }
}

void CalculationWriter::Write(const Calculation& calculation) {
  switch (format_) {
    case Format::kTab:
      WriteTab(calculation);
      break;
    case Format::kCsv:
      WriteCsv(calculation);
      break;
    case Format::kJson:
      WriteJson(calculation);
      break;
  }
  first_ = false;
}

void CalculationWriter::WriteTab(const Calculation& calculation) {
  if (calculation.rows == nullptr) {
    return;
  }
  const std::string prefix =
      batch_ ? calculation.mstarText + "\t" + calculation.mionText + "\t" : std::string();
  char row[kCandidateRowCapacity];
  for (std::size_t i = 0; i < calculation.rows->size(); ++i) {
    out_.Append(prefix);
    out_.Append(std::string_view(row, calculation.rows->PutRow(i, row)));
    out_.Append("\r\n");
  }
}

void CalculationWriter::WriteCsv(const Calculation& calculation) {
  if (calculation.rows == nullptr) {
    return;
  }
  const std::string prefix = ShortestText(calculation.mstar) + "," + ShortestText(calculation.mion);
  char row[kCandidateRowCapacity];
  for (std::size_t i = 0; i < calculation.rows->size(); ++i) {
    out_.Append(prefix);
    for (const std::string_view field :
         FieldsOf(std::string_view(row, calculation.rows->PutRow(i, row)))) {
      out_.Append(",");
      out_.Append(field);
    }
    out_.Append("\n");
  }
}

void CalculationWriter::WriteJson(const Calculation& calculation) {
  static constexpr std::array<std::string_view, 5> kNames = {"error", "m1", "m2", "loss",
                                                             "mstar_pair"};
  out_.Append(first_ ? "\n" : ",\n");
  out_.Append("{\"mstar\": " + JsonString(calculation.mstarText) +
              ", \"mion\": " + JsonString(calculation.mionText) + ", \"rows\": [");
  if (calculation.rows != nullptr) {
    char row[kCandidateRowCapacity];
    for (std::size_t i = 0; i < calculation.rows->size(); ++i) {
      out_.Append(i == 0 ? "\n  {" : ",\n  {");
      const auto fields = FieldsOf(std::string_view(row, calculation.rows->PutRow(i, row)));
      for (std::size_t f = 0; f < fields.size(); ++f) {
        out_.Append(f == 0 ? "\"" : ", \"");
        out_.Append(kNames[f]);
        out_.Append("\": ");
        out_.Append(fields[f]);
      }
      out_.Append("}");
    }
  }
  out_.Append("]");
  if (!calculation.error.empty()) {
    out_.Append(", \"error\": " + JsonString(calculation.error));
  }
  out_.Append("}");
}

}  // namespace quorvel::cli
