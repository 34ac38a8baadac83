/*
 * Brings the library up, carries the request to stop from whoever makes it to the time loop, and
 * reports how long a run took. The parallel layer is started before the configuration is read. The
 * stop request is one flag for the whole process, and elapsed_time works from two stamps of the
 * kind that clock_stamp returns.
 */
#include "frame/config.h"

#include <csignal>
#include <ctime>

#include "frame/files/byte_stream.h"
#include "frame/listing.h"
#include "frame/numerics/constants.h"
#include "frame/parallel.h"
#include "frame/text/text_input.h"

namespace quirval {
namespace {

constexpr const char* config_name = "CONFIG";
constexpr Language default_language = Language::english;
constexpr int default_listing_unit = 6;

// A signal handler may write this type without a torn value. Nothing sets it back to 0, so a
// request holds until the process ends.
volatile std::sig_atomic_t stop_requested = 0;

int second_of_day(const DateTime& stamp) { return 3600 * stamp.hour + 60 * stamp.minute + stamp.second; }

void say_duration(int count, const Text& unit) { say("{A18}{} {}", "", count, unit.str()); }

}  // namespace

void init_library() {
  parallel_init();
  read_config();
}

void read_config() {
  if (!file_exists(config_name)) {
    set_language(default_language);
    say("READ_CONFIG : FICHIER CONFIG NON TROUVE : {}\nVALEURS PAR DEFAUT DE LU ET LNG : {} ET {}\n", config_name,
        default_listing_unit, default_language);
    say("READ_CONFIG: FILE CONFIG NOT FOUND: {}\nDEFAULTS VALUES OF LU AND LNG: {} AND {}", config_name,
        default_listing_unit, default_language);
    return;
  }
  TextInput config = TextInput::load(config_name);
  int language = 0;
  config.read(language);
  set_language(Language{language});
  int listing_unit = 0;
  config.read(listing_unit);
}

void request_stop() { stop_requested = 1; }

bool step_stop_check() { return stop_requested != 0; }

DateTime clock_stamp() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // localtime gives null for a time it cannot convert; the caller then gets a value-initialised
  // stamp.
  if (local == nullptr) return {};
  // tm counts years from 1900 and months from 0.
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec};
}

void elapsed_time(const DateTime& start, const DateTime& end) {
  int days = julian_day_number(end) - julian_day_number(start);
  int seconds = second_of_day(end) - second_of_day(start);
  // A run past midnight borrows a day: from 23:59:50 to 00:01:00 the next day gives 1 day and
  // -86330 s, which becomes 0 days and 70 s, printed as 1 minute and 10 seconds.
  if (seconds < 0) {
    --days;
    seconds += seconds_per_day;
  }
  const int hours = seconds / 3600;
  const int minutes = seconds % 3600 / 60;

  say({.fr = "DUREE DU CALCUL : ", .en = "ELAPSE TIME : "});
  if (days > 0) say_duration(days, {.fr = "JOURS", .en = "DAYS"});
  if (hours > 0) say_duration(hours, {.fr = "HEURES", .en = "HOURS"});
  if (minutes > 0) say_duration(minutes, {.fr = "MINUTES", .en = "MINUTES"});
  say_duration(seconds % 60, {.fr = "SECONDES", .en = "SECONDS"});
}

}  // namespace quirval
