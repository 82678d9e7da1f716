/*
 * Calculations become tab, CSV or JSON text here, appended to a buffer the caller passes in. The
 * constructor fixes the list of field names for the format and options, and from then on a field
 * is known by its index in that list, which records_ turns into the text before it. AppendRows
 * picks what leads each row, AppendLines writes the rows into reserved space, and PutMoreFields
 * adds the optional fields. NamesOf and PutMoreFields must keep the same field order, as only a
 * running index links them.
 */
#include "CalculationFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "chemistry/NeutralLosses.h"
#include "spectrum/MeasuredLoss.h"

namespace quorvel::cli {
namespace {

// Without a precision, to_chars writes the fewest digits that read back as the same double,
// whatever the locale: 356.50 becomes 356.5. No double needs all 32 characters, so the error code
// is not looked at.
std::string ShortestText(double value) {
  std::array<char, 32> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

std::vector<std::string> NamesOf(Format format, bool batch, const RowFields& fields) {
  std::vector<std::string> names;
  // The constructor tests the same condition to set first_, so the two must change together: in
  // CSV the error is field 2, in JSON field 0.
  if (format == Format::kCsv || (format == Format::kTab && batch)) {
    names = {"mstar", "mion"};
  }
  names.insert(names.end(), {"error", "m1", "m2", "loss", "mstar_pair"});
  if (fields.charges) {
    names.insert(names.end(), {"z1", "z2"});
  }
  if (fields.masses != nullptr) {
    names.insert(names.end(), {"m1_intensity", "m2_intensity"});
    if (fields.charges) {
      // Where each ion's intensity was read: M / z.
      names.insert(names.end(), {"m1_mz", "m2_mz"});
    }
  }
  if (fields.losses) {
    names.emplace_back("loss_hint");
  }
  return names;
}

char* Put(std::string_view text, char* p) {
  return std::copy(text.begin(), text.end(), p);
}

}  // namespace

// shape_ is built from records_ and first_, so both must stay declared before it in the class.
CalculationFormat::CalculationFormat(Format format, bool batch, RowFields fields)
    : batch_(batch),
      fields_(fields),
      records_(format, NamesOf(format, batch, fields)),
      first_(format == Format::kCsv || (format == Format::kTab && batch) ? 2 : 0),
      shape_(format == Format::kTab, {records_.Lead(first_ + 1), records_.Lead(first_ + 2),
                                      records_.Lead(first_ + 3), records_.Lead(first_ + 4)}) {}

std::size_t CalculationFormat::RowSize(const Calculation& calculation) const {
  // A row's five numbers, JSON's names or CSV's prefix, and the fields added to it.
  const bool more = fields_.masses != nullptr || fields_.losses;
  const std::size_t numbers = 128 + (more ? 64 : 0) + (fields_.charges ? 16 : 0);
  return records_.format() == Format::kTab && batch_
             ? numbers + calculation.mstarText.size() + calculation.mionText.size()
             : numbers;
}

void CalculationFormat::Begin(TextBuffer& out) const {
  records_.Begin(out);
}

void CalculationFormat::End(bool none, TextBuffer& out) const {
  records_.End(none, out);
}

// The stretches of a calculation must come in row order, and an empty one only where it has no
// rows: in JSON that stretch, 0 to 0, both opens and closes the object, while in tab and CSV it
// writes nothing.
void CalculationFormat::AppendRows(const Calculation& calculation, bool first, std::size_t begin,
                                   std::size_t end, TextBuffer& out) const {
  switch (records_.format()) {
    case Format::kTab:
      // A batch's rows are led by the line's m* and M+ texts.
      AppendLines(calculation, begin, end,
                  batch_ ? Prefix(calculation.mstarText, calculation.mionText) : "", out);
      return;
    case Format::kCsv:
      AppendLines(calculation, begin, end,
                  Prefix(ShortestText(calculation.mstar), ShortestText(calculation.mion)), out);
      return;
    case Format::kJson:
      break;
  }
  // A calculation is an object of its own around its rows.
  if (begin == 0) {
    out.Append(first ? "\n" : ",\n");
    out.Append("{\"mstar\": " + JsonString(calculation.mstarText) +
               ", \"mion\": " + JsonString(calculation.mionText) + ", \"rows\": [");
  }
  AppendLines(calculation, begin, end, records_.Lead(0), out);
  if (end == calculation.size()) {
    out.Append("]");
    if (!calculation.error.empty()) {
      out.Append(", \"error\": " + JsonString(calculation.error));
    }
    out.Append("}");
  }
}

// Ends with the lead of field 2, so the row's error can follow directly; this fits only where m*
// and M+ are fields 0 and 1.
std::string CalculationFormat::Prefix(const std::string& mstar, const std::string& mion) const {
  return std::string(records_.Lead(0)) + mstar + std::string(records_.Lead(1)) + mion +
         std::string(records_.Lead(2));
}

void CalculationFormat::AppendLines(const Calculation& calculation, std::size_t begin,
                                    std::size_t end, std::string_view prefix,
                                    TextBuffer& out) const {
  // This return keeps a null rows from being dereferenced below. With a range to write, rows must
  // be set even where charges is.
  if (begin == end) {
    return;
  }
  RowMaker rows(*calculation.rows, shape_);
  const char separator = records_.Decimal();
  const bool more = fields_.charges || fields_.masses != nullptr || fields_.losses;
  const std::string_view close = records_.Close();
  // Put checks no bounds, so this must cover the longest row possible; a new or longer field needs
  // its share added here.
  const std::size_t room =
      8 + prefix.size() + kCandidateRowCapacity + close.size() + (more ? kMoreFieldsCapacity : 0);
  for (std::size_t i = begin; i < end; ++i) {
    char* line = out.Room(room);
    char* p = Put(records_.Open(i == 0), line);
    p = Put(prefix, p);
    Candidate pair;
    Charges charges;
    const ChargeRows* const all = calculation.charges;
    // A singly charged row is taken from the candidate table, where --charges may have moved it to
    // another output row; TableIndex maps it back.
    if (all == nullptr || all->IsSingly(i)) {
      const std::size_t index = all == nullptr ? i : all->TableIndex(i);
      p += rows.Put(index, p);
      if (more) {
        pair = calculation.rows->CandidateAt(index);
      }
    } else {
      const ChargeCandidate row = all->ChargeAt(i);
      p += PutChargeRow(row, shape_, separator, p);
      pair = Candidate{row.error, row.m1, row.m2};
      charges = row.kind.charges;
    }
    if (more) {
      p = PutMoreFields(pair.m1, pair.m2, charges, p);
    }
    p = Put(close, p);
    out.Used(static_cast<std::size_t>(p - line));
  }
}

// The casts drop the decimals, so 386.0 and 371.0 give a whole loss of 15. That is also what is
// used when a measured loss was asked for but MeasuredLossField returns nothing.
std::string CalculationFormat::LossText(double m1, double m2) const {
  const auto whole1 = static_cast<std::int64_t>(m1);
  const auto whole2 = static_cast<std::int64_t>(m2);
  if (fields_.masses != nullptr && fields_.massTolerance) {
    if (auto field = spectrum::MeasuredLossField(*fields_.masses, whole1, whole2,
                                                 *fields_.massTolerance, fields_.molecule)) {
      return std::move(*field);
    }
  }
  return spectrum::HeldLossField(whole1 - whole2, fields_.molecule);
}

char* CalculationFormat::PutMoreFields(double m1, double m2, Charges charges, char* p) const {
  // The five numbers take first_ to first_ + 4, so the first extra field is 7 in CSV and 5 in
  // JSON.
  std::size_t field = first_ + 5;
  const bool json = records_.format() == Format::kJson;
  if (fields_.charges) {
    // Each charge is written as one character, so it must lie between 0 and 9.
    p = Put(records_.Lead(field++), p);
    *p++ = static_cast<char>('0' + charges.z1);
    p = Put(records_.Lead(field++), p);
    *p++ = static_cast<char>('0' + charges.z2);
  }
  if (fields_.masses != nullptr) {
    // Each ion's intensity where it stands, at m/z M / z.
    const std::pair<double, int> ions[] = {{m1, charges.z1}, {m2, charges.z2}};
    for (const auto& [mass, charge] : ions) {
      p = Put(records_.Lead(field++), p);
      const auto percent = fields_.masses->IonPercent(static_cast<std::int64_t>(mass), charge);
      p = percent ? Put(OneDecimal(*percent, records_.Decimal()), p) : Put(records_.Missing(), p);
    }
    if (fields_.charges) {
      // A second loop, because both intensities come before both m/z in the names. A mass of 386
      // with charge 2 gives 193.0.
      for (const auto& [mass, charge] : ions) {
        p = Put(records_.Lead(field++), p);
        p = Put(OneDecimal(mass / charge, records_.Decimal()), p);
      }
    }
  }
  if (fields_.losses) {
    p = Put(records_.Lead(field), p);
    // The loss texts are ASCII without quotes or backslashes: a JSON string as they are.
    if (json) {
      *p++ = '"';
    }
    if (fields_.masses == nullptr && fields_.molecule == nullptr) {
      p = Put(LossField(static_cast<std::int64_t>(m1) - static_cast<std::int64_t>(m2)), p);
    } else {
      const std::string text = LossText(m1, m2);
      // The text is cut at 256 bytes, which leaves the other half of the reserved space to the
      // fields before it, their leads and the quotes.
      p = Put(std::string_view(text).substr(0, kMoreFieldsCapacity / 2), p);
    }
    if (json) {
      *p++ = '"';
    }
  }
  return p;
}

}  // namespace quorvel::cli
