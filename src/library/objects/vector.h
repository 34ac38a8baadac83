// Vectors: named columns of reals or integers that know their discretisation.
#pragma once

#include <cassert>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "library/objects/discretisation.h"

namespace quirval {

/// What vectors, matrices and blocks share: the name under which messages speak of them.
struct FeObject {
  std::string name;
};

/// Whether a vector may take another discretisation.
enum class AllocStatus { sized_by_caller = 0, fixed = 1, variable = 2 };

/// Values stored column after column. As a range, and through `[]`, a vector is its first column, so it converts to
/// a `std::span`. A vector made by the default constructor is empty and has no room.
template <class T>
class BasicVector : public FeObject {
 public:
  BasicVector() = default;
  /// Every value starts as the largest `T`, so that one that nothing has written stands out.
  BasicVector(std::string vector_name, Discretisation elm, int size, int columns, AllocStatus status);

  Discretisation elm() const { return elm_; }
  AllocStatus alloc_status() const { return status_; }
  int size() const { return size_; }        ///< values in use in each column
  int columns() const { return columns_; }  ///< columns in use
  int max_size() const { return stride_; }  ///< room in each column
  bool empty() const { return size_ == 0 || columns_ == 0; }

  T& operator[](int row) { return (*this)(row, 0); }
  const T& operator[](int row) const { return (*this)(row, 0); }
  T& operator()(int row, int k) { return values_[position(row, k)]; }
  const T& operator()(int row, int k) const { return values_[position(row, k)]; }

  std::span<T> column(int k) { return {values_.data() + column_start(k), static_cast<std::size_t>(size_)}; }
  std::span<const T> column(int k) const { return {values_.data() + column_start(k), static_cast<std::size_t>(size_)}; }

  T* data() { return values_.data(); }
  const T* data() const { return values_.data(); }
  T* begin() { return data(); }
  const T* begin() const { return data(); }
  T* end() { return data() + (empty() ? 0 : size_); }
  const T* end() const { return data() + (empty() ? 0 : size_); }

  /// Sets every value in use, in all columns.
  void fill(T value);

  /// Counts the points of `elm` from now on. No value moves; the run stops if there is no room for them.
  void set_discretisation(Discretisation elm, const DiscTable& table);

  /// Takes the given sizes, and more room if they need it. The values are lost unless the sizes fit as they lie.
  void reshape(int size, int columns);

  /// Takes the discretisation and the sizes of `model`, not its values: see `cpstvc`.
  void take_structure(const BasicVector& model);

  int dimdisc = 0;       ///< for values per element: the code of their interpolation inside it, or 0
  char real_mark = '?';  ///< 'Q' once a module has given the vector values of its own

 private:
  std::size_t column_start(int k) const {
    assert(k >= 0 && k < columns_);
    return static_cast<std::size_t>(k) * stride_;
  }
  std::size_t position(int row, int k) const {
    assert(row >= 0 && row < size_);
    return column_start(k) + row;
  }

  std::vector<T> values_;
  Discretisation elm_ = Discretisation::none;
  AllocStatus status_ = AllocStatus::sized_by_caller;
  int size_ = 0;
  int columns_ = 0;
  int stride_ = 0;
};

using Vector = BasicVector<double>;
using IntVector = BasicVector<int>;

/// A vector with one value for each point of `elm` in each column: `allvec` for reals, `allvec<int>` for integers.
template <class T = double>
BasicVector<T> allvec(std::string name, Discretisation elm, const DiscTable& table, int columns = 1,
                      AllocStatus status = AllocStatus::variable) {
  return {std::move(name), elm, ixor_nbpts(elm, table), columns, status};
}

/// A vector of a given size, without a discretisation.
template <class T = double>
BasicVector<T> allvec(std::string name, int size, int columns = 1) {
  return {std::move(name), Discretisation::none, size, columns, AllocStatus::sized_by_caller};
}

/// As `allvec`, with every value 0.
Vector zero_vector(std::string name, Discretisation elm, const DiscTable& table, int columns = 1);

/// Gives `y` the structure of `x`. Stops if `y` has no room for it, or has another discretisation that is fixed.
inline void cpstvc(const Vector& x, Vector& y) { y.take_structure(x); }

/// Whether two vectors have the same discretisation. Stops if they then differ in size.
bool cmpobj(const Vector& first, const Vector& second);

}  // namespace quirval
