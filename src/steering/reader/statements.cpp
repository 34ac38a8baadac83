/*
 * Runs the statement loop that the readers of both files share, and holds the stops they end on.
 * read_statements looks at each nonblank place: an "&" leads to a command, whose effect is mostly
 * a flag in the shared Reading, and any other text is a name handed to the callback. The flags are
 * acted on later, by whoever holds the Reading.
 */
#include "frame/stop.h"
#include "steering/reader/reading.h"
#include "steering/reader/scanner.h"

namespace quirval::steering {
namespace {

/// Returns whether the reading of the file goes on.
bool execute_command(Scanner& scanner, SourceFile source, Reading& reading) {
  const std::string command = scanner.read_command();
  if (command == "FIN")
    reading.commands.end = true;
  else if (command == "STO")
    reading.commands.stop = true;
  else if (command == "LIS")
    reading.commands.list = true;
  else if (command == "ETA")
    reading.commands.state = true;
  else if (command == "IND")
    reading.commands.index = true;
  else if (command == "DOC")
    say({.fr = "COMMANDE &DOC SUPPRIMEE DANS CETTE VERSION", .en = "COMMAND &DOC HAS BEEN SUPPRESSED IN THIS RELEASE"});
  else if (command == "DYN" && source == SourceFile::dictionary)
    reading.dynamic = true;
  else if (command == "DYN")
    say({.fr = "COMMANDE &DYN DU FICHIER CAS IGNOREE !!",
         .en = "WARNING : INSTRUCTION &DYN FROM STEERING FILE HAS BEEN IGNORED !!"});
  else
    say({.fr = "{}\nLIGNE:{I4} COMMANDE INCONNUE", .en = "{}\nLINE: {I4} UNKNOWN COMMAND"}, scanner.line(),
        scanner.line_number());
  // FIN and STO both end the current file, but the stop flag of STO also keeps kaldo from opening
  // the steering file. An unknown command is reported and the reading goes on.
  return command != "FIN" && command != "STO";
}

}  // namespace

// Callers count on this not returning. The message is printed first because the Stop thrown
// carries just the exit status.
void stop_reader(NumberedStop stop) {
  say({.fr = "ERREUR KALDORIS {}", .en = "KALDORIS ERROR {}"}, stop);
  throw Stop(error_exit_status);
}

void read_statements(Scanner& scanner, SourceFile source, Reading& reading,
                     const std::function<void(const std::string& name)>& read_statement) {
  while (scanner.next_nonblank()) {
    // The callback has to consume the separator and values after the name, or the next turn would
    // take them for a new statement.
    if (!scanner.accept('&'))
      read_statement(scanner.read_name());
    else if (!execute_command(scanner, source, reading))
      return;
  }
}

void reject_unknown_keyword(const Scanner& scanner, std::string_view name) {
  const std::string stars(49, '*');
  say({.fr = "{}\nA LA LIGNE {} LE MOT CLE SUIVANT : {} EST INCONNU ...\n{}",
       .en = "{}\nAT LINE    {} THE KEY-WORD       : {} IS UNKNOWN...\n{}"},
      stars, scanner.line_number(), name, stars);
  reject({.fr = "\n************************\n* ARRET DE KALDORIS    *\n************************",
          .en = "\n************************\n* KALDORIS STOPPED     *\n************************"});
}

}  // namespace quirval::steering
