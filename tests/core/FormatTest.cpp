/*
 * Checks the text of numbers with three decimals, from the padded field down to the digit writers.
 * Worked texts pin FormatFloatPadded and PadToWidth; the faster routines are then compared with
 * slower ones on edge values and on random values from fixed seeds, so a failure comes back on the
 * next run. Field takes its decimal separator from the shared current separators, which the last
 * test changes and puts back, while the lower routines are handed theirs as an argument.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "CaseName.h"
#include "Errors.h"
#include "FixedFormat.h"
#include "RegionalSettings.h"
#include "StrMan.h"

namespace quorvel {
namespace {

// The dot in the mask marks the place of the decimal separator and is not copied as such: with
// German separators set, 386 gives "386,000" after its blanks.
std::string Field(long double value) {
  return StringManager.FormatFloatPadded("##0.000", 10, value, ' ');
}

// The value is a long double so that a row can choose its precision. A literal without L is
// rounded to a double first and keeps that error: 0.0015 becomes a double just above the tie and
// gives 0.002.
struct FieldCase {
  const char* name;
  const char* text;
  long double value;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

// Expected texts worked out by hand from the decimal expansions of the values.
const FieldCase kFieldCases[] = {
    {"zero", "     0.000", 0.0L},
    {"double just above 0.0015 rounds up", "     0.002", 0.0015},
    {"double just above 0.0005 rounds up", "     0.001", 0.0005},
    {"below half a thousandth", "     0.000", 0.00049},
    {"tie held exactly rounds up", "     0.063", 0.0625},
    {"double just below 1.0005 rounds down", "     1.000", 1.0005},
    {"two integer digits", "    15.000", 15.0L},
    {"three integer digits", "   371.000", 371.0L},
    {"the molecular ion", "   386.000", 386.0L},
    {"371*371/386", "   356.583", 137641.0L / 386.0L},
    {"tie held only in extended precision", "   340.403", 136161.0L / 400.0L},
    {"negative", "   -12.346", -12.3456},
    {"negative that becomes zero has no sign", "     0.000", -0.0004},
    {"negative zero has no sign", "     0.000", -0.0L},
    {"double just beyond -0.0005", "    -0.001", -0.0005},
    {"carry into a new digit", "  1000.000", 999.9995},
    {"four integer digits", "  1234.000", 1234.0L},
    {"wider than the field is not cut", "1234567.000", 1234567.0L},
    {"largest 32-bit integer", "2147483647.000", 2147483647.0L},
    {"just below the general form", "999999999999999999.000", 999999999999999999.0L},
    {"digits beyond the 18th become zeros", "1234567890123456.790", 1234567890123456.789L},
    {"10^18 in general form", "      1E18", 1e18L},
    {"general form with decimals", "    1.5E19", 1.5e19L},
    {"negative general form", "   -1.5E19", -1.5e19L},
    {"general form carries", "      1E21", 9.999999999999999e20L},
    {"not a number", "       NAN", std::numeric_limits<long double>::quiet_NaN()},
    {"negative not a number has no sign", "       NAN",
     -std::numeric_limits<long double>::quiet_NaN()},
    {"infinity", "       INF", std::numeric_limits<long double>::infinity()},
    {"negative infinity", "      -INF", -std::numeric_limits<long double>::infinity()},
    {"error just below the tolerance", "     0.070", 0.0699},
};

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, MatchesWorkedText) {
  EXPECT_EQ(Field(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(NumberField, FieldTest, ::testing::ValuesIn(kFieldCases),
                         testing::CaseName());

// A negative width fills on the left, a positive one on the right. Text already as long as the
// width's magnitude comes back whole, never cut. INT16_MIN must still give 32768 characters,
// though that magnitude does not fit in 16 bits.
TEST(PadToWidth, FillsOnTheSideItsSignChooses) {
  EXPECT_EQ(StringManager.PadToWidth("", -3, '*'), "***");
  EXPECT_EQ(StringManager.PadToWidth("", 3, '*'), "***");
  for (const std::int16_t width : {-7, 7, 0, -5, 5}) {
    EXPECT_EQ(StringManager.PadToWidth("abcdefg", width, '*'), "abcdefg") << width;
  }
  EXPECT_EQ(StringManager.PadToWidth("ab", -4, '.'), "..ab");
  EXPECT_EQ(StringManager.PadToWidth("ab", 4, '.'), "ab..");
  EXPECT_EQ(StringManager.PadToWidth("ab", INT16_MIN, ' ').size(), 32768U);
}

// Here a positive width fills on the left and a negative one on the right, so a width cannot be
// handed from one function to the other without changing its sign.
TEST(FormatFloatPadded, WidthConventionIsTheReverseOfPadToWidth) {
  EXPECT_EQ(StringManager.FormatFloatPadded("##0.000", 0, 386, ' '), "386.000");
  EXPECT_EQ(StringManager.FormatFloatPadded("##0.000", -10, 386, ' '), "386.000   ");
  EXPECT_EQ(StringManager.FormatFloatPadded("##0.000", 10, 386, '#'), "###386.000");
  EXPECT_EQ(StringManager.FormatFloatPadded("##0.000", 32767, 386, ' ').size(), 32767U);
}

// Unlike PadToWidth, which accepts this width, FormatFloatPadded must refuse it: 32768 has no
// 16-bit counterpart with the opposite sign.
TEST(FormatFloatPadded, WidthMinus32768IsARangeError) {
  try {
    StringManager.FormatFloatPadded("##0.000", INT16_MIN, 386, ' ');
    FAIL() << "no error";
  } catch (const RangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error");
  }
}

// A mask that is too long or has a grouping comma raises no error. The number is left out and the
// width alone decides the result: ten blanks for 10, an empty string for 0.
TEST(FormatFloatPadded, AMaskItCannotFormatGivesFillOnly) {
  EXPECT_EQ(StringManager.FormatFloatPadded(std::string(225, '0'), 10, 386, ' '),
            std::string(10, ' '));
  EXPECT_EQ(StringManager.FormatFloatPadded("#,##0.00", 0, 386, ' '), "");
}

// The short way FormatFixed3 takes must give the library's text everywhere, above all
// next to the ties that it hands over.
TEST(FormatFixed3, AgreesWithTheLibraryDigits) {
  std::mt19937_64 random(20261215);
  // Powers of ten, so that small and large magnitudes come up equally often, from 0.000001 to
  // 10^10.
  std::uniform_real_distribution<double> exponent(-6, 10);
  std::uniform_int_distribution<int> nudge(-3, 3);
  char fast[kFixed3Capacity];
  char exact[kFixed3Capacity];
  // An ASSERT inside the lambda leaves only the lambda, so the loop below goes on to its next
  // values after a failure.
  auto check = [&](long double v) {
    // The formatter returns the length it wrote. It runs while the arguments are evaluated, so the
    // buffer is filled before the string copies from it.
    const std::string b(exact, FormatFixed3FromDigits(v, ',', exact));
    ASSERT_EQ(std::string(fast, FormatFixed3(v, ',', fast)), b) << static_cast<double>(v);
    char field[10 + kFixed3Capacity];
    const std::string padded = std::string(b.size() < 10 ? 10 - b.size() : 0, ' ') + b;
    ASSERT_EQ(std::string(field, FormatFixed3Field(v, ',', 10, field)), padded);
    const auto d = static_cast<double>(v);
    // The same number is also passed as a double, but only if narrowing kept its value; otherwise
    // the expected text would belong to another number.
    if (d == v) {
      ASSERT_EQ(std::string(field, FormatFixed3Field(d, ',', 10, field)), padded) << d;
    }
  };
  for (int i = 0; i < 200000; ++i) {
    const long double v = std::pow(10.0L, static_cast<long double>(exponent(random)));
    check(i % 2 == 0 ? v : -v);
    // Values at and beside a tie of the fourth decimal.
    const long double tie = (std::floor(v * 1000) + 0.5L) / 1000;
    long double near = tie;
    // Walks up to three neighbouring long doubles up or down from the tie, by the sign of step;
    // zero stays on it. For v = 12.3456 the tie is 12.3455, and one step either way may change the
    // last digit.
    for (int step = nudge(random); step != 0; step += step > 0 ? -1 : 1) {
      near = std::nextafter(near, step > 0 ? 1e30L : -1e30L);
    }
    check(near);
    // Narrowing to a double can move the value off the tie, which gives a further case beside it.
    check(static_cast<double>(near));
  }
}

// The digit writer gives the library's digits.
TEST(PutDigits, IsTheLibrarysText) {
  std::mt19937_64 random(5);
  std::vector<std::uint64_t> values = {0, 9, 10, 99, 100, 101, 999999, 1000000, UINT64_MAX};
  // The bound is tested before the next multiplication can wrap: 10^18 is the last power used, and
  // 10^19 still fits in 64 bits but ends the loop.
  for (std::uint64_t power = 1; power <= UINT64_MAX / 10; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1});
  }
  for (int i = 0; i < 20000; ++i) {
    // The random shift spreads the values over all bit lengths; without it nearly all would have
    // 18 to 20 digits.
    values.push_back(random() >> (random() % 64));
  }
  for (const std::uint64_t value : values) {
    char library[24];
    const std::string expected(library, std::to_chars(library, library + 24, value).ptr);
    char digits[24];
    // The count is checked first because PutDigits is told how many digits to write.
    ASSERT_EQ(DigitCount(value), expected.size()) << value;
    PutDigits(digits, value, expected.size());
    ASSERT_EQ(std::string(digits, expected.size()), expected);
  }
}

// A whole number's field, made from its integer, is the field of the same number held
// as a floating-point value, whatever its digits (below 10^18), sign and width.
TEST(PutWholeField, IsTheFieldOfTheSameNumber) {
  char whole[16 + kFixed3Capacity];
  char fixed[16 + kFixed3Capacity];
  // The values sit on both sides of a full field: 100000 gives "100000.000", exactly ten
  // characters, while -100000 needs eleven and must run past width 10 uncut.
  std::vector<std::int64_t> values = {0,
                                      1,
                                      -1,
                                      9,
                                      10,
                                      99999,
                                      100000,
                                      -99999,
                                      -100000,
                                      999999,
                                      1000000,
                                      -1000000,
                                      2147483647,
                                      -2147483648LL,
                                      4294967296LL,
                                      999999999999999999LL};
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const auto magnitude =
        static_cast<std::int64_t>((random() >> (random() % 64)) % 1000000000000000000);
    values.push_back(i % 2 == 0 ? magnitude : -magnitude);
  }
  for (const std::int64_t value : values) {
    for (const std::size_t width : {0, 10, 12, 13, 16}) {
      // A long double, as a double skips whole numbers above 2^53, far below the 10^18 reached
      // here.
      const auto asDouble = static_cast<long double>(value);
      ASSERT_EQ(std::string(whole, PutWholeField(value, ',', width, whole)),
                std::string(fixed, FormatFixed3Field(asDouble, ',', width, fixed)))
          << value << " in " << width;
    }
  }
}

// So is a field made from its thousandths: t / 1000 has at most 18 digits, which the
// first rounding stage gives back exactly.
TEST(PutThousandthsField, IsTheFieldOfTheSameNumber) {
  char made[16 + kFixed3Capacity];
  char fixed[16 + kFixed3Capacity];
  // 99999999999 thousandths make "99999999.999", twelve characters, and one more makes thirteen,
  // so widths 12 and 13 are met exactly and passed.
  std::vector<std::uint64_t> values = {0, 1, 999, 1000, 99999999999, 100000000000, 123456789012345};
  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i) {
    values.push_back((random() >> (random() % 64)) % 1000000000000000);
  }
  for (const std::uint64_t value : values) {
    for (const std::size_t width : {0, 10, 12, 13}) {
      // The cast comes before the division; dividing the integers would drop the three decimals.
      const long double asFloat = static_cast<long double>(value) / 1000;
      ASSERT_EQ(std::string(made, PutThousandthsField(value, '.', width, made)),
                std::string(fixed, FormatFixed3Field(asFloat, '.', width, fixed)))
          << value << " in " << width;
    }
  }
}

TEST(DecimalSeparator, CommaFromAGermanLocale) {
  const NumberSeparators saved = CurrentSeparators();
  // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on the user's
  // own settings.
  ASSERT_EQ(setenv("LC_ALL", "de_DE.UTF-8", 1), 0);
  const NumberSeparators german = ReadUserSeparators();
  ASSERT_EQ(german.decimal, ',') << "is the de_DE.UTF-8 locale generated?";
  EXPECT_EQ(german.thousands, '.');
  SetCurrentSeparators(german);
  EXPECT_EQ(Field(386), "   386,000");
  EXPECT_EQ(Field(1.5e19L), "    1,5E19");

  // A locale that does not exist must fall back to the dot rather than fail.
  ASSERT_EQ(setenv("LC_ALL", "no_SUCH.locale", 1), 0);
  EXPECT_EQ(ReadUserSeparators().decimal, '.');
  ASSERT_EQ(setenv("LC_ALL", "C", 1), 0);
  EXPECT_EQ(ReadUserSeparators().decimal, '.');
  EXPECT_EQ(ReadUserSeparators().thousands, '\0');
  unsetenv("LC_ALL");
  // The separators are shared by the whole process, and the worked fields above expect a dot.
  SetCurrentSeparators(saved);
}

}  // namespace
}  // namespace quorvel
