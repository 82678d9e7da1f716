#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "CaseName.h"
#include "spectrum/Spectrum.h"
#include "spectrum/SpectrumReader.h"

// (X++(Y..Y)) tables written here, in every compressed form and with the abscissa glued
// to the first ordinate as compressed files have it, read back by SpectrumReader.

namespace quorvel::spectrum {
namespace {

// The first characters of SQZ and DIF items for 0, +1..+9 and -1..-9, and of DUP counts
// for 1..9.
constexpr std::string_view kSqz = "@ABCDEFGHIabcdefghi";
constexpr std::string_view kDif = "%JKLMNOPQRjklmnopqr";
constexpr std::string_view kDup = "STUVWXYZs";

constexpr long long kLargest = 9999999;  // seven digits

constexpr long long Power10(int exponent) {
  long long power = 1;
  for (int i = 0; i < exponent; ++i) {
    power *= 10;
  }
  return power;
}

std::string Shortest(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A number as a header or an abscissa has it: the shortest decimals that read back the
// same, never with an exponent (to_chars alone writes 1000000 as "1e+06").
std::string Decimal(double value) {
  char text[64];
  return std::string(text,
                     std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
}

// The m/z of point `i` of `n`, worked out from FIRSTX and LASTX as the reader does.
double XOf(double firstX, double lastX, std::size_t n, std::size_t i) {
  const double step = n > 1 ? (lastX - firstX) / static_cast<double>(n - 1) : 0;
  return firstX + step * static_cast<double>(i);
}

// An SQZ or DIF item: its first character, taken from `letters`, carries the sign and
// the first digit.
std::string Item(long long value, std::string_view letters) {
  if (value == 0) {
    return std::string(1, letters[0]);
  }
  const std::string digits = std::to_string(value < 0 ? -value : value);
  const std::size_t first = static_cast<std::size_t>(digits[0] - '0') + (value < 0 ? 9 : 0);
  return letters[first] + digits.substr(1);
}
std::string Sqz(long long value) {
  return Item(value, kSqz);
}
std::string Dif(long long value) {
  return Item(value, kDif);
}
// The DUP item of a run of `count` (2 or more), the item repeated counted in.
std::string Dup(std::size_t count) {
  const std::string digits = std::to_string(count);
  return kDup[static_cast<std::size_t>(digits[0] - '1')] + digits.substr(1);
}

// `value` as AFFN with a signed exponent, "3.01749e+006": the only number with an
// exponent an ASDF line may hold. It reads back exactly.
std::string WithExponent(long long value, bool lowerCase, bool threeDigits) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string fraction = digits.substr(1);
  while (!fraction.empty() && fraction.back() == '0') {
    fraction.pop_back();
  }
  std::string exponent = std::to_string(digits.size() - 1);
  exponent.insert(0, (threeDigits ? 3 : 2) - exponent.size(), '0');
  return (value < 0 ? "-" : "") + digits.substr(0, 1) + (fraction.empty() ? "" : ".") + fraction +
         (lowerCase ? "e+" : "E+") + exponent;
}

// A JCAMP-DX block holding one (X++(Y..Y)) table of `lines`, each ended by `end`.
std::string AsdfBlock(const std::string& title, double firstX, double lastX,
                      std::optional<std::size_t> points, const std::vector<std::string>& lines,
                      const std::string& end) {
  std::string text = "##TITLE=" + title + end + "##JCAMP-DX=4.24" + end +
                     "##DATA TYPE=MASS SPECTRUM" + end + "##XUNITS=M/Z" + end +
                     "##FIRSTX=" + Decimal(firstX) + end + "##LASTX=" + Decimal(lastX) + end;
  if (points) {
    text += "##NPOINTS=" + std::to_string(*points) + end;
  }
  text += "##XYDATA=(X++(Y..Y))" + end;
  for (const std::string& line : lines) {
    text += line + end;
  }
  return text + "##END=" + end;
}

struct Closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// `text` as a file to read; it must stay while the file is read.
File Opened(std::string& text) {
  return File(fmemopen(text.data(), text.size(), "rb"));
}

// Numbers from a fixed seed, the same with every standard library (the distributions of
// <random> differ between them).
class Random {
 public:
  std::uint32_t Below(std::size_t n) {
    return static_cast<std::uint32_t>(engine_() % static_cast<std::uint32_t>(n));
  }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }
  // A whole number of `digits` digits (0 is one of those of one digit), of either sign.
  long long Value(int digits) {
    const long long low = digits == 1 ? 0 : Power10(digits - 1);
    const long long magnitude = low + Below(static_cast<std::size_t>(Power10(digits) - low));
    return OneIn(2) ? -magnitude : magnitude;
  }
  long long Value() { return Value(1 + static_cast<int>(Below(7))); }
  // A positive number of one to seven digits whose first digit is `lead` (1 to 9).
  long long Leading(int lead) {
    const long long scale = Power10(static_cast<int>(Below(7)));
    return lead * scale + Below(static_cast<std::size_t>(scale));
  }

 private:
  std::mt19937 engine_{19880601};
};

// Ordinates as profile spectra have them: lone values of one to seven digits, runs of
// one value (zeros among them) and runs of one step.
class Ordinates {
 public:
  explicit Ordinates(Random& random) : random_(random) {}

