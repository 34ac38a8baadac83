/*
 * Tests the reader of steering files and the binding of its keywords to program variables. Most
 * tests pass a dictionary and a steering text as strings through one helper and look at the stored
 * values, the captured listing or the Stop that was thrown. Tables of cases cover the forms of
 * values, the limit at column 72 and the numbered errors. The reader can change the language of
 * the run, so tests that depend on it check it or start from a listing captured in a given
 * language.
 */
#include <gtest/gtest.h>

#include "frame/files/file_table.h"
#include "frame/stop.h"
#include "frame/text/text_input.h"
#include "steering/binding.h"
#include "steering/steering_reader.h"
#include "support/listing_capture.h"

namespace quirval::test {
namespace {

using enum KeywordType;
using namespace std::string_literals;

// The order and gaps are deliberate test material: integer indices come as 1, 4, 2, LEVELS has no
// default, EDITOR has the index -1, and type names occur in French and in English. Tests further
// down rely on these sizes, defaults and positions.
const std::string definitions = R"(/ A small dictionary / NOT A STATEMENT
NOM = 'PAS' NOM1 = 'STEPS' TYPE = ENTIER INDEX = 1 DEFAUT = 3
AIDE = 'Un texte d''aide avec / et =
sur deux lignes' AIDE1 = 'Some help'
NOM = 'POINTS' NOM1 = 'NODES' TYPE = INTEGER INDEX = 4 TAILLE = 2
DEFAUT = 1;2
NOM = 'PERIODE' NOM1 = 'PERIOD' TYPE = INTEGER INDEX = 2 DEFAUT = 9
NOM = 'EDITEUR' NOM1 = 'EDITOR' TYPE = REAL INDEX = -1 TAILLE = 3
DEFAUT = 1;2;3
NOM = 'DUREE' NOM1 = 'DURATION' TYPE = REEL INDEX = 1 DEFAUT = 0.5
NOM = 'COTES' NOM1 = 'LEVELS' TYPE = REAL INDEX = 2 TAILLE = 2
NOM = 'VENT' NOM1 = 'WIND' TYPE = LOGICAL INDEX = 1 DEFAUT = OUI
NOM = 'TITRE' NOM1 = 'TITLE' TYPE = STRING INDEX = 1
DEFAUT = 'SANS' DEFAUT1 = 'NONE'
NOM = 'MAILLAGE' NOM1 = 'MESH' TYPE = CARACTERE INDEX = 2
SUBMIT = 'TEST-READ-2;TSTGEO;REQ;BIN;INP;MESH' DEFAUT = ''
)";
// &DYN turns on the dynamic mode, in which lists take the length they are given. Tests of fixed
// sizes pass `definitions` alone.
const std::string dictionary = "&DYN\n" + definitions;

Keywords read(const std::string& steering, const std::string& declared = dictionary, ReaderOptions options = {}) {
  TextInput dictionary_input("dictionary", declared);
  TextInput steering_input("steering", steering);
  return kaldori(dictionary_input, steering_input, options);
}

/// A line of 72 columns with `end` against the right edge.
std::string to_the_edge(const std::string& start, const std::string& end) {
  // `start` and `end` together must not exceed 72 characters, because the number of blanks is an
  // unsigned difference.
  return start + std::string(72 - start.size() - end.size(), ' ') + end + "\n";
}

TEST(SteeringReader, ReadsEveryFormOfValue) {
  // A token that reaches column 72 goes on in column 1 of the next line if the two parts fit
  // together: 12 and 34 make 1234, and a quote on each side makes a doubled quote. If they do not,
  // as with 12 and PERIOD, the value ends at the edge. A later statement replaces an earlier one,
  // and a keyword of size 1 keeps the first value of a list.
  const struct {
    std::string statements;
    KeywordType type;
    int index;
    std::vector<KeywordValue> values;
  } cases[] = {
      {"DURATION = 1,5D-3", real, 1, {1.5e-3}},
      {"DURATION : - 2e2 / s", real, 1, {-200.0}},
      {"STEPS = 7.", integer, 1, {7}},
      {"STEPS / how many\n = \n/ 5 / 6\n 25", integer, 1, {25}},
      {"STEPS = 4;5", integer, 1, {4}},
      {"STEPS = 4 STEPS = 5", integer, 1, {5}},
      {"STEPS = 4\r\nPERIOD = 6\r\n", integer, 2, {6}},
      {"TITLE = 'L''EAU'", text, 1, {"L'EAU"s}},
      {"", text, 1, {"NONE"s}},
      {"", real, 1, {0.5}},
      {"", real, 2, {}},
      {"LEVELS = 1.;2. / low / \n ; 3.", real, 2, {1.0, 2.0, 3.0}},
      {"NODES = 5", integer, 4, {5}},
      {"WIND = NONE", logical, 1, {false}},
      {"WIND = no WIND = 10", logical, 1, {true}},
      {"EDITOR = 4;5 DURATION = 2", real, 1, {2.0}},
      {"STEPS = 4\n&FINISH\nSTEPS = 5", integer, 1, {4}},
      {to_the_edge("STEPS =", "12") + "34", integer, 1, {1234}},
      {to_the_edge("STEPS =", "12") + "PERIOD = 1", integer, 1, {12}},
      {to_the_edge("DURATION =", "1.5") + "E2", real, 1, {150.0}},
      {to_the_edge("WIND =", "FA") + "LSE STEPS = 1", logical, 1, {false}},
      {to_the_edge("WIND =", "NO") + "NODES = 8", integer, 4, {8}},
      {to_the_edge("TITLE =", "'A ") + " B'", text, 1, {"A  B"s}},
      {to_the_edge("TITLE =", "'L'") + "'EAU'", text, 1, {"L'EAU"s}},
      {to_the_edge("TITLE =", "'L'") + "STEPS = 1", text, 1, {"L"s}},
      {to_the_edge("TITLE =", "RI") + "VER STEPS = 8", text, 1, {"RIVER"s}},
      {to_the_edge("TITLE =", "RI") + "VER STEPS = 8", integer, 1, {8}},
      {to_the_edge("TITLE =", "RIVER") + "  STEPS = 8", integer, 1, {8}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.statements);
    const ListingCapture listing;
    // Compares the whole list, so surplus or missing values show too. An empty list means a
    // keyword with neither value nor default.
    EXPECT_EQ(read(row.statements).at(row.type, row.index).values, row.values);
    // English statements, or none, must not set off the attempt in the other language.
    EXPECT_EQ(lng(), Language::english);
  }
}

TEST(SteeringReader, WarnsOfTextBeyondTheLastColumnAndSkipsAByteOrderMark) {
  const std::string byte_order_mark = "\xEF\xBB\xBF";
  // 57 blanks and the 15 characters up to the blank after 0.2 fill the 72 columns. That blank
  // separates the 5 from the number, so the 5 is ignored with a warning instead of being a cut
  // token.
  const std::string past_the_edge = std::string(57, ' ') + "DURATION = 0.2 5";  // the 5 in column 73
  const auto beyond = [](const std::string& start, const std::string& end, const std::string& more) {
    // Inserted before the line end, so `more` starts in column 73 of the same line.
    return to_the_edge(start, end).insert(72, more);
  };
  const struct {
    std::string steering;
    std::string dictionary;
    double duration;
    std::string warning;  ///< empty where there must be none
  } cases[] = {
      {past_the_edge, dictionary, 0.2, "FILE steering, LINE 1: THE TEXT BEYOND COLUMN 72 IS IGNORED: 5"},
      {"STEPS = 4\n" + past_the_edge, dictionary, 0.2, "LINE 2: THE TEXT BEYOND COLUMN 72 IS IGNORED: 5"},
      {beyond("DURATION =", "2.", "   "), dictionary, 2.0, ""},
      {beyond("DURATION = 2. / a comment", "over", " the cut"), dictionary, 2.0, ""},
      {beyond("DURATION = 2. / a comment", "over", " the cut / STEPS = 3"), dictionary, 2.0,
       "IGNORED:  the cut / STEPS = 3"},
      {beyond("/ A comment line", "that", " goes on"), dictionary, 0.5, ""},
      {beyond("TITLE = 'A / B", "C'", "D"), dictionary, 0.5, "IGNORED: D"},
      {byte_order_mark + "DURATION = 3.", dictionary, 3.0, ""},
      {"DURATION = 3.", byte_order_mark + dictionary, 3.0, ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.steering);
    const ListingCapture listing;
    // The last two rows put the mark before the steering file and before the &DYN of the
    // dictionary. Neither may disturb the first word.
    EXPECT_EQ(read(row.steering, row.dictionary).real(1), row.duration);
    if (row.warning.empty())
      EXPECT_FALSE(listing.contains("COLUMN 72")) << listing.text();
    else
      EXPECT_TRUE(listing.contains(row.warning)) << listing.text();
  }
}

TEST(SteeringReader, StopsWhereColumn72CutsAToken) {
  // Unlike text wrapped to the next line, `more` continues the token in column 73 of its own line,
  // so reading only 72 columns would silently give another value: 12 for 1299.
  const auto cut = [](const std::string& start, const std::string& end, const std::string& more) {
    return to_the_edge(start, end).insert(72, more);
  };
  // The message shows the token put together again, without what follows it: 200. and not the
  // unit. Within quotes a blank is part of the token, so 'A is cut even though blanks lie on both
  // sides of the edge.
  const struct {
    std::string steering;
    Language language;
    std::string message;
  } cases[] = {
      {cut("STEPS =", "12", "99"), Language::english, "FILE steering, LINE 1: COLUMN 72 CUTS 1299 IN TWO."},
      {"STEPS = 4\n" + cut("DURATION = 0. ;", "0.2", "5"), Language::english, "LINE 2: COLUMN 72 CUTS 0.25 IN TWO"},
      {cut("LEVELS = 0. ;", "2", "00. / m3/s"), Language::english, "COLUMN 72 CUTS 200. IN TWO"},
      {cut("WIND =", "FA", "LSE"), Language::english, "COLUMN 72 CUTS FALSE IN TWO"},
      {cut("TITLE =", "RI", "VER"), Language::english, "COLUMN 72 CUTS RIVER IN TWO"},
      {cut("TITLE =", "'A RI", "VER' STEPS = 8"), Language::english, "COLUMN 72 CUTS 'A RIVER' IN TWO"},
      {cut("TITLE =", "'A ", "  RIVER"), Language::english, "COLUMN 72 CUTS 'A   RIVER IN TWO"},
      {cut("", "DURA", "TION = 2."), Language::english, "COLUMN 72 CUTS DURATION IN TWO"},
      {cut("DUREE =", "2", "0."), Language::french, "FICHIER steering, LIGNE 1 : LA COLONNE 72 COUPE 20. EN DEUX."},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.steering);
    // The last row needs a run in French, where DUREE is the keyword and the message is French as
    // well.
    EXPECT_TRUE(stops_with(
        row.message, [&] { read(row.steering); }, row.language));
  }
}

