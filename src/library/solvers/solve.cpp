/*
 * Solves A·X = B by a direct or an iterative method. Both forms of `solve` pack their arguments
 * into a `Request`, which `dispatch` checks and passes on. The iterative path scales the system in
 * place, prepares factors or vertical systems from the scaled matrix, completes B, sets up the
 * products, runs the method and turns X back, and that order must be kept. The workspace carries
 * its storage and the counts of diverging solves from one call to the next.
 */
#include "library/solvers/solve.h"

#include <array>

#include "frame/parallel.h"
#include "frame/stop.h"
#include "library/mesh/interfaces.h"
#include "library/mesh/mesh.h"
#include "library/solvers/krylov/methods.h"
#include "library/solvers/krylov/monitor.h"
#include "library/solvers/precond/scaling.h"
#include "library/solvers/workspace_contents.h"

namespace quirval {
namespace {

/// Messages tell a plain matrix, S = 0, from a block of S × S members.
constexpr int plain_matrix = 0;

/// One call of `solve`.
struct Request {
  // Holds references only. For a plain matrix they lead to blocks local to `solve`, which live
  // until `dispatch` returns.
  EquationSystem system;
  // Not the same as `unknowns()`, which is 1 both for a plain matrix and for a block of one
  // member.
  int block_size;  ///< S
  const SolverOptions& options;
  bool info;
  const FeMesh& mesh;
  SolverWorkspace::Contents& workspace;
  Auxiliary aux;
};

[[noreturn]] void refuse_block_size(int block_size) {
  fail({.fr = "SOLVE (IXOR) : S={I6} CAS NON PREVU", .en = "SOLVE (IXOR): S={I6} CASE NOT IMPLEMENTED"}, block_size);
}

void check_members(const EquationSystem& system, const FeMesh& mesh) {
  for (int i = 0; i < system.unknowns(); ++i) {
    // The diagonal member fixes the number of points that X and B must have for this unknown; its
    // rows and columns must share one discretisation.
    const Matrix& a = system.member(i, i);
    const int points = ixor_nbpts(a.elmlin, mesh.disc_table);
    if (a.elmcol != a.elmlin || system.x[i].size() != points || system.b[i].size() != points)
      fail({.fr = "SOLVE (IXOR) : {}, {} ET {} N'ONT PAS LA MEME DISCRETISATION",
            .en = "SOLVE (IXOR): {}, {} AND {} DIFFER IN THEIR DISCRETISATIONS"},
           system.x[i].name, a.name, system.b[i].name);
  }
  // Couplings are included here, unlike in the loop above, because a product reads every member.
  for (int k = 0; k < system.a.size(); ++k)
    if (system.a[k].diag_kind == DiagonalKind::undefined || system.a[k].offdiag_kind == OffDiagonalKind::undefined)
      fail({.fr = "SOLVE (IXOR) : LA MATRICE {} N'A PAS ETE CALCULEE",
            .en = "SOLVE (IXOR): THE MATRIX {} HAS NOT BEEN COMPUTED"},
           system.a[k].name);
}

// Each path ends the run; the order of the tests only selects the message. S = 3 on several
// processors is refused for its size, S = 2 because the solver is not installed.
[[noreturn]] void mumps_refusal(int block_size) {
  if (nproc() <= 0)
    fail({.fr = "MUMPS NON DISPONIBLE POUR DES TESTS SEQUENTIELS\nUTILISER LE SOLVEUR SEQUENTIEL (SOLVEUR =8)\n\n\n",
          .en = "MUMPS ARE NOT AVAILABLE FOR SEQUENTIAL RUNS,\nUSE SEQUENTIAL DIRECT SOLVER (SOLVER = 8) \n\n\n"});
  if (block_size == plain_matrix)
    fail({.fr = "SOLVE (IXOR) : S={I6} CAS NON ENCORE PREVU POUR MUMPS",
          .en = "SOLVE (IXOR): S={I6} CASE NOT YET MPLEMENTED FOR MUMPS"},
         block_size);
  if (block_size == 1)
    fail({.fr = "SOLVE (IXOR) : S={I6} CAS NON ENCORE PREVU           POUR MUMPS",
          .en = "SOLVE (IXOR): S={I6} CASE NOT YET           IMPLEMENTED FOR MUMPS"},
         block_size);
  if (block_size != 2) refuse_block_size(block_size);
  fail({.fr = "MUMPS NON INSTALLE SUR CE SYSTEME,\nCHOISIR UNE AUTRE METHODE\n\n\n",
        .en = "MUMPS NOT INSTALLED IN THIS SYSTEM\nCHOOSE OTHER METHOD \n\n\n"});
}

// These conditions concern the direct solver alone, so an iterative solve can still use several
// processors, three unknowns or storage by element.
void check_direct(const MatrixBlock& a, int block_size) {
  if (several_processors())
    fail({.fr = "UTILISER LE SOLVEUR DIRECT PARALLEL MUMPS,\nSOLVEUR = 9\n\n\n",
          .en = "USE THE PARALLEL DIRECT SOLVER MUMPS,\nSOLVER = 9\n\n\n"});
  if (block_size > 2) refuse_block_size(block_size);
  if (block_size == plain_matrix && !has_terms(a[0]))
    fail({.fr = "SOLVE (IXOR) : TERMES EXTRA-DIAGONAUX\n               DE TYPE {}\n               NON TRAITE",
          .en = "SOLVE (IXOR): OFF-DIAGONAL TERMS\n              OF TYPE {}\n              NOT IMPLEMENTED"},
         static_cast<char>(a[0].offdiag_kind));
  if (block_size == 1 && !has_terms(a[0]))
    fail({.fr = "SOLVE (IXOR) : SOLVEUR DIRECT POUR LES\n               SYSTEMES SYMETRIQUES SEULEMENT",
          .en = "SOLVE (IXOR): DIRECT SOLVER FOR SYMMETRIC\n              SYSTEMS ONLY"});
  for (int k = 0; k < a.size(); ++k)
    if (a[k].storage_mode != StorageMode::by_segment)
      fail({.fr = "SOLVE (IXOR) : LE SOLVEUR DIRECT DEMANDE LE STOCKAGE PAR SEGMENTS (3)",
            .en = "SOLVE (IXOR): THE DIRECT SOLVER NEEDS THE STORAGE BY SEGMENTS (3)"});
}

SolveReport solve_directly(const Request& request) {
  const auto& [x, a, b] = request.system;
  check_direct(a, request.block_size);
  // A plain matrix and a block of one member, S = 0 and S = 1, take the same route through the
  // other branch.
  if (request.block_size == 2)
    request.workspace.direct.sd_solve_block2(x, a, b, request.info, request.mesh);
  else
    request.workspace.direct.sd_solve_1(x[0], a[0], b[0], request.info, request.mesh);
  // The report keeps its default values, and this path does not touch the counts of diverging
  // solves.
  return {};
}

auto method_of(const SolverOptions& options) {
  // The position in this table is the solver's number less one: 1 gives `gracjg`, 3 gives
  // `equnor`, 7 gives `gmres`. A reordering here would silently change what a choice runs.
  constexpr std::array methods{gracjg, rescjg, equnor, errmin, cgsqua, cgstab, gmres};
  const int number = static_cast<int>(options.solver_choice);
  if (number < 1 || number > std::ssize(methods))
    fail({.fr = "SOLVE (IXOR) :{I6} METHODE NON PREVUE :", .en = "SOLVE (IXOR) :{I6} METHOD NOT AVAILABLE :"}, number);

  constexpr int largest_dimension = 126;
  // The dimension matters to `gmres` alone, so other methods accept whatever it holds. For
  // `gmres`, 1 and 126 pass while 0 and 127 stop the run.
  if (options.solver_choice == SolverChoice::gmres &&
      (options.krylov_dimension < 1 || options.krylov_dimension > largest_dimension))
    fail({.fr = "GMRES (IXOR) : DIMENSION DE L'ESPACE DE KRYLOV {} HORS DE L'INTERVALLE 1 A {}",
          .en = "GMRES (IXOR) : DIMENSION OF THE KRYLOV SPACE {} OUTSIDE THE RANGE 1 TO {}"},
         options.krylov_dimension, largest_dimension);
  return methods[number - 1];
}

/// The code that chooses the scaling. Factors and vertical systems presume a unit diagonal, so they imply one.
int scaling_code(int code) {
  using enum Preconditioning;
  const bool needed = includes(code, crout) || includes(code, gauss_seidel) || includes(code, given_factors) ||
                      includes(code, vertical);
  // Crout alone yields diagonal scaling, but Crout together with block-diagonal keeps its code, as
  // that scaling also gives a unit diagonal. A code with none of the four is returned unchanged.
  if (!needed || includes(code, block_diagonal)) return code;
  return static_cast<int>(diagonal);
}

/// Null unless the code asks for factors. Only the first of its kinds is prepared.
const LduFactors* prepare_factors(const Request& request) {
  const int code = request.options.precond_code;
  const EquationSystem& system = request.system;
  // The factors live in the workspace, so the returned pointer outlasts this call, but the next
  // solve that prepares factors there replaces them.
  LduFactors& factors = request.workspace.factors;
  // When a code includes several kinds, Crout wins over Gauss-Seidel, and Gauss-Seidel over given
  // factors.
  if (includes(code, Preconditioning::crout))
    factors.dcpldu(system.a, system.unknowns(), request.aux, request.mesh);
  else if (includes(code, Preconditioning::gauss_seidel))
    factors.gsebe(system.a, system.unknowns(), request.aux, request.mesh);
  else if (includes(code, Preconditioning::given_factors))
    factors.borrow(system.a, system.unknowns(), request.aux, request.mesh);
  else
    return nullptr;
  return &factors;
}

VerticalSystems* prepare_verticals(const Request& request) {
  if (!includes(request.options.precond_code, Preconditioning::vertical)) return nullptr;
  const SolverChoice method = request.options.solver_choice;
  // Only these two methods accept the vertical preconditioning; any other choice stops the run
  // rather than going on without it.
  if (method != SolverChoice::conjugate_gradient && method != SolverChoice::conjugate_residual)
    fail("PRECONDITIONING 17\nNOT IMPLEMENTED FOR SOLVER {I11}", method);
  if (request.aux.block || request.system.unknowns() > 1)
    fail("PRECONDITIONING 17\nNOT IMPLEMENTED FOR BLOCKS OF MATRICES");

  // The tests above leave one unknown, so this member is the whole matrix. It has already been
  // scaled when its vertical terms are taken.
  const Matrix& a = request.system.a[0];
  VerticalSystems& systems = request.workspace.verticals;
  (a.storage_mode == StorageMode::by_element ? preverebe : preverseg)(systems, a, request.mesh);
  return &systems;
}

/// A method that fails now and then still improves on its guess; one that worsens it step after step is not suited to
/// the system, and going on with its iterates would only spread a wrong answer.
void refuse_repeated_divergence(const SolveReport& report, const SolverOptions& options,
                                SolverWorkspace::Contents& workspace) {
  // The count belongs to the options object, identified by its address. Solves with different
  // options do not mix, and the same object must be passed again for its failures to add up.
  int& in_row = workspace.diverging_solves[&options];
  // One solve that does not diverge clears the count: two divergences, a success and another
  // divergence leave it at 1.
  in_row = report.diverged() ? in_row + 1 : 0;
  if (in_row < diverging_solves_limit) return;
  fail({.fr = "SOLVE (IXOR) : {} (SOLVEUR = {}) A FINI AU-DESSUS DE SON RESIDU DE DEPART {} FOIS DE SUITE\n"
              "               (PRECISION {G16.7} CONTRE {G16.7} POUR SA SOLUTION DE DEPART OU POUR X = 0) :\n"
              "               IL NE RESOUT PAS CE SYSTEME ; CHOISIR UN AUTRE SOLVEUR OU PRECONDITIONNEMENT",
        .en = "SOLVE (IXOR): {} (SOLVER = {}) ENDED ABOVE ITS INITIAL RESIDUAL {} TIMES IN A ROW\n"
              "              (PRECISION {G16.7} AGAINST {G16.7} FOR ITS INITIAL GUESS OR FOR X = 0):\n"
              "              IT DOES NOT SOLVE THIS SYSTEM; CHOOSE ANOTHER SOLVER OR PRECONDITIONING"},
       method_name(options.solver_choice), options.solver_choice, in_row, report.precision, report.start_precision);
}

SolveReport solve_iteratively(const Request& request) {
  // The names are bound by position, so they must follow the order of the fields in `Request`.
  const auto& [system, block_size, options, info, mesh, workspace, aux] = request;
  // Choosing the method first lets an invalid choice stop the run before A and B have been scaled.
  const auto method = method_of(options);
  // The scaling and the method both draw on these blocks, so they can be released only before
  // either has started.
  workspace.work.release();

  const Scaling scaling(system, scaling_code(options.precond_code), mesh, workspace.work);
  const LduFactors* factors = prepare_factors(request);
  // Factors take precedence. When they exist, the vertical systems are not built and their
  // restrictions are not checked.
  VerticalSystems* verticals = factors ? nullptr : prepare_verticals(request);
  // The operator completes its products at the interfaces, so B must be completed as well for a
  // residual to compare like with like.
  if (several_processors()) parcom(system.b, InterfaceMode::sum, mesh);
  // The operator copies terms, so it has to be prepared after the scaling. Only `equnor` and
  // `errmin` ask for transposed products, which spares the others a second packed copy.
  workspace.matrix.prepare(system.a, mesh, method == equnor || method == errmin);

  const SolveReport report = method({.x = system.x,
                                     .b = system.b,
                                     .a = workspace.matrix,
                                     .factors = factors,
                                     .verticals = verticals,
                                     .options = options,
                                     .info = info,
                                     .mesh = mesh,
                                     .work = workspace.work});
  // Until here X holds the unknowns of the scaled system. It is turned back even after a
  // divergence, before the check that may stop the run.
  scaling.restore_unknowns();
  refuse_repeated_divergence(report, options, workspace);
  return report;
}

SolveReport dispatch(const Request& request) {
  // The parallel direct solver is refused before the members are looked at, so its message comes
  // first even if the matrix has not been computed.
  if (request.options.solver_choice == SolverChoice::parallel_direct) mumps_refusal(request.block_size);
  check_members(request.system, request.mesh);
  return request.options.solver_choice == SolverChoice::direct ? solve_directly(request) : solve_iteratively(request);
}

}  // namespace

SolveReport solve(Vector& x, Matrix& a, Vector& b, const SolverOptions& options, bool info, const FeMesh& mesh,
                  SolverWorkspace& workspace, Auxiliary aux) {
  // These blocks only wrap the arguments, so that the rest of the code deals with a single form of
  // system.
  Block unknowns("BX", {&x});
  MatrixBlock members("BA", {&a});
  Block right_sides("BB", {&b});
  return dispatch({{unknowns, members, right_sides}, plain_matrix, options, info, mesh, workspace.contents(), aux});
}

SolveReport solve(Block& x, MatrixBlock& a, Block& b, const SolverOptions& options, bool info, const FeMesh& mesh,
                  SolverWorkspace& workspace, Auxiliary aux) {
  const int n = x.size();
  // Two unknowns need 4 members and 2 right-hand sides. A mismatch in A or B is also reported
  // through the size of X.
  if (n < 1 || n > 3 || a.size() != n * n || b.size() != n) refuse_block_size(n);
  return dispatch({{x, a, b}, n, options, info, mesh, workspace.contents(), aux});
}

}  // namespace quirval