  long long Next() {
    if (left_ == 0) {
      Start();
    }
    --left_;
    if (kind_ == Kind::kLone) {
      return random_.Value();
    }
    const long long value = level_;
    level_ += step_;
    if (level_ > kLargest || level_ < -kLargest) {
      left_ = 0;
    }
    return value;
  }

 private:
  enum class Kind { kLone, kLevel, kSlope };

  void Start() {
    kind_ = static_cast<Kind>(random_.Below(3));
    left_ = 2 + random_.Below(13);
    step_ = 0;
    if (kind_ == Kind::kLone) {
      left_ = 1 + random_.Below(6);
    } else if (kind_ == Kind::kLevel) {
      level_ = random_.OneIn(3) ? 0 : random_.Value();
    } else {
      level_ = random_.Value(1 + static_cast<int>(random_.Below(6)));
      while (step_ == 0) {
        step_ = random_.Value(1 + static_cast<int>(random_.Below(4)));
      }
    }
  }

  Random& random_;
  Kind kind_ = Kind::kLone;
  std::uint32_t left_ = 0;
  long long level_ = 0;
  long long step_ = 0;
};

// A table written the way the reader is to read it.
struct Written {
  std::string title;
  std::string text;
  double firstX = 0;
  double lastX = 0;
  std::vector<long long> ys;
};

// Writes random blocks of one (X++(Y..Y)) table each, every line in a form of its own,
// and keeps the letters it has glued to an abscissa: until each has been, the first
// ordinate of a line without a check value is made to start with one not yet glued.
class Writer {
 public:
  Written Block(std::size_t number, const std::string& end) {
    Written block;
    block.title = "random block " + std::to_string(number);
    std::vector<long long>& ys = block.ys;
    struct Line {
      std::size_t first;  // the point whose m/z the abscissa is
      std::string body;   // what follows the abscissa
    };
    std::vector<Line> lines;
    bool endsInDif = false;
    const std::uint32_t lineCount = 1 + random_.Below(10);
    for (std::uint32_t l = 0; l < lineCount; ++l) {
      // After a line that ends in DIF form the next starts with its last ordinate again.
      const bool check = endsInDif;
      const long long lastY = ys.empty() ? 0 : ys.back();
      std::size_t count = 5 + random_.Below(11);
      auto form = static_cast<Form>(random_.Below(5));
      bool difFirst = false;  // a DIF form whose first item steps from the line before
      std::vector<long long> values;
      if (!check && random_.OneIn(2)) {
        const char letter = Letter(!ys.empty());
        if (const std::size_t at = kSqz.find(letter); at != std::string_view::npos) {
          form = static_cast<Form>(random_.Below(4));  // any but AFFN
          values.push_back(Lead(at));
        } else if (const std::size_t at = kDif.find(letter); at != std::string_view::npos) {
          form = random_.OneIn(2) ? Form::kDif : Form::kDifDup;
          difFirst = true;
          values.push_back(lastY + Lead(at));
        } else {
          // A run right at the start, whose DUP count begins with the letter.
          const std::size_t lead = kDup.find(letter);
          const std::size_t run = lead == 0 ? 10 + random_.Below(6) : lead + 1;
          count = std::max(count, run);
          if (!ys.empty() && random_.OneIn(2)) {
            form = Form::kDifDup;
            difFirst = true;
            const long long step = random_.Value(1 + static_cast<int>(random_.Below(4)));
            for (std::size_t i = 1; i <= run; ++i) {
              values.push_back(lastY + step * static_cast<long long>(i));
            }
          } else {
            form = Form::kSqzDup;
            values.assign(run, random_.Value());
          }
          // The run ends there, or its count would be another.
          const long long last = values[run - 1];
          const long long next = form == Form::kSqzDup ? last : 2 * last - values[run - 2];
          while (values.size() < count) {
            values.push_back(ordinates_.Next());
          }
          if (values.size() > run && values[run] == next) {
            values[run] += 1;
          }
        }
      }
      while (values.size() < count) {
        values.push_back(ordinates_.Next());
      }

      std::vector<long long> line;
      if (check) {
        line.push_back(lastY);
      }
      line.insert(line.end(), values.begin(), values.end());
      std::vector<std::string> items;
      switch (form) {
        case Form::kSqz:
        case Form::kSqzDup:
          AddItems(line, Sqz, form == Form::kSqzDup, items);
          break;
        case Form::kDif:
        case Form::kDifDup: {
          long long previous = lastY;
          std::size_t from = 0;
          if (!difFirst) {
            items.push_back(Sqz(line[0]));
            previous = line[0];
            from = 1;
          }
          std::vector<long long> difs;
          for (std::size_t i = from; i < line.size(); ++i) {
            difs.push_back(line[i] - previous);
            previous = line[i];
          }
          AddItems(difs, Dif, form == Form::kDifDup, items);
          break;
        }
        case Form::kAffn:
          for (const long long value : line) {
            items.push_back(random_.OneIn(6)
                                ? WithExponent(value, random_.OneIn(2), random_.OneIn(2))
                                : std::to_string(value));
          }
          break;
      }
      std::string body;
      for (const std::string& item : items) {
        body += (form == Form::kAffn ? " " : "") + item;
      }
      if (form != Form::kAffn) {
        Glued(body[0], items.size() > 1 ? items[1][0] : '\0');
      }
      lines.push_back(Line{check ? ys.size() - 1 : ys.size(), body});
      ys.insert(ys.end(), values.begin(), values.end());
      endsInDif = form == Form::kDif || form == Form::kDifDup;
    }
    // Sometimes a last line of only the check value.
    if (endsInDif && random_.OneIn(2)) {
      lines.push_back(Line{ys.size() - 1, Sqz(ys.back())});
      Glued(lines.back().body[0], '\0');
    }

    static constexpr double kSteps[] = {1, 2, 5, 0.5, 0.25, 0.125};
    const double step = kSteps[random_.Below(std::size(kSteps))];
    const long long low = Power10(static_cast<int>(random_.Below(7)));
    const auto base = static_cast<double>(low + random_.Below(static_cast<std::size_t>(9 * low)));
    const std::size_t n = ys.size();
    block.firstX = base * step;
    block.lastX = block.firstX + step * static_cast<double>(n - 1);
    std::vector<std::string> text;
    text.reserve(lines.size());
    for (const Line& line : lines) {
      text.push_back(Decimal(XOf(block.firstX, block.lastX, n, line.first)) + line.body);
    }
    block.text =
        AsdfBlock(block.title, block.firstX, block.lastX,
                  random_.OneIn(2) ? std::optional<std::size_t>(n) : std::nullopt, text, end);
    return block;
  }

