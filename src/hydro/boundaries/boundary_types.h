// From the boundary types of the file to the conditions of the propagation step.
#pragma once

#include "hydro/setup/flow_state.h"

namespace quirval::hydro {

/// Fills `state.conditions` from the types of the file and the present flow. Wet points of a Thompson boundary are
/// fully prescribed; a free exit is an incident-wave point in subcritical flow, and the reverse in supercritical flow.
/// With `listing`, warns of an ill-posed inflow. An unknown type stops the run.
void propin(FlowState& state, const FlowSettings& settings, const FeMesh& mesh, bool listing);

/// `u`, `v` [boundary point]: the velocities that carry water across the `liquid_end` segments: `ubor`, `vbor` where
/// the types `clu`, `clv` prescribe the velocity, `flow_u`, `flow_v` [point] where a liquid boundary leaves it free,
/// and at the wall point of each such segment the part of the end point's velocity that runs along the wall beyond it;
/// 0 elsewhere. At a corner the wall lets that velocity run on beside the boundary, and the whole end segment carries
/// it; where the wall goes on in line with the boundary that part is nil, and the velocity falls to nothing at the
/// wall.
void keep_end_velocities(Vector& u, Vector& v, const BoundaryValues& boundary, const std::vector<BoundaryType>& clu,
                         const std::vector<BoundaryType>& clv, const Vector& flow_u, const Vector& flow_v,
                         const Vector& liquid_end, const FeMesh& mesh);

/// `flux_depth` [point]: the depth with which the segments of the liquid boundaries let water through: `depth`, raised
/// to the depth at which a discharge enters, and none at a point whose velocity is prescribed nil. Such a point takes
/// no water in and can pass none on along the boundary: its own depth times its neighbour's velocity over the segment
/// between them would feed it, and beside a dry bank it would fill without end.
void keep_flowing_depths(Vector& flux_depth, const Vector& depth, const BoundaryValues& boundary,
                         const std::vector<BoundaryType>& clu, const std::vector<BoundaryType>& clv,
                         const FeMesh& mesh);

/// `flux` [boundary point]: what the boundary's segments let in or out at each point, with nothing at a point on a bank
/// above an inflow (`BoundaryValues::on_bank`) whose velocity is nil. The segment between such a point and its wet
/// neighbour gives the point's test function a share of the neighbour's inflow: the point would take water it cannot
/// pass on, and between steep banks a film would stand on it far above the river. Left out of what the discharge is
/// scaled to
/// as well, that share enters at the points that take water, in the profile's proportions.
void leave_out_banks(Vector& flux, const BoundaryValues& boundary, const FeMesh& mesh);

}  // namespace quirval::hydro
