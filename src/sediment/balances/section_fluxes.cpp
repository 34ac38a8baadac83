/*
 * Works out the discharges of water, suspension and bedload through each control section and books
 * them in running records. `flusec_dunaris` runs once per sub-iteration and books before
 * `fluxpr_dunaris` reports, so that a report includes the current step. The records hold only this
 * processor's share. Shares are summed on output, so all processors must go through the reports
 * together.
 */
#include "sediment/balances/section_fluxes.h"

#include "frame/parallel.h"
#include "frame/text/strings.h"

namespace quirval::sediment {
namespace {

void print_flow(const Text& label, const SectionFlow& share) {
  const SectionFlow flow = global_flow(share);
  say({.fr = "    {A28}{G16.7}\n    CUMUL DES DEBITS NEGATIFS : {G16.7}\n    CUMUL DES DEBITS POSITIFS : {G16.7}",
       .en = "    {A27}{G16.7}\n    CUMULATED NEGATIVE VOLUME: {G16.7}\n    CUMULATED POSITIVE VOLUME: {G16.7}"},
      label.str(), flow.discharge, flow.negative_volume, flow.positive_volume);
}

/// In fixed notation where that is short, and otherwise with one digit before the point.
std::string table_field(double value) {
  // The G format pads fixed notation with trailing blanks, which is how the two notations are told
  // apart: 2.5 ends in blanks and is kept, while 0.001 ends in its exponent and is written again
  // with ES.
  const std::string general = compose(" {G21.14}", value);
  return general.ends_with(' ') ? general : compose(" {ES21.14}", value);
}

void print_chain(int index, const ControlSection& section) {
  say("CHAIN@DUNARIS -> LISTE@DUNARIS:\nISEC,NSEG(ISEC): {} {}", index + 1, section.liste.size());
  for (const auto& [first, second] : section.liste) say("{} {}", first + 1, second + 1);
}

}  // namespace

SectionFluxes::SectionFluxes(std::span<const ControlSection> sections, bool named, TextOutput* output)
    : sections_(sections), records_(sections.size()), named_(named), output_(output) {
  if (named && several_processors())
    for (int index = 0; index < std::ssize(sections); ++index) print_chain(index, sections[index]);
}

void SectionFluxes::flusec_dunaris(const SedimentState& state, const SedimentSettings& settings, const FeMesh& mesh) {
  const SedimentClock& clock = state.clock;
  const double dt = clock.subiteration_dt;
  // With a coupling period above 1, the calls for bedload and those for suspension each cover the whole run.
  const bool counts_water = clock.suspension_due || !settings.suspension.on;
  for (std::size_t index = 0; index < sections_.size(); ++index) {
    const ControlSection& section = sections_[index];
    const auto solid_flux = [&](const Transport& transport, bool due) {
      return due ? section_flux(section, transport.total.x, transport.total.y, mesh) : 0.0;
    };
    // Water gets a step of zero when suspension is on but not due. Otherwise the two sets of calls
    // would count its volume twice over the same run.
    SectionRecord& record = records_[index];
    record.water.book(section_discharge(section, state.water.hn, state.water.u2d, state.water.v2d, mesh),
                      counts_water ? dt : 0.0);
    record.suspension.book(solid_flux(state.suspension, clock.suspension_due), dt);
    record.bedload.book(solid_flux(state.bedload, clock.bedload_due), dt);
  }
  fluxpr_dunaris(clock, settings.output.title);
}

void SectionFluxes::fluxpr_dunaris(const SedimentClock& clock, std::string_view title) {
  if (clock.last_subiteration)
    for (int index = 0; index < std::ssize(sections_); ++index) print_section(index, clock);
  // Unlike the listing, the file gets a record at each sub-iteration with bedload, not just at the
  // last one.
  if (!named_ || output_ == nullptr || !clock.bedload_due) return;
  if (!header_written_ && ipid() == 0) write_header(title);
  // Set on all processors, although processor 0 alone writes the header.
  header_written_ = true;
  write_bedload(clock.time);
}

void SectionFluxes::print_section(int index, const SedimentClock& clock) const {
  const ControlSection& section = sections_[index];
  if (named_)
    say({.fr = "\nSECTION DE CONTROLE {I2} (NOM {})\n", .en = "\nCONTROL SECTION NUMBER {I2} (NAME {})\n"}, index + 1,
        trimmed_right(section.name));
  else
    say({.fr = "\nSECTION DE CONTROLE {I2} (ENTRE LES POINTS {I5} ET {I5})\n",
         .en = "\nCONTROL SECTION NUMBER {I2} (BETWEEN POINTS {I5} AND {I5})\n"},
        index + 1, section.end_nodes[0] + 1, section.end_nodes[1] + 1);
  // The minimum is 1 only if the section straddles sub-domains for all processors. One that does
  // not see it so is enough for the figures to be printed.
  if (!named_ && global_min(section.straddles ? 1 : 0) == 1) {
    say({.fr = "    A CHEVAL SUR DEUX SOUS-DOMAINES, PAS DE CALCUL",
         .en = "    ACROSS TWO SUB-DOMAINS, NO COMPUTATION"});
    return;
  }
  const SectionRecord& record = records_[index];
  print_flow({.fr = "DEBIT :", .en = "DISCHARGE:"}, record.water);
  if (clock.suspension_due)
    print_flow({.fr = "DEBIT EN SUSPENSION :", .en = "DISCHARGE IN SUSPENSION:"}, record.suspension);
  if (clock.bedload_due) print_flow({.fr = "DEBIT EN CHARRIAGE :", .en = "BEDLOAD DISCHARGE:"}, record.bedload);
}

void SectionFluxes::write_header(std::string_view title) {
  // The names follow the time in the order of `sections_`, which is also the order of the values
  // in `write_bedload`.
  output_->line(" TITLE = \"BEDLOAD DISCHARGES FOR {}\"", trimmed_right(title));
  output_->write(" VARIABLES = T");
  for (const ControlSection& section : sections_) output_->write(compose(" {}", trimmed_right(section.name)));
  output_->write("\n");
}

void SectionFluxes::write_bedload(double time) {
  constexpr std::size_t values_per_line = 4;
  std::string group = table_field(time);
  for (std::size_t index = 0; index < records_.size(); ++index) {
    // The time takes the first place, hence the index + 1. With eight sections the lines hold 4, 4
    // and 1 values.
    if ((index + 1) % values_per_line == 0) group += '\n';
    // All processors take part in this sum, so it stays outside the test for processor 0 below.
    group += table_field(global_sum(records_[index].bedload.discharge));
  }
  if (ipid() == 0) output_->write(group + '\n');
}

}  // namespace quirval::sediment
