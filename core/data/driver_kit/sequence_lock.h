// One lock per table sequence of a driver module, for every classic driver
// whose sequences are tables: the callers of a process draw a sequence's
// numbers one at a time (the table lock keeps other processes out).
#pragma once

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

inline std::mutex& GXSequenceLock(const void* module, int32_t driver, const std::string& name) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> locks;
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(module)) + "/" + std::to_string(driver) + "/";
  for (char c : name) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::lock_guard hold(guard);
  std::unique_ptr<std::mutex>& lock = locks[key];
  if (!lock) lock = std::make_unique<std::mutex>();
  return *lock;
}
