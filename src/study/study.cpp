#include "study/study.h"

#include "study/coastal_mesh.h"

namespace quirval {

Study coastal_study() {
  Study study;
  study.flow.mesh = coastal_mesh_hooks();
  study.flow.to_file = coastal_degrees;
  return study;
}

}  // namespace quirval
