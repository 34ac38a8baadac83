/*
 * Compares the memory that a count would need with what the machine has, and stops the program
 * with a message when it is too much.
 */
#include "frame/memory.h"

#include <cmath>
#include <fstream>
#include <string>

#include "frame/stop.h"

namespace quirval {

std::optional<double> physical_memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name;
  double kilobytes = 0.0;
  while (meminfo >> name >> kilobytes) {
    if (name == "MemTotal:" && kilobytes > 0.0) return kilobytes * 1024.0;
    // Drops the unit after the number, so that the next read starts at a name.
    meminfo.ignore(256, '\n');
  }
  return std::nullopt;
}

void refuse_beyond_memory(double items, double bytes_each, std::string_view what) {
  // The product is formed in doubles, so huge counts cannot overflow an integer.
  const double bytes = items * bytes_each;
  const std::optional<double> memory = physical_memory();
  if (!memory || !(bytes > *memory)) return;
  // Rounds to a tenth of 10⁹ bytes: 17179869184 gives 171.8, then 172, then 17.2.
  const auto gigabytes = [](double amount) { return std::round(amount / 1e8) / 10.0; };
  fail({.fr = "{} : IL FAUDRAIT {} GO DE MEMOIRE, PLUS QUE LES {} GO DE MEMOIRE PHYSIQUE DE CETTE MACHINE",
        .en = "{}: THIS WOULD NEED {} GB OF MEMORY, MORE THAN THE {} GB OF PHYSICAL MEMORY OF THIS MACHINE"},
       what, gigabytes(bytes), gigabytes(*memory));
}

}  // namespace quirval