TEST(TextInput, SkipsAByteOrderMarkInADataFile) {
  // The mark stands right before the #, which has to be recognised as the start of a comment all
  // the same.
  TextInput data("data", "\xEF\xBB\xBF# Q (m3/s)\n1.5 2\n");
  data.skip_comments();
  double time = 0, discharge = 0;
  data.read(time, discharge);
  EXPECT_EQ(time, 1.5);
  EXPECT_EQ(discharge, 2.0);
}

TEST(SteeringReader, ListsGrowOnlyInDynamicMode) {
  const ListingCapture listing;
  // NODES has a size of 2 in the dictionary and grows to 4.
  const Keywords grown = read("NODES = 5;6;7;8");
  EXPECT_EQ(grown.at(integer, 4).values, (std::vector<KeywordValue>{5, 6, 7, 8}));
  EXPECT_EQ(grown.integer(1), 3);
  // PERIOD is defined after NODES, so its default has to move along with its address: 1 value of
  // STEPS and 4 of NODES put it at 6.
  EXPECT_EQ(grown.integer(2), 9);
  EXPECT_EQ(grown.at(integer, 2).address, 6);
  EXPECT_TRUE(grown.given(integer, 4));
  // A value that comes from the default does not count as given.
  EXPECT_FALSE(grown.given(integer, 2));
  // Without dynamic mode the size of 2 holds: a third value is dropped, and in the next check a
  // value that is not given keeps its default.
  EXPECT_EQ(read("NODES = 5;6;7", definitions).at(integer, 4).values, (std::vector<KeywordValue>{5, 6}));
  EXPECT_EQ(read("&DYN NODES = 5", definitions).at(integer, 4).values, (std::vector<KeywordValue>{5, 2}));
  // In dynamic mode the list has shrunk to the one value given, so the default does not fill the
  // second place. The offset 1 is value number 2 in the message.
  EXPECT_TRUE(stops_with("KEY-WORD NODES: VALUE NUMBER 2 IS MISSING", [] { read("NODES = 5").integer(4, 1); }));

  const Keywords files = read("OUTPUTS = 'a.res';'b.res'", dictionary + R"(
NOM = 'SORTIES' NOM1 = 'OUTPUTS' TYPE = STRING INDEX = 3 TAILLE = 3
SUBMIT = 'TEST-WRITE-3;TSTRE1;REQ';'TEST-WRITE-4;TSTRE2;REQ';
'TEST-WRITE-5;TSTRE3;REQ')");
  EXPECT_EQ(files.at(text, 3).values, (std::vector<KeywordValue>{"a.res"s, "b.res"s}));
  // The allocations are cut to the number of file names, so names and SUBMIT strings still pair up
  // one to one.
  EXPECT_EQ(files.at(text, 3).submit, (std::vector<std::string>{"TEST-WRITE-3;TSTRE1;REQ", "TEST-WRITE-4;TSTRE2;REQ"}));
}

