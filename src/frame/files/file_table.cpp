/*
 * Turns a module's SUBMIT strings into file slots, opens the files that the user named and closes
 * them again. The order matters: read_submit resets every slot, so the user's names must be set
 * after it and before open_files. An open descriptor owns a Streams object, whose existence is
 * what marks it as open. The text, record and reader forms in it are built at the first request
 * and then kept until the slot is closed or replaced.
 */
#include "frame/files/file_table.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "frame/files/record_file.h"
#include "frame/morevan/med.h"
#include "frame/morevan/reader.h"
#include "frame/parallel.h"
#include "frame/stop.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"
#include "frame/text/text_output.h"

namespace quirval {

/// The forms of one open file, each made when it is first asked for.
struct FileDescriptor::Streams {
  std::string path;
  std::optional<TextInput> input;
  std::optional<TextOutput> output;
  std::optional<RecordFile> records;
  // Declared after records, and so destroyed before it, because the reader is built from that
  // record file.
  std::optional<MorevanReader> reader;
};

// Defaulted here, where Streams is complete: the header only declares it, and unique_ptr needs the
// whole type to delete it.
FileDescriptor::FileDescriptor() = default;
FileDescriptor::FileDescriptor(FileDescriptor&&) noexcept = default;
FileDescriptor& FileDescriptor::operator=(FileDescriptor&&) noexcept = default;
FileDescriptor::~FileDescriptor() = default;

// file_format and file_action must be set before the call, since the checks and the trial opening
// depend on them.
void FileDescriptor::open(const std::string& path) {
  if (is_med_format(file_format)) refuse_med();
  std::error_code error;
  // Tested before the existence of the file, because file_exists is false for a directory and
  // would report it as not found. ByteStream checks again, but its message cannot give the user's
  // own name for the file.
  if (std::filesystem::is_directory(path, error))
    fail({.fr = "LE FICHIER {} (NOM DONNE DANS LE FICHIER DES PARAMETRES : {}) EST UN REPERTOIRE, PAS UN FICHIER",
          .en = "FILE {} (NAMED IN THE STEERING FILE: {}) IS A DIRECTORY, NOT A FILE"},
         path, trimmed(file_path));
  if (file_action == FileAction::read && !file_exists(path))
    fail({.fr = "FICHIER INTROUVABLE : {} (NOM DONNE DANS LE FICHIER DES PARAMETRES : {})",
          .en = "FILE NOT FOUND: {} (NAMED IN THE STEERING FILE: {})"},
         path, trimmed(file_path));
  // Creates or empties the file as its action says, and shows a refusal now rather than at the first output.
  ByteStream(path, file_action).close();
  streams_ = std::make_unique<Streams>();
  streams_->path = path;
}

void FileDescriptor::close() {
  // Taking the streams out first makes is_open false at once and a second close harmless. The
  // forms are destroyed on return; the two that can hold output are closed explicitly so that a
  // failure is reported.
  const std::unique_ptr<Streams> closing = std::move(streams_);
  if (!closing) return;
  if (closing->output) closing->output->close();
  if (closing->records) closing->records->close();
}

FileDescriptor::Streams& FileDescriptor::streams() {
  if (!is_open())
    fail({.fr = "LE FICHIER {} EST NECESSAIRE : DONNER SON NOM DANS LE FICHIER DES PARAMETRES",
          .en = "FILE {} IS NEEDED: GIVE ITS NAME IN THE STEERING FILE"},
         logical_name);
  return *streams_;
}

// The returned reference points into the heap object, so it survives a move of the descriptor but
// not a close.
TextInput& FileDescriptor::text_input() {
  Streams& file = streams();
  if (!file.input) {
    // Text already written must reach the file before it is loaded from there.
    if (file.output) file.output->flush();
    file.input = TextInput::load(file.path);
  }
  return *file.input;
}

TextOutput& FileDescriptor::text_output() {
  Streams& file = streams();
  // TextOutput is given only the path, not the action, so the refusal has to happen here.
  if (file_action == FileAction::read) fail_read_only(file.path);
  if (!file.output) file.output.emplace(file.path);
  return *file.output;
}

RecordFile& FileDescriptor::records() {
  Streams& file = streams();
  // Under the write action this opening empties the file again, so the form must be made once and
  // kept: a second one would wipe the records already written.
  if (!file.records) file.records.emplace(file.path, file_action, unit_no);
  return *file.records;
}

MorevanReader& FileDescriptor::morevan() {
  Streams& file = streams();
  if (!file.reader) file.reader.emplace(records(), precision_of(file_format));
  return *file.reader;
}

FileDescriptor open_file(const std::string& path, FileAction action, std::string_view format) {
  FileDescriptor file;
  // Filling file_path as well makes is_named true and gives the messages of open a name to show.
  // The unit number stays 0.
  file.file_path = path;
  file.logical_name = path;
  file.file_format = format;
  file.file_action = action;
  file.open(path);
  return file;
}

namespace {

/// Takes from `text` what precedes its first `delimiter`, or all of it, and the delimiter.
std::string_view take_field(std::string_view& text, char delimiter) {
  // Without a delimiter, find gives npos and the whole text is the field; min then keeps
  // remove_prefix within bounds. From "READ-01;Q2DGEO" a '-' takes READ and leaves "01;Q2DGEO".
  // Once the text is used up, further calls give empty fields.
  const std::string_view field = text.substr(0, text.find(delimiter));
  text.remove_prefix(std::min(field.size() + 1, text.size()));
  return trimmed(field);
}

std::optional<FileAction> parse_action(std::string_view word) {
  if (word == "READ") return FileAction::read;
  if (word == "WRITE") return FileAction::write;
  if (word == "READWRITE") return FileAction::read_write;
  return std::nullopt;
}

/// The string is prefix-action-number;logical name;need;form;use;kind, of which the prefix, need and use do not count.
void describe_slot(FileSlots& files, std::string_view submit) {
  std::string_view rest = submit;
  // Each call consumes one field, so the calls must follow the order of the string.
  // NGEO-READ-01;Q2DGEO;OBLIG;BIN;LIT;SCAL gives slot 1 the action read, the name Q2DGEO, binary
  // true and the kind SCAL.
  take_field(rest, '-');
  const auto action = parse_action(upper_case(take_field(rest, '-')));
  const auto number = parse_integer(take_field(rest, ';'));
  if (!action || !number || *number < 1)
    fail({.fr = "READ_SUBMIT : ACTION OU NUMERO DE FICHIER INCORRECT : {}",
          .en = "READ_SUBMIT: WRONG ACTION OR FILE NUMBER: {}"},
         trimmed(submit));
  // Checked before slot is called, whose at() would throw without telling the user which size is
  // needed.
  if (*number > files.nfiles())
    fail({.fr = "READ_SUBMIT : NFILES TROP PETIT : {}\n              IL FAUT AU MOINS {}",
          .en = "READ_SUBMIT: NFILES TOO SMALL : {}\n             IT SHOULD BE AT LEAST {}"},
         files.nfiles(), *number);

  FileDescriptor& file = files.slot(*number);
  file.unit_no = *number;
  file.file_action = *action;
  file.logical_name = take_field(rest, ';');
  take_field(rest, ';');
  // Anything but ASC counts as binary, even an absent field.
  file.binary = take_field(rest, ';') != "ASC";
  take_field(rest, ';');
  file.data_kind = trimmed(rest);
}

void open_slot(FileDescriptor& file) {
  // With 4 processors, rank 2 opens its own Q2DGEO00003-00002 unless the kind is SCAL. A shared
  // file is opened by every rank under its plain name, except that only rank 0 opens one to be
  // written, because each opening would empty it; on the other ranks that slot stays closed.
  if (!several_processors()) return file.open(file.logical_name);
  if (!file.data_kind.starts_with("SCAL")) return file.open(file.logical_name + proc_extension(nproc() - 1, ipid()));
  if (file.file_action != FileAction::write || ipid() == 0) file.open(file.logical_name);
}

}  // namespace

void read_submit(FileSlots& files, std::span<const std::string> submit) {
  // A slot that no string describes keeps an empty logical_name, and open_files passes over it.
  for (int number = 1; number <= files.nfiles(); ++number) files.slot(number) = FileDescriptor();
  for (const std::string& text : submit)
    if (!is_blank(text) && !text.starts_with("INUTILE")) describe_slot(files, text);
}

void open_files(FileSlots& files, UnitCounter* units) {
  say({.fr = "OUVERTURE DES FICHIERS POUR {}", .en = "OPENING FILES FOR {}"}, files.module_name());
  // The pointers stay valid because the table does not change size while they are in use.
  std::vector<FileDescriptor*> named;
  for (int number = 1; number <= files.nfiles(); ++number) {
    FileDescriptor& file = files.slot(number);
    if (!file.is_named() || file.logical_name.empty()) continue;
    // Numbers are given in slot order, before the inputs are moved to the front, so they do not
    // depend on the actions of the files.
    if (units != nullptr) file.unit_no = units->next();
    named.push_back(&file);
  }
  // The inputs come first, so that a missing one does not cost the outputs of an earlier run.
  std::stable_partition(named.begin(), named.end(),
                        [](const auto* file) { return file->file_action == FileAction::read; });
  for (FileDescriptor* file : named) open_slot(*file);
}

void close_files(FileSlots& files, bool parallel_exit) {
  for (int number = 1; number <= files.nfiles(); ++number) files.slot(number).close();
  if (parallel_exit && nproc() > 0) call_parallel(ParallelEntry::p_exit);
}

std::string proc_extension(int last_rank, int rank) {
  // last_rank is the number of processors less one, so 0 means a single processor.
  return last_rank < 1 ? "" : compose("{I5.5}-{I5.5}", last_rank, rank);
}

}  // namespace quirval
