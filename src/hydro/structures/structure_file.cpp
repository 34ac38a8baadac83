/*
 * Walks through a structure's data file group by group and stops the run at the first fault. The
 * constructor rewinds the input, and `enter` sets the place that later messages quote. Refusals
 * end in `stop`, which lays out the text and hands it to `fail`.
 */
#include "hydro/structures/structure_file.h"

#include "frame/parallel.h"
#include "library/mesh/element_tables.h"

namespace quirval::hydro {

StructureFile::StructureFile(TextInput& input, const FileWording& wording) : input_(input), wording_(wording) {
  input_.rewind();
}

void StructureFile::skip_comments(int count) {
  for (int k = 0; k < count; ++k) {
    if (input_.try_line()) continue;
    place_.clear();
    refuse({.fr = "FIN DE FICHIER PREMATUREE", .en = "UNEXPECTED END OF FILE"});
  }
}

int StructureFile::read_point_count(const Text& cause) {
  int count = 0;
  read(cause, count);
  if (count < 2)
    refuse({.fr = "IL FAUT AU MOINS DEUX POINTS, ET NON {}", .en = "AT LEAST TWO POINTS ARE NEEDED, NOT {}"}, count);
  // Bounds the count before `lecsng` sizes its points by it.
  if (static_cast<std::size_t>(count) > input_.size())
    refuse({.fr = "LE FICHIER EST TROP COURT POUR {} POINTS", .en = "THE FILE IS TOO SHORT FOR {} POINTS"}, count);
  return count;
}

int StructureFile::node(int number, const FeMesh& mesh) const {
  // With several processors `npoin` covers one subdomain, so a larger number may belong to
  // another.
  if (number < 1 || (!several_processors() && number > mesh.npoin))
    refuse({.fr = "LE POINT {} N'EST PAS DANS LE MAILLAGE", .en = "POINT {} IS NOT IN THE MESH"}, number);
  return local_node_number(number - 1, mesh);
}

void StructureFile::stop(const std::string& cause) const {
  std::string lines =
      compose(Text{.fr = "{} : ERREUR DE LECTURE SUR LE\n", .en = "{} : READ ERROR ON THE\n"}.str(), wording_.reader);
  for (const char letter : std::string(wording_.file.str()) + '\n' + place_ + cause) {
    // Indents when a letter follows a line break, so a closing break leaves no trailing spaces.
    if (lines.back() == '\n') lines.append(9, ' ');
    lines += letter;
  }
  fail("{}", lines);
}

}  // namespace quirval::hydro
