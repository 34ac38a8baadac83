// The quantity of one tracer, ∫ h T, against what has entered and what has been created.
#pragma once

#include <span>
#include <string>

#include "library/objects/vector.h"

namespace quirval {

struct FeMesh;

/// What one step did to the tracer.
struct TracerStepRecord {
  const Vector& value;
  const Vector& h;
  std::span<const double> flbtra = {};  ///< [boundary point]: the flux that left
  double dt = 0.0;
  double source_mass = 0.0;
  double rain_mass = 0.0;  ///< in this subdomain
  int step = 0;            ///< 0 starts the balance
  bool last = false;       ///< the final balance is written, whether or not the step is `listed`
  bool listed = false;
};

struct TracerBalanceSetup {
  std::string name;  ///< 16 characters of name, 16 of unit
  double lumping = 0.0;
  std::span<const int> numliq = {};  ///< [boundary point]: its liquid boundary from 0, or a negative number
  int liquid_boundary_count = 0;
};

class TracerBalance {
 public:
  /// The mesh and what the set-up points to must outlive this object.
  TracerBalance(TracerBalanceSetup setup, Discretisation elm, const FeMesh& mesh);

  void bilant(const TracerStepRecord& step);

 private:
  /// Between two times.
  struct Account {
    double initial = 0.0, entered = 0.0, created = 0.0, rained = 0.0;
  };

  double quantity_of(const TracerStepRecord& step);
  void sum_boundary_fluxes(std::span<const double> flbtra);
  void list_step(const Account& account, bool first) const;
  void list_run() const;
  void list_quantities(const Account& account) const;
  void list_loss(const Account& account, double scale) const;

  const TracerBalanceSetup setup_;
  const FeMesh& mesh_;
  Vector weighted_, areas_, depth_;
  std::vector<double> boundary_flux_;  ///< [liquid boundary]: positive when it leaves
  double quantity_ = 0.0;
  Account total_;
};

}  // namespace quirval
