#pragma once

namespace quorvel {

// The number separators of the user's locale, one byte each.
struct NumberSeparators {
  char decimal = '.';
  char thousands = '\0';  // '\0': the locale groups no digits.
};

// Reads the separators of the user's locale, chosen as the C library chooses it:
// LC_ALL, then LC_NUMERIC, then LANG. A separator counts only when it is exactly one
// printable ASCII character that cannot be part of a number (not a digit, blank, sign
// or letter E). Otherwise the decimal separator is "." and there is no thousands
// separator. A locale that is not installed counts as unreadable.
//   de_DE.UTF-8 -> {',', '.'}
//   en_US.UTF-8 -> {'.', ','}
//   C           -> {'.', none}
NumberSeparators ReadUserSeparators();

// The process-wide separators that formatting and reading use. They start as
// {'.', none}; the programs set them from ReadUserSeparators() at start-up and again
// when the desktop announces a change of settings.
NumberSeparators CurrentSeparators();
void SetCurrentSeparators(NumberSeparators separators);
char DecimalSeparator();

// The decimal separator that numbers in error messages are written with: the one they
// were read with, whatever the rows are written with (quorvel-calc's CSV and JSON write
// "." but read the locale's notation). It follows DecimalSeparator() until it is set.
void SetMessageSeparator(char separator);
char MessageSeparator();

}  // namespace quorvel
