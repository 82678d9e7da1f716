/*
 * Checks how LineReader cuts a stream into numbered lines, under both rules for line ends, and how
 * it reports a failed read. LinesOf turns an input string into a stream and collects its lines
 * until Next returns false; the table's rows compare that list whole, so a missing or extra line
 * fails too. Inputs longer than one read test the joins between reads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CaseName.h"
#include "Errors.h"
#include "io/LineReader.h"

namespace quorvel {
namespace {

using Ends = LineReader::Ends;

// A line as the test writes it: its text, or "<too long>".
std::vector<std::string> LinesOf(const std::string& input, Ends ends) {
  // fmemopen takes a non-const pointer, but mode "rb" only reads, so the string is not changed.
  std::FILE* file = fmemopen(const_cast<char*>(input.data()), input.size(), "rb");
  // fmemopen may refuse a size of zero, so an empty input is read from an empty temporary file.
  if (input.empty()) {
    file = std::tmpfile();
  }
  LineReader reader(file, "test input", ends);
  std::vector<std::string> lines;
  LineReader::Line line;
  while (reader.Next(line)) {
    // Numbers start at 1, and a line that is too long still takes one.
    EXPECT_EQ(line.number, lines.size() + 1);
    lines.push_back(line.tooLong ? "<too long>" : std::string(line.text));
  }
  std::fclose(file);
  return lines;
}

struct LinesCase {
  const char* name;
  std::string input;
  Ends ends;
  std::vector<std::string> lines;
};

// These strings stand above the table because objects in one file are initialised in order of
// definition, and its rows copy them.
const std::string kLongest(LineReader::kLongestLine, 'x');
// Two lines that end 11,068 bytes short of the first read's 131,073, so that the third
// line's CR is the last byte read and its LF the first of the next read.
const std::string kStraddle = std::string(60000, 'a') + "\r\n" + std::string(60000, 'b') + "\r\n" +
                              std::string(11068, 'c') + "\r\nd";

class LinesTest : public ::testing::TestWithParam<LinesCase> {};

TEST_P(LinesTest, GivesEachLineWithoutItsEnd) {
  EXPECT_EQ(LinesOf(GetParam().input, GetParam().ends), GetParam().lines);
}

// With kLineFeed a CR is dropped only right before an LF. With kAnyEnd a CR LF pair is one end,
// not two. An end after the last line adds no empty line, and reading resumes after an overlong
// line's end.
const LinesCase kLinesCases[] = {
    {"LF and CR LF", "a\nb\r\nc\n", Ends::kLineFeed, {"a", "b", "c"}},
    {"no last line end", "a\nb", Ends::kLineFeed, {"a", "b"}},
    {"empty lines kept", "\n\r\n\n", Ends::kLineFeed, {"", "", ""}},
    {"empty input", "", Ends::kLineFeed, {}},
    {"lone CR is text with LF ends", "a\rb\n", Ends::kLineFeed, {"a\rb"}},
    {"lone CR ends a line with any end", "a\rb\r\nc\r", Ends::kAnyEnd, {"a", "b", "c"}},
    {"CR CR is an empty line", "a\r\rb", Ends::kAnyEnd, {"a", "", "b"}},
    {"longest line held", kLongest + "\r\nz", Ends::kLineFeed, {kLongest, "z"}},
    {"one byte more is too long", kLongest + "yy\nz\n", Ends::kLineFeed, {"<too long>", "z"}},
    {"too long without an end", std::string(300000, '7'), Ends::kLineFeed, {"<too long>"}},
    {"too long, CR end",
     "a\r" + std::string(200000, '7') + "\rb",
     Ends::kAnyEnd,
     {"a", "<too long>", "b"}},
    {"CR LF across two reads",
     kStraddle,
     Ends::kLineFeed,
     {std::string(60000, 'a'), std::string(60000, 'b'), std::string(11068, 'c'), "d"}},
    {"CR LF across two reads, any end",
     kStraddle,
     Ends::kAnyEnd,
     {std::string(60000, 'a'), std::string(60000, 'b'), std::string(11068, 'c'), "d"}},
};
INSTANTIATE_TEST_SUITE_P(LineReader, LinesTest, ::testing::ValuesIn(kLinesCases),
                         testing::CaseName());

// On Linux fopen opens a directory for reading and only the read fails, so the error must come
// from Next, with the name given to the constructor.
TEST(LineReader, DirectoryIsReportedByName) {
  std::FILE* file = std::fopen("/", "rb");
  ASSERT_NE(file, nullptr);
  LineReader reader(file, "file /");
  LineReader::Line line;
  try {
    reader.Next(line);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Message(), "Cannot read file /: Is a directory");
  }
  std::fclose(file);
}

}  // namespace
}  // namespace quorvel
