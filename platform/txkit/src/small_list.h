// A list that keeps its first N elements inline and the rest on the heap:
// the kit's per-transaction lists (callbacks, a branch's associations, the
// branches a call works on) almost always fit, so a transaction allocates
// little.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace txkit {

template <typename T, size_t N>
class SmallList {
 public:
  void push_back(const T& v) {
    if (m_size < N)
      m_inline[m_size] = v;
    else
      m_more.push_back(v);
    ++m_size;
  }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  T& operator[](size_t i) { return i < N ? m_inline[i] : m_more[i - N]; }
  const T& operator[](size_t i) const { return i < N ? m_inline[i] : m_more[i - N]; }
  void clear() {
    m_size = 0;
    m_more.clear();
  }
  // Removes element i; the last one takes its place.
  void erase(size_t i) {
    (*this)[i] = (*this)[m_size - 1];
    if (m_size > N) m_more.pop_back();
    --m_size;
  }

 private:
  std::array<T, N> m_inline{};
  std::vector<T> m_more;
  size_t m_size = 0;
};

}  // namespace txkit
