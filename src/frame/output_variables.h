// A module's table of output variables, and their selection by mnemonic.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/listing.h"

namespace quirval {

/// The 32 characters by which a file knows a variable: 16 of name and 16 of unit, each cut or padded.
std::string variable_name(std::string_view name, std::string_view unit);

/// One row of the table. An unused row is all blank.
struct OutputVariable {
  std::string mnemonic = {};    ///< the word that selects it, such as U or MAXZ
  std::string name = {};        ///< name and unit in the files that are written: see `variable_name`
  std::string input_name = {};  ///< name and unit in the files that are read
  bool written = false;         ///< goes to the results file
  bool listed = false;          ///< is printed in the listing
};

using OutputTable = std::vector<OutputVariable>;

/// A row that is written and read under one name, in the language of the listing.
OutputVariable output_variable(std::string_view mnemonic, const Text& name, const Text& unit);

/// Sets `flag` (`&OutputVariable::written` or `::listed`) in the rows that `list` selects and clears it in the others.
/// The words of the list are separated by blanks, commas or semicolons, and `*` stands for any one character or for
/// none at the end. A list without words changes nothing; a word of more than 8 characters stops the run naming
/// `keyword`, and so does one that selects no row, unless `may_be_absent` takes it for a row that this run lacks (a
/// tracer beyond the number of tracers, say): that one is said and left out.
void sortie(std::string_view list, OutputTable& table, bool OutputVariable::*flag, const Text& keyword,
            const std::function<bool(std::string_view)>& may_be_absent = {});

/// The names of the rows that go to the results file, in the order of the table.
std::vector<std::string> written_names(const OutputTable& table);

}  // namespace quirval