TEST(SteeringReader, SwitchesToTheLanguageOfTheFile) {
  const ListingCapture listing(Language::english);
  // PAS is unknown in English, so the reader starts again in French and stays there. The title
  // then defaults to DEFAUT and not to the English DEFAUT1.
  const Keywords keywords = read("PAS = 12");
  EXPECT_EQ(lng(), Language::french);
  EXPECT_EQ(keywords.integer(1), 12);
  EXPECT_EQ(keywords.text(1), "SANS");
  EXPECT_TRUE(listing.contains("KALDORI: TRYING ANOTHER LANGUAGE"));
}

// A file written in one language with one keyword wrong further down stops the other language at its first
// statement. The listing ends on the wrong keyword, told in the language of the run.
TEST(SteeringReader, EndsOnTheWrongKeywordOfAFileThatFitsNeitherLanguage) {
  // The file's language and the run's language are crossed. The line number counts blank lines,
  // hence 4 in the last two rows.
  const struct {
    Language run;
    std::string steering;
    std::string last;
  } cases[] = {
      {Language::english, "STEPS = 4\nPERIOD = 2\nZOOM = 3\n", "AT LINE    3 THE KEY-WORD       : ZOOM IS UNKNOWN"},
      {Language::french, "STEPS = 4\nPERIOD = 2\nZOOM = 3\n", "A LA LIGNE 3 LE MOT CLE SUIVANT : ZOOM EST INCONNU"},
      {Language::english, "PAS = 4\nPERIODE = 2\n\nZOOM = 3\n", "AT LINE    4 THE KEY-WORD       : ZOOM IS UNKNOWN"},
      {Language::french, "PAS = 4\nPERIODE = 2\n\nZOOM = 3\n", "A LA LIGNE 4 LE MOT CLE SUIVANT : ZOOM EST INCONNU"},
  };
  for (const auto& [run, steering, last] : cases) {
    SCOPED_TRACE(steering);
    const ListingCapture listing(run);
    EXPECT_THROW(read(steering), Stop);
    const std::string& text = listing.text();
    // Looks for the last occurrence, because the attempt in the other language may have put its
    // own complaints before it.
    ASSERT_NE(text.rfind(last), std::string::npos) << text;
    // Nothing that names another keyword as unknown comes after it.
    for (const char* other : {"IS UNKNOWN", "EST INCONNU"})
      EXPECT_EQ(text.find(other, text.rfind(last) + last.size()), std::string::npos) << text;
  }
}

