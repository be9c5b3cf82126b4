// The administration MIB below E.3 (E: kBasEnterprise) as groups of the
// SMUX kit: the four scalars of `bas`, the instance table `tesTable`
// (E.3.10.1), the engine table `engineTable` (E.3.21.1), the status trap's
// variables `basStatusTrap` (E.3.22.1) and the trap itself. Rows come from
// the subagent's records (snmp_subagent.h); the values of the instance
// table and of most engine columns are asked of the engines, as the column
// tables of bas_mib_columns.cpp say.
#pragma once

#include <cstdint>
#include <vector>

#include "smux_kit.h"

namespace gx::tas {

inline constexpr uint32_t kBasArc = 3;
inline constexpr uint32_t kTesTableArc = 10;
inline constexpr uint32_t kEngineTableArc = 21;
inline constexpr uint32_t kStatusTrapArc = 22;

// The groups and the trap; the tables take the subagent as their context,
// the trap group its TrapEngineList.
const mgmt_group& BasScalarGroup();
const mgmt_group& TesGroup();
const mgmt_group& EngineGroup();
const mgmt_group& StatusTrapGroup();
const mgmt_trap_def& StatusTrap();

}  // namespace gx::tas
