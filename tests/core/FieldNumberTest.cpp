/*
 * Checks how text from a number field becomes a double and how a double goes back to text with two
 * decimals. The rows of kReadCases must read as numbers and run one test each through ReadTest;
 * two loops below take texts that must fail, either as no number (ConversionError) or as too large
 * for a double (FloatingPointError). Separators are passed with each call, so English, German and
 * C locale rules stand side by side.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

#include "CaseName.h"
#include "Errors.h"
#include "search/FieldNumber.h"

namespace quorvel {
namespace {

constexpr NumberSeparators kEnglish{'.', ','};
constexpr NumberSeparators kGerman{',', '.'};
// '\0' means no thousands separator: a comma is then not dropped, and "356,58" is refused.
constexpr NumberSeparators kPosix{'.', '\0'};

struct ReadCase {
  const char* name;
  std::string text;
  NumberSeparators separators;
  double value;
};

// GoogleTest finds this overload through the namespace of ReadCase and prints the name alone; some
// texts run to a million digits.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

const ReadCase kReadCases[] = {
    {"plain", "356.58", kEnglish, 356.58},
    {"blank reads as zero", "", kEnglish, 0},
    {"blanks only read as zero", "  \t ", kEnglish, 0},
    {"trimmed at both ends", " \t386.00\n ", kEnglish, 386},
    {"thousands separators anywhere", "1,2,34.5", kEnglish, 1234.5},
    {"first percent sign dropped", "12%", kEnglish, 12},
    {"comma as decimal separator", "356,58", kGerman, 356.58},
    {"dot as thousands separator", "1.234,5", kGerman, 1234.5},
    {"trailing signs, exponent letters and separators dropped", "7e+-.", kEnglish, 7},
    {"trailing separator dropped", "386.", kEnglish, 386},
    {"lone plus reads as zero", "+", kEnglish, 0},
    {"leading plus", "+356.58", kEnglish, 356.58},
    {"pasted negative", "-12.5", kEnglish, -12.5},
    {"leading separator", ".5", kEnglish, 0.5},
    {"exponent", "3.5E2", kEnglish, 350},
    {"negative exponent", "35e-1", kEnglish, 3.5},
    {"underflow reads as zero", "1e-400", kEnglish, 0},
    {"no thousands separator in the C locale", "1234.5", kPosix, 1234.5},
    {"DEL trimmed like the other control characters", "356.58\x7f", kEnglish, 356.58},
    {"exponent at the bottom of its type reads as zero", "0.01e-9223372036854775808", kEnglish, 0},
    {"exponent past every type reads as zero", "5e-99999999999999999999999", kEnglish, 0},
    {"smallest subnormal", "4.9406564584124654e-324", kEnglish, 4.9406564584124654e-324},
    {"largest double", "1.7976931348623157e308", kEnglish, 1.7976931348623157e308},
    // A million zeros after the separator, brought back by the exponent.
    {"long fraction and large exponent", "0." + std::string(1'000'000, '0') + "1e1000001", kEnglish,
     1},
    {"long integer part and small exponent", "1" + std::string(1'000'000, '0') + "e-1000000",
     kEnglish, 1},
    // 1 + 2^-53 lies halfway between 1 and the next double: ties go to even, unless a
    // digit a million places on puts the number above the tie.
    {"exact tie goes to even", "1.00000000000000011102230246251565404236316680908203125", kEnglish,
     1},
    {"tie broken by a far digit",
     "1.00000000000000011102230246251565404236316680908203125" + std::string(1'000'000, '0') + "1",
     kEnglish, 1 + 0x1p-52},
};

class ReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, ReadsTheNumber) {
  // Compared exactly, so a result one unit off in the last place fails. Zero and minus zero
  // compare equal, so a zero's sign goes unchecked here.
  EXPECT_EQ(FloatFromFieldText(GetParam().text, GetParam().separators), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(FieldText, ReadTest, ::testing::ValuesIn(kReadCases), testing::CaseName());

struct RefusedCase {
  const char* text;
  NumberSeparators separators;
  const char* message;
};

TEST(FieldText, RefusesWhatIsNotANumberWithTheCleanedText) {
  // The message quotes the text as cleaned, not as typed. "12,5%%" loses its comma and one percent
  // sign and is reported as '125%'; " 1 2 " loses only its outer blanks.
  const RefusedCase cases[] = {
      {"abc", kEnglish, "'abc' is not a valid floating point value"},
      {" 1 2 ", kEnglish, "'1 2' is not a valid floating point value"},
      {"nan", kEnglish, "'nan' is not a valid floating point value"},
      {"inf", kEnglish, "'inf' is not a valid floating point value"},
      {"0x10", kEnglish, "'0x10' is not a valid floating point value"},
      {"1.2.3", kEnglish, "'1.2.3' is not a valid floating point value"},
      {"12,5%%", kEnglish, "'125%' is not a valid floating point value"},
      {"356,58", kPosix, "'356,58' is not a valid floating point value"},
      {"3e5x", kEnglish, "'3e5x' is not a valid floating point value"},
      {"--5", kEnglish, "'--5' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    try {
      FloatFromFieldText(c.text, c.separators);
      ADD_FAILURE() << c.text << ": no error";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(FieldText, BeyondTheDoubleRangeIsAnOverflow) {
  // The second to last exponent is the largest signed 64-bit integer, and the two digits of its 10
  // push the number's magnitude one power higher still. 1.8e308 lies just above the largest
  // double, about 1.7977e308.
  for (const char* text :
       {"1e400", "-1e400", "1e99999999999999999999", "10e9223372036854775807", "1.8e308"}) {
    try {
      FloatFromFieldText(text, kEnglish);
      ADD_FAILURE() << text << ": no error";
    } catch (const FloatingPointError& e) {
      EXPECT_EQ(e.Message(), "Floating point overflow");
    }
  }
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(FieldText, TwoDecimalsShowNoSignOnZero) {
  // The sign depends on the rounded text: -0.004 rounds to zero and loses it, -0.006 rounds to
  // -0.01 and keeps it. The double nearest 0.005 lies slightly above it, hence 0.01.
  const std::pair<double, const char*> cases[] = {
      {356.58, "356.58"}, {386, "386.00"},   {-0.0, "0.00"},    {-0.001, "0.00"},
      {-0.004, "0.00"},   {-0.006, "-0.01"}, {-12.5, "-12.50"}, {0.005, "0.01"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(TwoDecimalText(value, kEnglish), text) << value;
  }
  EXPECT_EQ(TwoDecimalText(-0.001, kGerman), "0,00");
}

}  // namespace
}  // namespace quorvel
