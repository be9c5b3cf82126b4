// What a master agent sends on an SMUX session, read as the session reads
// it: PDUs cut from the byte stream, decoded, and the requests dispatched to
// the test MIB (GET, GETNEXT, the SET checks, SOut commits and rollbacks).
// Every answer must decode again as a GetResponse.
#include <cstdint>
#include <cstdlib>

#include "dispatch.h"
#include "test_group.h"

using namespace gxsmux;

namespace {
void Quiet(const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mgmt_set_log(Quiet);
  smuxtest::TestMib mib;
  mib.trap_row = 10;
  MibTree tree;
  tree.Add(&mib.scalars, &mib);
  tree.Add(&mib.table, &mib);
  Dispatcher dispatch(tree);
  while (size > 0) {
    size_t total = 0;
    const char* why = "";
    if (MasterPduSize(data, size, total, why) != HeaderState::kReady || total > size) break;
    MasterPdu pdu;
    if (!DecodeMasterPdu(data, total, pdu, why)) break;
    if (pdu.kind == MasterPdu::kRequest) {
      const std::vector<uint8_t> answer = dispatch.Answer(pdu.request);
      BerReader top(answer.data(), answer.size(), 0);
      BerReader body(nullptr, 0);
      SnmpPdu back;
      if (!top.Enter(kTagGetResponse, body) || !DecodePduBody(body, back, why)) std::abort();
    } else if (pdu.kind == MasterPdu::kCommitOrRollback) {
      dispatch.CommitOrRollback(pdu.number == 0);
    }
    data += total;
    size -= total;
  }
  std::vector<VarBind> vars;
  dispatch.TrapVariables(mib.trap, vars);
  return 0;
}
