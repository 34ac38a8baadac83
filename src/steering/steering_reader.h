// KALDORIS, the reader of a module's dictionary and steering file.
#pragma once

#include <string>

#include "steering/keywords.h"

namespace quirval {

class TextInput;  // frame/text/text_input.h

struct ReaderOptions {
  int nmax = 300;                ///< bounds the indexes of each type, and the number of its values
  bool print_help = false;       ///< copies the help texts to the listing
  bool submit_override = false;  ///< disarms the SUBMIT strings of the kinds IN, OUT, FORTRAN and DIROUT
};

/// Reads the dictionary, then the steering file. After an error in the steering file it switches the language for the
/// rest of the run and reads both again; any other error stops the run.
Keywords kaldori(TextInput& dictionary, TextInput& steering, const ReaderOptions& options = {});

/// The same for two files of the working directory: `kaldori("Q2DDICO", "Q2DCAS", {.nmax = 400})`.
Keywords kaldori(const std::string& dictionary, const std::string& steering, const ReaderOptions& options = {});

}  // namespace quirval
