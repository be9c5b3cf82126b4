// The output of a deployment action: zero-terminated lines, one after the
// other, as the requester fetches them. A line holds at most kLineMax
// characters; the whole output at most its limit, after which one "50 "
// line says it was cut and later lines are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace gx::tas::deploy {

inline constexpr size_t kLineMax = 1535;  // a line, a path, a name or a value: 1536-byte fields

class DeployOutput {
 public:
  explicit DeployOutput(size_t limit = 1u << 20) : m_limit(limit) {}
  // The most bytes the lines may take with their zeros (the cut line fits).
  void SetLimit(size_t bytes);
  void Reset();
  // Appends one line, cut at kLineMax characters; also from printf-style
  // parts the caller formatted.
  void AppendString(std::string_view line);
  std::vector<std::string> Lines() const;
  // Every line followed by its zero.
  std::vector<uint8_t> Bytes() const;
  size_t Size() const;

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_lines;
  size_t m_bytes = 0, m_limit;
  bool m_cut = false;
};

}  // namespace gx::tas::deploy
