/*
 * Writes the titles of the modules to the listing. Each picture is kept as text and indented line
 * by line; print_banner sets one under a ruled title and above centred captions. The estimation
 * and wave banners have no such title or captions and assemble their parts directly.
 */
#include "run/banners.h"

#include <initializer_list>

#include "frame/listing.h"
#include "frame/text/strings.h"

namespace quirval {
namespace {

constexpr std::string_view quirval_letters = R"(
 QQQ   U   U   III   RRRR   V   V   AAA   L
Q   Q  U   U    I    R   R  V   V  A   A  L
Q   Q  U   U    I    RRRR   V   V  AAAAA  L
Q  Q   U   U    I    R  R    V V   A   A  L
 QQ Q   UUU    III   R   R    V    A   A  LLLLL
)";

constexpr std::string_view dunaris_letters = R"(
DDDD   U   U  N   N   AAA   RRRR    III    SSSS
D   D  U   U  NN  N  A   A  R   R    I    S
D   D  U   U  N N N  AAAAA  RRRR     I     SSS
D   D  U   U  N  NN  A   A  R  R     I        S
DDDD    UUU   N   N  A   A  R   R   III   SSSS
)";

constexpr std::string_view ondrake_letters = R"(
 OOO   N   N  DDDD   RRRR    AAA   K   K  EEEEE
O   O  NN  N  D   D  R   R  A   A  K  K   E
O   O  N N N  D   D  RRRR   AAAAA  KKK    EEEE
O   O  N  NN  D   D  R  R   A   A  K  K   E
 OOO   N   N  DDDD   R   R  A   A  K   K  EEEEE
)";

constexpr std::string_view estimation_letters = R"(
EEEEE   SSSS  TTTTT   III   M   M   AAA   TTTTT   III    OOO   N   N
E      S        T      I    MM MM  A   A    T      I    O   O  NN  N
EEEE    SSS     T      I    M M M  AAAAA    T      I    O   O  N N N
E          S    T      I    M   M  A   A    T      I    O   O  N  NN
EEEEE  SSSS     T     III   M   M  A   A    T     III    OOO   N   N
)";

// A raw string prints backslashes as they stand, so the drawing can be edited column by column.
// The 6.3 on the hull repeats the version in the captions; keep them equal.
constexpr std::string_view ship = R"(
                    |>
                   /|\
                  / | \
                 /  |  \
                /___|___\
          __________|__________
          \        6.3        /
  ~^~~~^~~~\_________________/~~~^~~~^~
    ~~^~~~^~~~^~~~^~~~^~~~^~~~^~~~^~~
)";

constexpr int banner_indent = 13;
constexpr std::string_view gap = "\n\n\n\n";

void print_picture(std::string_view picture, int indent) {
  for (const std::string_view line : split_words(picture, "\n")) say("{}{}", std::string(indent, ' '), line);
}

void print_banner(const Text& title, std::string_view letters, std::initializer_list<std::string_view> captions,
                  int dashes = 78) {
  // Captions are centred over 50 columns: one of 20 characters gets 13 + (50 - 20) / 2 = 28 spaces
  // before it. The subtraction is unsigned, so a caption longer than 50 characters would wrap
  // round to a huge indent.
  constexpr std::size_t width = 50;
  // The dashes follow the title on the same line: 22 characters and 78 dashes make 100 columns for
  // the flow.
  say("\n{}{}{}\n{}", gap, title.str(), std::string(dashes, '-'), gap);
  print_picture(letters, banner_indent);
  say("");
  for (const std::string_view caption : captions)
    say("{}{}", std::string(banner_indent + (width - caption.size()) / 2, ' '), caption);
  say(gap);
}

// The banner is printed before the steering file is read, so it cannot say what is coupled: the coupling line
// "QUIRVAL2D COUPLED WITH: ..." does, once the coupling keyword is known, and a flow alone prints none.
void print_quirval_banner(const Text& title, int dashes) {
  print_banner(title, quirval_letters, {"2D    VERSION 6.3", "WITH SEVERAL TRACERS"}, dashes);
}

}  // namespace

void print_flow_banner() { print_quirval_banner({.fr = "LISTING DE QUIRVAL-2D ", .en = "LISTING OF QUIRVAL-2D "}, 78); }

void print_estimation_banner() {
  say(gap);
  // At an indent of 4 the 68 columns of this picture end at column 72; banner_indent would take
  // them to 81.
  print_picture(estimation_letters, 4);
  say(gap);
}

void print_adjoint_banner() {
  print_quirval_banner({.fr = "LISTING D\" ESTIMATION", .en = "LISTING OF ESTIMATION"}, 82);
}

void print_sediment_banner() {
  print_banner({.fr = "LISTING DE DUNARIS AVEC COUPLAGE", .en = "LISTING OF DUNARIS WITH COUPLING"}, dunaris_letters,
               {"VERSION 6.3", "COUPLED WITH QUIRVAL-2D INTERNALLY"});
}

void print_wave_banner() {
  // A plain rule of 100 dashes, as long as title and dashes together in the flow's banner.
  say("{}\n\n\n{}", std::string(100, '-'), gap);
  print_picture(ondrake_letters, 15);
  say("");
  print_picture(ship, 14);
  say("\n");
}

}  // namespace quirval
