// A test MIB for the kit: two scalars and a table of two columns and three
// rows (made out of index order), its trap, and counts of the sets that
// commits applied. The values are atomic: a test reads them while the kit's
// polling thread serves the master agent. Shared by the tests, the fuzz
// target and the benchmark.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "smux_kit.h"

namespace smuxtest {

// 1.3.6.1.4.1.32473 is the enterprise number kept for documentation.
inline const std::vector<uint32_t> kEnterprise{1, 3, 6, 1, 4, 1, 32473};
inline const std::vector<uint32_t> kScalars{1, 3, 6, 1, 4, 1, 32473, 9};           // .1 level, .2 label
inline const std::vector<uint32_t> kTable{1, 3, 6, 1, 4, 1, 32473, 9, 5, 1};       // .2 value, .3 name

struct TestMib {
  struct Row {
    Row(int32_t v, std::string n) : value(v), name(std::move(n)) {}
    std::atomic<int32_t> value;
    std::string name;
    std::atomic<int> sets{0};   // how often a commit set the value
    std::atomic<bool> absent{false};  // the value column has no instance in this row
  };
  std::atomic<int32_t> level{7};      // INTEGER 0..100, read-write
  std::atomic<int> level_sets{0};     // how often a commit set it
  std::string label = "kit";          // OCTET STRING (SIZE 0..16), read-only
  std::map<uint32_t, Row> rows;
  std::atomic<uint32_t> trap_row{0};  // the row whose columns a trap carries; 0: none
  std::atomic<bool> fail_gets{false}; // every get of a scalar fails

  TestMib() {
    rows.try_emplace(30, 300, "thirty");
    rows.try_emplace(10, 100, "ten");
    rows.try_emplace(20, 200, "twenty");
  }

  static TestMib& Of(void* p) { return *static_cast<TestMib*>(p); }

  static int GetLevel(void* row, mgmt_index*, mgmt_value* v) {
    if (Of(row).fail_gets) return 1;
    v->number = Of(row).level;
    return 0;
  }
  static int SetLevel(void* row, mgmt_index*, const mgmt_value* v) {
    Of(row).level = static_cast<int32_t>(v->number);
    ++Of(row).level_sets;
    return 0;
  }
  static int GetLabel(void* row, mgmt_index*, mgmt_value* v) {
    if (Of(row).fail_gets) return 1;
    v->text = Of(row).label;
    return 0;
  }

  // Rows come from the map, in increasing index order.
  static int Next(void* context, mgmt_index* index) {
    TestMib& mib = Of(context);
    auto it = index[0] ? mib.rows.upper_bound(*index[0]) : mib.rows.begin();
    if (it == mib.rows.end()) return 2;
    index[0] = &it->first;
    return 0;
  }
  static void* Locate(void* context, mgmt_index* index, int mode) {
    TestMib& mib = Of(context);
    if (mode == MGMT_TRAP) {
      auto it = mib.rows.find(mib.trap_row);
      if (it == mib.rows.end()) return nullptr;
      index[0] = &it->first;
      return &*it;
    }
    if (!index[0]) return nullptr;
    auto it = mib.rows.find(*index[0]);
    return it == mib.rows.end() ? nullptr : &*it;
  }
  using Entry = std::pair<const uint32_t, Row>;
  static Entry& RowOf(void* row) { return *static_cast<Entry*>(row); }

  static int GetValue(void* row, mgmt_index*, mgmt_value* v) {
    if (RowOf(row).second.absent) return MGMT_NO_SUCH_NAME;
    v->number = RowOf(row).second.value;
    return 0;
  }
  // 13 is refused by the test; 99 by a status that SNMPv1 does not have.
  static int TestValue(void*, mgmt_index*, const mgmt_value* v) {
    if (v->number == 13) return MGMT_BAD_VALUE;
    if (v->number == 99) return 17;  // inconsistentValue of SNMPv2
    return 0;
  }
  static int SetValue(void* row, mgmt_index*, const mgmt_value* v) {
    RowOf(row).second.value = static_cast<int32_t>(v->number);
    ++RowOf(row).second.sets;
    return 0;
  }
  static int GetName(void* row, mgmt_index*, mgmt_value* v) {
    v->text = RowOf(row).second.name;
    return 0;
  }

  mgmt_group scalars{
      kScalars,
      {
          {.subid = 1, .type = MGMT_INTEGER, .access = MGMT_READ_WRITE, .min = 0, .max = 100, .get = GetLevel,
           .set = SetLevel},
          {.subid = 2, .type = MGMT_OCTETS, .access = MGMT_READ_ONLY, .min = 0, .max = 16, .get = GetLabel},
      },
  };
  mgmt_group table{
      kTable,
      {
          {.subid = 2, .type = MGMT_INTEGER, .access = MGMT_READ_WRITE, .get = GetValue, .set = SetValue,
           .test = TestValue},
          {.subid = 3, .type = MGMT_OCTETS, .access = MGMT_READ_ONLY, .get = GetName},
      },
      Locate,
      Next,
      1,
  };
  mgmt_trap_def trap{kEnterprise, 6, 0, &table, {2, 3}};
};

}  // namespace smuxtest