TEST(SteeringReader, GivesEachErrorItsStop) {
  // Has no DEFAUT and index 9, which is free and within the limit of 10, so a row can leave it
  // without a value or add a faulty SUBMIT.
  const std::string start = "NOM = X TYPE = STRING INDEX = 9 ";
  // `stop` is the number printed after KALDORIS ERROR. The rows run from faults in the steering
  // file to faults in the dictionary. 3000000000 does not fit a 32-bit integer, and 1.5 is refused
  // where 7. is accepted as a whole number.
  const struct {
    std::string steering;
    std::string more_definitions;
    int stop;
    std::string message;
  } cases[] = {
      {"STEP = 1", "", 3, "STEP IS UNKNOWN"},
      {"STEPS\n25", "", 3, "= OR : EXPECTED AFTER STEPS"},
      {"NODES = 1;", "", 3, "END OF FILE INSTEAD OF A VALUE"},
      {"NODES = 1;;3", "", 3, "INTEGER EXPECTED"},
      {"STEPS = 1.5", "", 3, "INTEGER EXPECTED"},
      {"STEPS = 3000000000", "", 3, "INTEGER EXPECTED"},
      {"STEPS = +-3", "", 3, "INTEGER EXPECTED"},
      {"DURATION = NAN", "", 3, "REAL EXPECTED"},
      {"WIND = Y", "", 3, "WRONG LOGICAL VALUE"},
      {"TITLE = 'OPEN", "", 3, "QUOTE MISSING"},
      {"TITLE = 'LONG\n\nTEXT OF 145'", "", 3, "OR STRING TOO LONG"},
      {"TITLE = A=B", "", 3, "UNEXPECTED CHARACTER"},
      {"NODES = 1;2;3;4;5;6;7;8;9", "", 4, "TOO MANY VALUES OF TYPE : 1"},
      {"", start, 5, "HAS BEEN GIVEN NO VALUE"},
      {"X = ''", start + "SUBMIT = 'A;REQ'", 5, "EMPTY ALLOCATION"},
      {"", "NOM = X TYPE = COMPLEX", 2, "UNKNOWN TYPE"},
      {"", "NOM = X INDEX = 3", 3, "PRIORITY ORDER NOT RESPECTED"},
      {"", "nom = X", 3, "ERROR IN THE DICTIONARY"},
      {"", "NOM = X TYPE = REAL INDEX = 11 DEFAUT = 1", 6, "INVALID INDEX: 11"},
      {"", "NOM = X TYPE = REAL INDEX = 1", 8, "IS USED TWO TIMES"},
      {"", start + "TAILLE = 2000000000", 9, "STOP AT KEY-WORD OF INDEX: 9"},
      {"", start + "TAILLE = 2 SUBMIT = 'A;B'", 3, "NOT ENOUGH DATA"},
      {"", start + "SUBMIT = ';REQ'", 3, "NO FIRST FIELD"},
      {"", start + "SUBMIT = 'A'", 3, "NO SECOND FIELD"},
      {"", start + "SUBMIT = 'IN;REQ'", 3, "NO THIRD FIELD"},
      {"", start + "SUBMIT = '\"in\";REQ;X'", 3, "NO ALLOCATION FOR INPUT FILE"},
  };
  for (const auto& row : cases) {
    // The low limit brings two errors within reach: index 11 is invalid, and nine NODES with STEPS
    // and PERIOD make 11 integers.
    const auto action = [&] { read(row.steering, dictionary + row.more_definitions, {.nmax = 10}); };
    EXPECT_TRUE(stops_with(row.message, action));
    // The reading is repeated because stops_with looks for one text per run.
    EXPECT_TRUE(stops_with(compose("KALDORIS ERROR {}", row.stop), action)) << row.message;
  }
  // A language number outside the known ones has to stop the reader before anything else.
  EXPECT_TRUE(stops_with(
      "KALDORIS ERROR 1", [] { read(""); }, Language{3}));
}

