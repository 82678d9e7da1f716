#pragma once

#include <string>

#include "Options.h"
#include "RegionalSettings.h"
#include "chemistry/Formula.h"
#include "spectrum/Peaks.h"

namespace quorvel::cli {

// What a spectrum adds to the rows (--spectrum): the intensities of each row's M1 and
// M2 (and their measured m/z), the molecule's formula where it is known, and the M+ a
// calculation without one takes ("" where the spectrum gives none).
struct SpectrumRows {
  const spectrum::WholeMasses* masses = nullptr;
  const spectrum::Composition* molecule = nullptr;
  std::string mion;
};

// MSTAR MION in the chosen format; returns the exit status. Rows found before a
// floating-point fault are written before it is reported. The Run functions throw Error
// for what ends a command (a file that cannot be read or written), for the caller to
// report.
int RunSingle(const Options& options, NumberSeparators separators,
              const SpectrumRows& spectrum = {});

// Every calculation of the batch in turn, in input order, reading and writing as it goes;
// returns 1 if a line failed, else 0.
int RunBatch(const Options& options, NumberSeparators separators,
             const SpectrumRows& spectrum = {});

// --spectrum FILE: the rows of MSTAR [MION] or of the batch with the chosen spectrum's
// intensities; MION defaults to the spectrum's M+.
int RunSpectrumRows(const Options& options, NumberSeparators separators);

}  // namespace quorvel::cli
