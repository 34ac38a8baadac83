// A module's files: the slots that its dictionary describes, opened under their logical names.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/files/byte_stream.h"

namespace quirval {

class MorevanReader;  // frame/morevan/reader.h
class RecordFile;     // frame/files/record_file.h
class TextInput;      // frame/text/text_input.h
class TextOutput;     // frame/text/text_output.h

/// One slot of a file table and, once it is open, its file.
class FileDescriptor {
 public:
  FileDescriptor();
  FileDescriptor(FileDescriptor&&) noexcept;
  FileDescriptor& operator=(FileDescriptor&&) noexcept;
  ~FileDescriptor();

  int unit_no = 0;                      ///< the number by which messages call the file
  std::string file_path;                ///< the user's name for it: only a switch, and a text for messages
  std::string logical_name;             ///< the name under which it is opened
  std::string file_format = "MOREVAN";  ///< MOREVAN, MOREVAND or MED, in capitals; trailing blanks do not count
  FileAction file_action = FileAction::read;
  bool binary = false;    ///< records rather than text
  std::string data_kind;  ///< SCAL marks a file that all processors share

  /// Whether the user asked for this file.
  bool is_named() const { return !file_path.empty() && file_path.front() != ' '; }
  bool is_open() const { return streams_ != nullptr; }

  /// Opens the file `path` for `file_action`. Stops if it is to be read and does not exist, or is in the MED format.
  void open(const std::string& path);
  /// A failure stops the run.
  void close();

  /// The open file in one of its forms, which keeps its position from call to call. Each stops the run, naming the
  /// file, if it is not open. `morevan` reads through `records`, in the precision of `file_format`.
  TextInput& text_input();
  TextOutput& text_output();
  RecordFile& records();
  MorevanReader& morevan();

 private:
  struct Streams;
  Streams& streams();

  std::unique_ptr<Streams> streams_;
};

/// An open file that belongs to no table.
FileDescriptor open_file(const std::string& path, FileAction action, std::string_view format = "MOREVAN");

/// The slots of one module, numbered from 1 as in the SUBMIT strings.
class FileSlots {
 public:
  FileSlots(std::string module_name, int nfiles) : module_name_(std::move(module_name)), slots_(nfiles) {}

  const std::string& module_name() const { return module_name_; }
  int nfiles() const { return static_cast<int>(slots_.size()); }
  FileDescriptor& slot(int number) { return slots_.at(number - 1); }
  const FileDescriptor& slot(int number) const { return slots_.at(number - 1); }

 private:
  std::string module_name_;
  std::vector<FileDescriptor> slots_;
};

/// The slots addressed by the module's own enum, whose values are the slot numbers.
template <class Slot>
class FileTable : public FileSlots {
 public:
  using FileSlots::FileSlots;

  FileDescriptor& operator[](Slot which) { return slot(static_cast<int>(which)); }
  const FileDescriptor& operator[](Slot which) const { return slot(static_cast<int>(which)); }
  bool is_named(Slot which) const { return (*this)[which].is_named(); }
};

/// Empties the table, then describes a slot by each SUBMIT string of the dictionary's texts, such as
/// `NGEO-READ-01;Q2DGEO;OBLIG;BIN;LIT;SCAL`. Blank and INUTILE strings are passed over. The module then sets
/// `file_path` and `file_format`.
void read_submit(FileSlots& files, std::span<const std::string> submit);

/// Gives out the unit numbers of coupled modules: 1, 4, 7, 8, 9 and so on.
class UnitCounter {
 public:
  int next() { return last_ += (last_ == 1 || last_ == 4) ? 3 : 1; }

 private:
  int last_ = 0;
};

/// Opens every named file. Without a counter each keeps the number of its slot as its unit.
void open_files(FileSlots& files, UnitCounter* units = nullptr);

/// Closes every file, and ends the parallel layer if asked and if it was started on any processor.
void close_files(FileSlots& files, bool parallel_exit = false);

/// What follows the name of a file that belongs to processor `rank`: 00003-00002. Empty for one processor.
std::string proc_extension(int last_rank, int rank);

}  // namespace quirval