TEST(SteeringReader, CompletesDefaultsAndAllocations) {
  const ListingCapture listing;
  // This dictionary replaces the common one and has no &DYN, so sizes are fixed.
  const Keywords keywords = read("FILES = '';'B'", R"(
NOM = SHORT TYPE = INTEGER INDEX = 1 TAILLE = 4 DEFAUT = 1;2
NOM = FILES TYPE = STRING INDEX = 1 TAILLE = 2 SUBMIT = 'A;B';'C;D'
NOM = MAYBE TYPE = STRING INDEX = 2 SUBMIT = 'A;OPTIONAL'
NOM = INPUT TYPE = STRING INDEX = 3 SUBMIT = 'IN;REQ;X;Y'
NOM = UNUSED TYPE = REAL INDEX = 0)",
                                 {.submit_override = true});
  // The last default given is repeated until the size of 4 is filled, and the listing says so.
  EXPECT_EQ(keywords.at(integer, 1).values, (std::vector<KeywordValue>{1, 2, 2, 2}));
  EXPECT_TRUE(listing.contains("NUMBER OF DEFAULT VALUES 2 IS DIFFERENT FROM THE SIZE 4"));
  // An empty file name is dropped from the list.
  EXPECT_EQ(keywords.at(text, 1).values, std::vector<KeywordValue>{"B"s});
  // A keyword marked OPTIONAL may stay without a value, whereas REQ without a value is an error.
  EXPECT_EQ(keywords.at(text, 2).status, KeywordStatus::optional);
  // The override replaces the first two fields of the allocation and keeps the others.
  EXPECT_EQ(keywords.at(text, 3).submit.front(), "NUL;FOR;X;Y");
  // A keyword with index 0 is accepted but not stored.
  EXPECT_TRUE(keywords.of(real).empty());
}

