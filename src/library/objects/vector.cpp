/*
 * Holds the storage rules of vectors whose columns share a single buffer. The stride, which is the
 * distance between the starts of two columns, may exceed the size, so that a vector can shrink and
 * grow again in place. The constructor and take_structure set the shape through reshape, while
 * set_discretisation changes the size alone.
 */
#include "library/objects/vector.h"

#include <algorithm>
#include <limits>

#include "frame/stop.h"

namespace quirval {
namespace {

std::size_t value_count(int size, int columns) { return static_cast<std::size_t>(size) * columns; }

}  // namespace

template <class T>
BasicVector<T>::BasicVector(std::string vector_name, Discretisation elm, int size, int columns, AllocStatus status)
    : FeObject{std::move(vector_name)}, elm_(elm), status_(status) {
  reshape(size, columns);
}

template <class T>
void BasicVector<T>::fill(T value) {
  for (int k = 0; k < columns_; ++k) std::ranges::fill(column(k), value);
}

template <class T>
void BasicVector<T>::set_discretisation(Discretisation elm, const DiscTable& table) {
  const int points = ixor_nbpts(elm, table);
  // The stride is the limit, because a longer column would run into the next one.
  if (points > stride_)
    fail(
        {.fr = "CHGDIS (IXOR) : EXTENSION IMPOSSIBLE POUR {A6}", .en = "CHGDIS (IXOR) : EXTENSION IMPOSSIBLE FOR {A6}"},
        name);
  elm_ = elm;
  size_ = points;
}

template <class T>
void BasicVector<T>::reshape(int size, int columns) {
  size_ = std::max(size, 0);
  columns_ = std::max(columns, 0);
  // Nothing moves while the columns fit at their present spacing. With 200 values and stride 100,
  // (80, 2) leaves all in place; (40, 4) fits the buffer but changes the stride to 50, so old
  // values then fall in other columns.
  if (size_ <= stride_ && value_count(stride_, columns_) <= values_.size()) return;
  // Growing overwrites everything, old values included, with the largest T rather than zero.
  if (value_count(size_, columns_) > values_.size())
    values_.assign(value_count(size_, columns_), std::numeric_limits<T>::max());
  stride_ = static_cast<int>(values_.size() / std::max(columns_, 1));
}

template <class T>
void BasicVector<T>::take_structure(const BasicVector& model) {
  const std::size_t needed = value_count(model.size_, model.columns_);
  // The limit is the whole buffer, not the stride, so the reshape below never has to refill it.
  if (needed > values_.size())
    fail({.fr = "CPSTVC : CAS NON PREVU POUR X ET Y:\nX={A6} TAILLE         :{I8}\nY={A6} TAILLE MAXIMUM :{I8}",
          .en = "CPSTVC : FORBIDDEN CASE FOR X AND Y:\nX={A6} SIZE        :{I8}\nY={A6} MAXIMUM SIZE:{I8}"},
         model.name, needed, name, values_.size());
  if (model.elm_ != elm_ && status_ == AllocStatus::fixed)
    fail({.fr = "CPSTVC : COPIE DE {A6} INTERDITE SUR {A6}", .en = "CPSTVC : COPY OF {A6} FORBIDDEN ON {A6}"},
         model.name, name);

  elm_ = model.elm_;
  dimdisc = model.dimdisc;
  reshape(model.size_, model.columns_);
  if (status_ == AllocStatus::sized_by_caller && model.status_ != AllocStatus::sized_by_caller)
    status_ = AllocStatus::variable;
}

template class BasicVector<double>;
template class BasicVector<int>;

Vector zero_vector(std::string name, Discretisation elm, const DiscTable& table, int columns) {
  Vector zeros = allvec(std::move(name), elm, table, columns);
  // Needed because fresh storage does not start at zero.
  zeros.fill(0.0);
  return zeros;
}

bool cmpobj(const Vector& first, const Vector& second) {
  if (first.elm() != second.elm()) return false;
  // Different discretisations are an ordinary "no", but one discretisation with two sizes stops
  // the run.
  if (first.size() != second.size())
    fail({.fr = "CMPOBJ (IXOR) :\nOBJET 1 : {A6} DE TYPE 2 ET TAILLE {}\nOBJET 2 : {A6} DE TYPE 2 ET TAILLE {}\n"
                "DIMENSIONS DIFFERENTES",
          .en = "CMPOBJ (IXOR): \nOBJECT 1 : {A6} OF TYPE 2 AND SIZE {}\nOBJECT 2 : {A6} OF TYPE 2 AND SIZE {}\n"
                "DIFFERENT DIMENSIONS"},
         first.name, first.size(), second.name, second.size());
  return true;
}

}  // namespace quirval
