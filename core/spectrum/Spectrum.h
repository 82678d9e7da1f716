#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::spectrum {

// One point of a spectrum: m/z and intensity, after the file's scale factors.
struct Point {
  double mz = 0;
  double intensity = 0;
};

// A peak of continuous (profile) data: where its top lies, how high it is and how wide
// at half its height (by linear interpolation between the points), in m/z.
struct Peak {
  double apex = 0;
  double height = 0;
  double width = 0;
};

// A spectrum as read from a file. Texts are UTF-8 (bytes that are not UTF-8 were read
// as Latin-1).
struct Spectrum {
  std::size_t index = 0;               // its place in the file, from 1 (refused ones count)
  std::size_t line = 0;                // the line where it starts
  std::uint64_t offset = 0;            // the byte where that line starts (MSP, MassBank)
  std::string title;                   // "" where the file gives none
  std::optional<std::string> formula;  // as written, blanks dropped: "C3H8O"
  std::optional<std::int64_t> mion;    // nominal M+: from the formula, else an integral MW
  std::vector<Point> points;           // ascending by m/z, one point per m/z (the largest)
  bool continuous = false;             // profile data rather than a list of peaks
  std::vector<Peak> peaks;             // continuous data only: its peaks, ascending by apex
};

// What a file says of the kind of data a spectrum holds. A table declared as peaks, an
// MSP record and a plain peak list are lists of peaks (centroids) whatever the spacing of
// their m/z; continuous data (JCAMP-DX XYDATA and XYPOINTS, pages declared so) is a
// profile; where the format does not say (a MassBank record's peak list), Finish judges
// by the points' shape.
enum class DataKind { kUnsaid, kPeaks, kProfile };

// Empties `spectrum` for the next one a reader reads, keeping the room of its points and
// title: a file of many spectra then allocates nothing for most of them.
inline void MakeAnew(Spectrum& spectrum) {
  std::vector<Point> points = std::move(spectrum.points);
  std::string title = std::move(spectrum.title);
  points.clear();
  title.clear();
  spectrum = Spectrum{};
  spectrum.points = std::move(points);
  spectrum.title = std::move(title);
}

// The most points one spectrum may hold: a larger one is refused rather than allowed to
// take the memory of the machine.
inline constexpr std::size_t kMaxPoints = std::size_t{1} << 24;

}  // namespace quorvel::spectrum