TEST(SteeringReader, CommandsActAfterTheReading) {
  const ListingCapture listing;
  // STEPS is set after the commands, yet the printed MOTINT(1) must be 42. Text after &FIN is not
  // read, so RUBBISH does no harm, and the unknown &WHAT is reported without stopping the run. The
  // total is 8 and not 9 because EDITOR, with its negative index, is not counted.
  EXPECT_EQ(read("&IND &ETA &WHAT &LIS\nSTEPS = 42", dictionary + "&FIN\nRUBBISH", {.print_help = true}).integer(1),
            42);
  for (const char* part : {"Some help", "UNKNOWN COMMAND", "SIZE :   0     ADDRESS IN MOTREA :   2",
                           "MOTINT(  1)=       42", "MOTCAR(  2) = TEST-READ-2;TSTGEO;REQ;BIN;INP;MESH ; ",
                           "TOTAL NUMBER OF KEY WORDS     =    8", "END OF FILE FOR KALDORIS"})
    EXPECT_TRUE(listing.contains(part)) << part;
  EXPECT_LT(listing.text().find("KEY-WORDS LIST"), listing.text().find("VALUES OF THE KEY-WORDS"));
  try {
    // &STO in the dictionary ends the run before the steering text is looked at, or RUBBISH would
    // be an error. It still lets &LIS print the list first.
    read("RUBBISH", dictionary + "NOM = LAST TYPE = REAL INDEX = 7 &LIS &STO");
    // Reached only if the reading returns, which &STO must prevent.
    ADD_FAILURE();
  } catch (const Stop& stop) {
    // A stop that was asked for counts as success.
    EXPECT_EQ(stop.exit_status(), 0);
    EXPECT_TRUE(listing.contains("LAST\n"));
  }
}

TEST(KeywordBinding, FillsMembersAndFiles) {
  const ListingCapture listing;
  const Keywords keywords = read("NODES = 5 TITLE = 'a river' MESH = 'reach.geo' LEVELS = 1;2;3");
  // The -1 marks the place that must stay untouched: if_present takes the one value given and
  // leaves the rest of the array alone.
  std::array<int, 2> nodes = {0, -1};
  std::vector<double> levels;
  std::string title;
  bind_integers(keywords, {{if_present(4), nodes}});
  // A vector takes the length of the list, here 3, and each value must pass the check, here above
  // 0.
  bind_reals(keywords, {{2, levels, above(0)}});
  // Keeps the first five characters, "a riv", in capitals.
  bind_texts(keywords, {{1, title, in_capitals(5)}});
  EXPECT_EQ(nodes, (std::array{5, -1}));
  EXPECT_EQ(levels, (std::vector{1.0, 2.0, 3.0}));
  EXPECT_EQ(title, "A RIV");
  // Without if_present each element of the array needs a value.
  EXPECT_TRUE(stops_with("NODES: VALUE NUMBER 2", [&] { bind_integers(keywords, {{4, nodes}}); }));
  EXPECT_TRUE(stops_with("LEVELS: VALUE 3", [&] { bind_reals(keywords, {{2, levels, between(1, 2)}}); }));

  FileSlots files("TEST", 2);
  // The name must agree with the second field of the SUBMIT string of MESH, and BIN in that string
  // makes the slot binary. A name that does not occur there, like TSTCLI below, stops the run.
  bind_files(keywords, files, {{1, "TSTGEO", 2}});
  EXPECT_EQ(files.slot(1).file_path, "reach.geo");
  EXPECT_TRUE(files.slot(1).binary);
  EXPECT_TRUE(stops_with("SHOULD HAVE A STRING SUBMIT", [&] { bind_files(keywords, files, {{1, "TSTCLI", 2}}); }));
}

}  // namespace
}  // namespace quirval::test
