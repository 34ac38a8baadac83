#include <gtest/gtest.h>

#include <filesystem>

#include "frame/config.h"
#include "frame/files/file_table.h"
#include "frame/files/record_file.h"
#include "frame/morevan/med.h"
#include "frame/output_variables.h"
#include "frame/parallel.h"
#include "frame/text/strings.h"
#include "frame/text/text_input.h"
#include "frame/text/text_output.h"
#include "support/listing_capture.h"
#include "support/scratch_directory.h"

namespace quirval::test {
namespace {

TEST(Config, SetsTheLanguageOrFallsBackOnEnglish) {
  const ScratchDirectory directory;
  const ListingCapture listing(Language::french);
  read_config();
  EXPECT_EQ(lng(), Language::english);
  // The first message is still in French and the second already in English, because the fallback
  // sets the language between the two.
  EXPECT_TRUE(listing.contains("VALEURS PAR DEFAUT DE LU ET LNG : 6 ET 2"));
  EXPECT_TRUE(listing.contains("READ_CONFIG: FILE CONFIG NOT FOUND: CONFIG"));

  // Each of the two values is read from its own line and the rest of the line is dropped: 1
  // chooses French, 9 is ignored and 6 comes from the second line. That is why both values on one
  // line, as in the next file, end in a missing value.
  write_file("CONFIG", "1 9\r\n6");
  read_config();
  EXPECT_EQ(lng(), Language::french);

  write_file("CONFIG", "2 6\n");
  EXPECT_TRUE(stops_with("UNEXPECTED END OF FILE CONFIG", read_config));
}

TEST(ElapsedTime, CountsAcrossMidnightAndLeapDays) {
  const auto report = [](const DateTime& start, const DateTime& end) {
    const ListingCapture listing;
    elapsed_time(start, end);
    std::string words;
    // Joining the words with single blanks makes the comparison independent of the listing's
    // columns and line breaks.
    for (const std::string_view word : split_words(listing.text(), " \n")) words += std::string(word) + ' ';
    return words;
  };
  EXPECT_EQ(report({2023, 12, 31, 23, 59, 50}, {2024, 1, 1, 0, 0, 10}), "ELAPSE TIME : 20 SECONDS ");
  // 2024 has a 29 February, so this is two days; 2100 is no leap year and the same dates are one
  // day apart. Days, hours and minutes that are zero are left out, but seconds are printed even at
  // 0.
  EXPECT_EQ(report({2024, 2, 28, 8, 0, 0}, {2024, 3, 1, 9, 0, 0}), "ELAPSE TIME : 2 DAYS 1 HOURS 0 SECONDS ");
  EXPECT_EQ(report({2100, 2, 28, 8, 0, 0}, {2100, 3, 1, 8, 2, 3}), "ELAPSE TIME : 1 DAYS 2 MINUTES 3 SECONDS ");
}

TEST(Parallel, ReductionsAreVoidAndGuarded) {
  // With one processor the sum over all processors is the value itself. With nproc at 2 there are
  // no partners to ask, so global_max stops instead of returning a partial answer.
  EXPECT_EQ(global_sum(2.5), 2.5);
  EXPECT_TRUE(stops_with("CALL OF P_IMIN IN ITS VOID VERSION", [] { p_imin(1); }));
  EXPECT_TRUE(stops_with("CALL OF P_MPI_TYPE_GET_EXTENT", [] { call_parallel(ParallelEntry::oil_org_charac_type); }));
  set_processor_words({.nproc = 2});
  EXPECT_TRUE(stops_with(
      "APPEL DE P_DMAX VERSION VIDE", [] { global_max(1.0); }, Language::french));
  // Puts the counts back to one processor for what runs after this.
  parallel_init();

  const ListingCapture listing;
  call_parallel(ParallelEntry::p_wait_paraco);
  EXPECT_EQ(listing.text(), " CALL OF P_WAIT_PARACO IN VOID VERSION\n");
}

TEST(Med, FindsTheComponentOfAVector) {
  // The component letter becomes a star and its position gives the number, 2 for V and 3 for Z; 0
  // means a scalar. In U0_WIND_Z_ both U and Z become stars and the number is that of Z. COTE_Z_M
  // keeps its Z and stays a scalar.
  const std::tuple<const char*, const char*, int> rows[] = {
      {"VELOCITY_V_M/S", "VELOCITY_*_M/S", 2},
      {"QZ_", "Q*_", 3},
      {"U0_WIND_Z_", "*0_WIND_*_", 3},
      {"COTE_Z_M", "COTE_Z_M", 0},
      {"DEPTH_", "DEPTH_", 0},
  };
  for (const auto& [name, marked, component] : rows) {
    EXPECT_EQ(med_vector_component(name).name, marked);
    EXPECT_EQ(med_vector_component(name).component, component) << name;
  }
}

TEST(Sortie, SelectsByMnemonic) {
  const auto selected = [](std::string_view list) {
    OutputTable table;
    // The size is taken before the row is added, so only the seventh row, H, starts out as
    // written. This shows when a list resets the earlier choice.
    for (const char* mnemonic : {"U", "US", "", "MAXZ", "T1", "T10", "H"})
      table.push_back({.mnemonic = mnemonic, .name = std::string("<") + mnemonic + ">", .written = table.size() == 6});
    sortie(list, table, &OutputVariable::written, {.fr = "VARIABLES GRAPHIQUES", .en = "GRAPHIC VARIABLES"});
    std::string names;
    for (const std::string& name : written_names(table)) names += name;
    return names;
  };
  // H is no longer chosen once the list holds a word. A star stands for exactly one character, so
  // T* finds T1 but not T10, and a lone star finds U and H but not the blank row. A list of
  // separators alone changes nothing, and H stays.
  EXPECT_EQ(selected("U;T10,MAX*"), "<U><MAXZ><T10>");
  EXPECT_EQ(selected("*"), "<U><H>");
  EXPECT_EQ(selected("T*"), "<T1>");
  EXPECT_EQ(selected(" , "), "<H>");
  EXPECT_TRUE(stops_with("IN THE CHAIN: U ABCDEFGHI", [&] { selected("U,ABCDEFGHI"); }));
  // A word that selects nothing cannot be what the user meant: a blank row is no variable, and T2 is no T10.
  for (const char* list : {"U,V,H,ZZZ", "T2", "MAXV*"})
    EXPECT_TRUE(stops_with("GRAPHIC VARIABLES: THERE IS NO VARIABLE", [&] { selected(list); })) << list;
  OutputTable table = {{.mnemonic = "U"}};
  // The last argument tells which words are known although the table has no row for them. Such a
  // word only gives a message, and the other words of the list still count.
  const auto tracer = [](std::string_view word) { return word == "T2"; };
  const ListingCapture listing;
  sortie("U,T2", table, &OutputVariable::written, {.fr = "", .en = "GRAPHIC VARIABLES"}, tracer);
  EXPECT_TRUE(table[0].written);
  EXPECT_NE(listing.text().find("GRAPHIC VARIABLES: VARIABLE T2 IS NOT COMPUTED HERE"), std::string::npos);
}

enum class Slot { geometry = 1, results = 2, notes = 3, unused = 4, data = 5 };

FileTable<Slot> sample_table() {
  FileTable<Slot> files("SAMPLE", 5);
  // The number after the action is the slot. Blank strings are skipped, the INUTILE string is
  // passed over although 09 is beyond the five slots, and blanks at the end of a string do no
  // harm. No string names slot 4, so its unit stays 0.
  const std::string submit[] = {"NGEO-READ-01;GEO;OBLIG;BIN;LIT;SCAL",       " ",
                                "INUTILE-READ-09;NONE;FACUL;ASC;LIT;SCAL",   "NRES-READWRITE-02;RES;OBLIG;BIN;ECR;MESH",
                                "NOUT-WRITE-03;NOTES;FACUL;ASC;ECR;SCAL   ", "NDAT-READ-05;DATA;FACUL;ASC;LIT;PARAL"};
  read_submit(files, submit);
  return files;
}

TEST(FileTable, DecodesSubmitStrings) {
  FileTable<Slot> files = sample_table();
  const FileDescriptor& results = files[Slot::results];
  EXPECT_EQ(std::tie(results.unit_no, results.logical_name, results.file_action, results.binary, results.data_kind),
            std::tuple(2, "RES", FileAction::read_write, true, "MESH"));
  EXPECT_FALSE(files[Slot::notes].binary);
  EXPECT_EQ(files[Slot::unused].unit_no, 0);

  // The returned function owns a copy of the text, because it runs after decode has returned.
  const auto decode = [&](std::string text) { return [&files, text] { read_submit(files, {&text, 1}); }; };
  EXPECT_TRUE(stops_with("IT SHOULD BE AT LEAST 6", decode("N-READ-06;A;B;BIN;LIT;SCAL")));
  EXPECT_TRUE(stops_with("WRONG ACTION OR FILE NUMBER", decode("N-READ-0;A;B;BIN;LIT;SCAL")));
  EXPECT_EQ(proc_extension(15, 7), "00015-00007");
  EXPECT_EQ(proc_extension(0, 0), "");
}

TEST(FileTable, OpensNamedFilesUnderTheirLogicalNames) {
  const ScratchDirectory directory;
  const ListingCapture listing;
  FileTable<Slot> files = sample_table();
  for (const Slot slot : {Slot::results, Slot::notes, Slot::unused, Slot::data}) files[slot].file_path = "mine.txt";
  write_file("mine.txt", "1");
  write_file("NOTES", "the notes of an earlier run");
  // The missing input must be found before an output is opened. Otherwise NOTES would already be
  // emptied when the run stops, and the earlier results lost.
  EXPECT_TRUE(stops_with("FILE NOT FOUND: DATA (NAMED IN THE STEERING FILE: mine.txt)", [&] { open_files(files); }));
  EXPECT_FALSE(std::filesystem::exists("DATA"));
  EXPECT_EQ(read_file("NOTES"), "the notes of an earlier run");

  write_file("DATA", "42");
  UnitCounter units;
  open_files(files, &units);
  // Opening replaces the numbers 2, 3 and 5 of the submit strings with units from the counter,
  // which then goes on from the last one given.
  EXPECT_EQ(
      std::tuple(files[Slot::results].unit_no, files[Slot::notes].unit_no, files[Slot::data].unit_no, units.next()),
      std::tuple(1, 4, 7, 8));
  EXPECT_EQ(files[Slot::data].text_input().line(), "42");
  files[Slot::notes].text_output().line("{I3}", 7);
  // GEO was given no path. That does not stop open_files; the stop comes when the file is first
  // used.
  EXPECT_TRUE(stops_with("FILE GEO IS NEEDED", [&] { files[Slot::geometry].records(); }));
  EXPECT_TRUE(stops_with("FOR READING ONLY", [&] { files[Slot::data].text_output(); }));
  close_files(files, true);
  EXPECT_EQ(read_file("NOTES"), "  7\n");

  files[Slot::results].file_format = "MED     ";
  EXPECT_TRUE(stops_with("WITHOUT MED LIBRARY INSTALLED", [&] { open_files(files); }));
}

TEST(FileTable, KeepsWhatWasWrittenAndReportsAFullDisc) {
  const ScratchDirectory directory;
  // The temporary ends with this statement, and its line must be in the file by then without a
  // call to close.
  open_file("LINES", FileAction::write).text_output().line("never closed");
  EXPECT_EQ(read_file("LINES"), "never closed\n");

  // On Linux, writes to /dev/full fail as on a full disc. Where it does not exist, this part is
  // left out.
  if (!std::filesystem::exists("/dev/full")) return;
  EXPECT_TRUE(stops_with("WRITE ERROR", [] { open_file("/dev/full", FileAction::write).records().ecri2(1); }));
}

}  // namespace
}  // namespace quirval::test
