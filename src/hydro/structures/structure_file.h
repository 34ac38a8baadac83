// Reads the data file of one kind of structure, and says where in it a fault lies.
#pragma once

#include <string>

#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "library/mesh/mesh.h"

namespace quirval::hydro {

/// How the error lines name a file.
struct FileWording {
  std::string_view reader;
  Text file;
};

inline constexpr Text bad_second_line{.fr = "2EME LIGNE DU FICHIER NON CONFORME.", .en = "AT LINE 2"};

class StructureFile {
 public:
  /// Starts from the first line.
  StructureFile(TextInput& input, const FileWording& wording);

  /// From now on a fault is said to belong to that structure. `item` has one field, for its number.
  void enter(const Text& item, int index) { place_ = compose(item.str(), index + 1) + '\n'; }

  void skip_comments(int count = 1);

  /// Reads one group of values, or stops with `cause`.
  template <class... Targets>
  void read(const Text& cause, Targets&&... targets) {
    if (input_.try_read(targets...) != ReadStatus::ok) refuse(cause);
  }

  /// The number of points of a line: at least two, and no more than the file can hold.
  int read_point_count(const Text& cause);

  /// The point of the mesh that the file calls `number`; `no_point` if it lies in another subdomain.
  int node(int number, const FeMesh& mesh) const;

  template <class... Values>
  [[noreturn]] void refuse(const Text& cause, const Values&... values) const {
    stop(compose(cause.str(), values...));
  }

 private:
  [[noreturn]] void stop(const std::string& cause) const;

  TextInput& input_;
  FileWording wording_;
  std::string place_;
};

}  // namespace quirval::hydro
