// The rows a scripted fake driver serves: columns of integers, doubles or
// texts, and a function that gives the value of any cell (so a million rows
// cost no memory). Column 1 is the row's id by convention of the tests.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gx/results.h"

struct GXFakeValue {
  enum class Kind { Null, Int, Double, Text };
  Kind kind = Kind::Null;
  long number = 0;
  double real = 0;
  std::string text;

  static GXFakeValue Int(long n) { return {Kind::Int, n, 0, {}}; }
  static GXFakeValue Double(double d) { return {Kind::Double, 0, d, {}}; }
  static GXFakeValue Text(std::string t) { return {Kind::Text, 0, 0, std::move(t)}; }
  static GXFakeValue Null() { return {}; }
};

struct GXFakeColumn {
  enum class Kind { Int, Double, Text };
  std::string name;
  Kind kind;
  unsigned long width = 0;  // texts: the longest text a page holds
};

struct GXFakeTable {
  std::vector<GXFakeColumn> columns;
  long rows = 0;
  // The value of row `row` (from 0), column `column` (from 0).
  std::function<GXFakeValue(long row, size_t column)> cell;

  // A table of `rows` rows: id (row + 1), amount (row × 1.5), name ("row<id>").
  static std::shared_ptr<GXFakeTable> Numbered(long rows);
};

// What the fake driver was asked to change, on which row (the id in
// column 1 of the driver's current row).
struct GXFakeUpdate {
  std::string operation;
  long rowId;
  unsigned long column;
  std::string value;
};

// Failures per operation, by the driver operation's name ("FetchData",
// "ExecuteQuery", "GetTables" ...), and what the driver did.
struct GXFakeDriverActivity {
  std::mutex mutex;
  std::map<std::string, HRESULT> failures;
  std::atomic<bool> anyFailure{false};
  std::map<std::string, std::shared_ptr<GXFakeTable>> tables;  // by SQL text
  std::vector<GXFakeUpdate> updates;
  std::vector<std::string> calls;  // metadata operations called
  // Connection and statement work as "<operation> <argument>": auto-commit,
  // commit, rollback, isolation, updates.
  std::vector<std::string> events;
  long fetches = 0;
  long rowsServed = 0;

  // Set a failure through Fail, so that operations without one cost nothing.
  void Fail(const std::string& operation, HRESULT code) {
    std::lock_guard<std::mutex> hold(mutex);
    failures[operation] = code;
    anyFailure = true;
  }
  void Record(std::string event) {
    std::lock_guard<std::mutex> hold(mutex);
    events.push_back(std::move(event));
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> hold(mutex);
    return events;
  }
  HRESULT FailureOf(const char* operation) {
    if (!anyFailure.load(std::memory_order_relaxed)) return GX_OK;
    std::lock_guard<std::mutex> hold(mutex);
    auto it = failures.find(operation);
    return it == failures.end() ? GX_OK : it->second;
  }
};