  // The letters not yet glued to an abscissa (DUP letters: to the first ordinate after it).
  std::string Missing() const {
    std::string missing;
    for (const char letter : All()) {
      if (!Seen(letter)) {
        missing += letter;
      }
    }
    return missing;
  }

 private:
  enum class Form { kSqz, kSqzDup, kDif, kDifDup, kAffn };

  static std::string All() { return std::string(kSqz) + std::string(kDif) + std::string(kDup); }

  bool Seen(char letter) const {
    const std::string& seen = kDup.find(letter) != std::string_view::npos ? dupGlued_ : glued_;
    return seen.find(letter) != std::string::npos;
  }

  void Glued(char first, char second) {
    if (!Seen(first)) {
      glued_ += first;
    }
    if (kDup.find(second) != std::string_view::npos && !Seen(second)) {
      dupGlued_ += second;
    }
  }

  // The letter the next line is to start with: the first not glued yet that can start
  // it (a DIF needs an ordinate before), else any that can.
  char Letter(bool afterPoints) {
    const std::string all = All();
    const auto fits = [&](char letter) {
      return afterPoints || kDif.find(letter) == std::string_view::npos;
    };
    for (const char letter : all) {
      if (!Seen(letter) && fits(letter)) {
        return letter;
      }
    }
    char letter = 0;
    do {
      letter = all[random_.Below(all.size())];
    } while (!fits(letter));
    return letter;
  }

  // A value whose SQZ (or difference whose DIF) item starts with letter `at` of them.
  long long Lead(std::size_t at) {
    if (at == 0) {
      return 0;
    }
    return at <= 9 ? random_.Leading(static_cast<int>(at))
                   : -random_.Leading(static_cast<int>(at - 9));
  }

  // `numbers` as items of `form`; with `dup`, each run of one number as the number once
  // and its DUP count.
  static void AddItems(const std::vector<long long>& numbers, std::string (*form)(long long),
                       bool dup, std::vector<std::string>& items) {
    for (std::size_t i = 0; i < numbers.size();) {
      std::size_t run = 1;
      while (dup && i + run < numbers.size() && numbers[i + run] == numbers[i]) {
        ++run;
      }
      items.push_back(form(numbers[i]));
      if (run > 1) {
        items.push_back(Dup(run));
      }
      i += run;
    }
  }

  Random random_;
  Ordinates ordinates_{random_};
  std::string glued_;     // SQZ and DIF letters met right after an abscissa
  std::string dupGlued_;  // DUP letters met right after a line's first ordinate
};

// Reads `text`, the blocks one after another, and expects each back as written, point for
// point, with no message.
void ExpectReadAsWritten(std::string text, const std::vector<Written>& blocks) {
  File file = Opened(text);
  ASSERT_NE(file, nullptr);
  SpectrumReader reader(file.get(), "random.jdx");
  Spectrum spectrum;
  std::string messages;
  std::size_t read = 0;
  std::size_t wrong = 0;
  const auto fault = [&](const Written& block, const std::string& what) {
    if (++wrong <= 3) {
      ADD_FAILURE() << block.title << ": " << what << "\n" << block.text;
    }
  };
  while (reader.Next(spectrum)) {
    messages += reader.TakeMessages();
    ++read;
    ASSERT_GE(spectrum.index, 1u);
    ASSERT_LE(spectrum.index, blocks.size());
    const Written& block = blocks[spectrum.index - 1];
    const std::size_t n = block.ys.size();
    if (spectrum.title != block.title) {
      fault(block, "read with the title '" + spectrum.title + "'");
    } else if (spectrum.points.size() != n) {
      fault(block, std::to_string(spectrum.points.size()) + " points read, " + std::to_string(n) +
                       " written");
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const Point& point = spectrum.points[i];
        const double x = XOf(block.firstX, block.lastX, n, i);
        const auto y = static_cast<double>(block.ys[i]);
        if (point.mz != x || point.intensity != y) {
          fault(block, "point " + std::to_string(i) + " read as " + Shortest(point.mz) + "/" +
                           Shortest(point.intensity) + ", written as " + Shortest(x) + "/" +
                           Shortest(y));
          break;
        }
      }
    }
  }
  messages += reader.TakeMessages();
  EXPECT_EQ(read, blocks.size());
  EXPECT_EQ(wrong, 0u) << "blocks read otherwise than written (the first three are shown)";
  EXPECT_TRUE(messages.empty()) << messages.substr(0, 3000);
}

TEST(AsdfRoundTrip, RandomTablesReadBackAsWritten) {
  Writer writer;
  for (std::size_t f = 0; f < 4; ++f) {
    const std::string end = f % 2 == 0 ? "\n" : "\r\n";
    std::vector<Written> blocks;
    std::string text;
    for (std::size_t b = 0; b < 75; ++b) {
      blocks.push_back(writer.Block(f * 75 + b + 1, end));
      text += blocks.back().text;
    }
    ExpectReadAsWritten(text, blocks);
  }
  // Each letter came right after an abscissa somewhere: a reader that reads it as more of
  // the abscissa's number goes wrong there.
  EXPECT_EQ(writer.Missing(), "");
}

struct EdgeCase {
  const char* name;  // what a reader gets wrong there
  double firstX;
  double lastX;
  std::vector<std::string> lines;
  std::vector<double> ys;
};

void PrintTo(const EdgeCase& c, std::ostream* os) {
  *os << c.name;
}

class AsdfEdgeLineTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(AsdfEdgeLineTest, GivesTheOrdinatesWorkedOutByHand) {
  const EdgeCase& c = GetParam();
  std::string text = AsdfBlock("edge", c.firstX, c.lastX, std::nullopt, c.lines, "\n");
  File file = Opened(text);
  ASSERT_NE(file, nullptr);
  SpectrumReader reader(file.get(), "edge.jdx");
  Spectrum spectrum;
  ASSERT_TRUE(reader.Next(spectrum)) << reader.TakeMessages();
  EXPECT_EQ(reader.TakeMessages(), "");
  std::vector<double> ys;
  for (const Point& point : spectrum.points) {
    ys.push_back(point.intensity);
  }
  EXPECT_EQ(ys, c.ys) << text;
  for (std::size_t i = 0; i < spectrum.points.size(); ++i) {
    EXPECT_EQ(spectrum.points[i].mz, XOf(c.firstX, c.lastX, spectrum.points.size(), i)) << i;
  }
  EXPECT_FALSE(reader.Next(spectrum));
}

const EdgeCase kEdgeCases[] = {
    // SQZ E and e are 5 and -5; glued to an abscissa they are no exponent of it.
    {"E glued to the abscissa is no exponent", 1, 4, {"1A1B2", "3E12D4"}, {11, 22, 512, 44}},
    {"e glued to the abscissa is no exponent", 100, 101, {"100e3A"}, {-53, 1}},
    {"E then DIF after a five digit abscissa", 35625, 35626, {"35625E77J6"}, {577, 593}},
    {"E after a decimal abscissa", 356.25, 356.5, {"356.25E77J6"}, {577, 593}},
    {"E whose digits would overflow as an exponent", 1, 2, {"1E999"}, {5999}},
    {"E after an AFFN ordinate is SQZ", 1, 3, {"1 A1 12E5"}, {11, 12, 55}},
    {"E without a sign after a decimal point is SQZ", 1, 2, {"1 1.5E03"}, {1.5, 503}},
    // Only an AFFN number with a signed exponent has one, the abscissa too.
    {"signed exponents make AFFN numbers",
     1,
     3,
     {"1 1.5E+03 3.01749e+006 -2.5E-01"},
     {1500, 3017490, -0.25}},
    {"SQZ E glued to a signed exponent", 1, 2, {"1 1.5E+03E5"}, {1500, 55}},
    {"abscissa with a signed exponent", 35625, 35626, {"3.5625E+04E77J6"}, {577, 593}},
    // DIF N and n glued to the abscissa step from the last ordinate of the line before.
    {"DIF N glued to the abscissa", 10, 11, {"10A0", "11N5"}, {10, 65}},
    {"DIF n glued to the abscissa", 10, 11, {"10A0", "11n5"}, {10, -45}},
    // The line after one that ends in DIF form starts with a check value.
    {"check value after a DIF line is no point", 1, 5, {"1A0JT", "3A2J%"}, {10, 11, 12, 13, 13}},
    {"DUP of the check value adds only the repeat", 1, 3, {"1A0J", "2A1T"}, {10, 11, 11}},
    {"last line of only the check value", 1, 2, {"1A0J", "2A1"}, {10, 11}},
};
INSTANTIATE_TEST_SUITE_P(AsdfRoundTrip, AsdfEdgeLineTest, ::testing::ValuesIn(kEdgeCases),
                         testing::CaseName());

}  // namespace
}  // namespace quorvel::spectrum
