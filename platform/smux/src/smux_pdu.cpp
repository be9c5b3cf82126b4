/*
 * Turns received bytes into PDU structures and PDU structures into bytes. On the way in,
 * MasterPduSize finds where a PDU ends, and DecodeMasterPdu then decodes exactly that many bytes,
 * passing the body of a request to DecodePduBody. On the way out, each encoder opens a tagged
 * element in a BerWriter, writes the fields in their wire order and closes it. No state is kept
 * between calls; a failure is reported through the result and a reason in `why`.
 */
#include "smux_pdu.h"

namespace gxsmux {

HeaderState MasterPduSize(const uint8_t* data, size_t size, size_t& total, const char*& why) {
  // The tag is checked as soon as its byte is there, so that an unknown PDU is refused without
  // waiting for its length.
  if (size >= 1) {
    switch (data[0]) {
      case kTagClose:
      case kTagRegisterResponse:
      case kTagCommitOrRollback:
      case kTagGetRequest:
      case kTagGetNextRequest:
      case kTagSetRequest:
        break;
      default:
        why = "an unknown tag";
        return HeaderState::kBad;
    }
  }
  const HeaderState state = ReadTlvSize(data, size, kMaxPdu, total, why);
  if (state == HeaderState::kBad && why == kTooLong) why = "a PDU larger than 64 KiB";
  return state;
}

// Reads the three integers and then the list of name and value pairs. On failure `out` may already
// hold part of the PDU, so it must not be used.
bool DecodePduBody(BerReader& body, SnmpPdu& out, const char*& why) {
  // Each nested element has its own reader, so the reason must come from the one that failed.
  auto fail = [&why](const BerReader& r) {
    why = r.Error();
    return false;
  };
  BerReader list(nullptr, 0);
  if (!body.Integer(out.request_id) || !body.Integer(out.error_status) || !body.Integer(out.error_index) ||
      !body.Enter(kTagSequence, list))
    return fail(body);
  out.vars.clear();
  while (!list.AtEnd()) {
    BerReader bind(nullptr, 0);
    if (!list.Enter(kTagSequence, bind)) return fail(list);
    VarBind vb;
    if (!bind.ObjectId(vb.name) || !bind.Value(vb.value)) return fail(bind);
    // A pair holds a name and a value and nothing more; a third element makes the whole PDU
    // invalid.
    if (!bind.AtEnd()) {
      why = "bytes after a variable's value";
      return false;
    }
    out.vars.push_back(std::move(vb));
  }
  if (!body.AtEnd()) {
    why = "bytes after the variables";
    return false;
  }
  return true;
}

bool DecodeMasterPdu(const uint8_t* data, size_t size, MasterPdu& out, const char*& why) {
  size_t total = 0;
  // Emptied first, so that a reason given by the size check can be told from none.
  why = "";
  if (MasterPduSize(data, size, total, why) != HeaderState::kReady) {
    if (!*why) why = "a PDU cut short";
    return false;
  }
  // The data must be one PDU and no more; ServeInbox passes the size it got from MasterPduSize.
  if (total != size) {
    why = "bytes after the PDU";
    return false;
  }
  BerReader top(data, size, 0);
  const uint8_t tag = data[0];
  switch (tag) {
    case kTagClose:
    case kTagRegisterResponse:
    case kTagCommitOrRollback:
      out.kind = tag == kTagClose ? MasterPdu::kClose
                 : tag == kTagRegisterResponse ? MasterPdu::kRegisterResponse
                                               : MasterPdu::kCommitOrRollback;
      // These PDUs are a single integer under their own tag in place of the INTEGER tag: the bytes
      // 43 01 FF are an RRsp with the number -1, a refusal.
      if (!top.Integer(out.number, tag)) {
        why = top.Error();
        return false;
      }
      return true;
    // The size check has refused the other tags, so what gets here is a GetRequest, GetNextRequest
    // or SetRequest.
    default: {
      out.kind = MasterPdu::kRequest;
      out.request.tag = tag;
      BerReader body(nullptr, 0);
      if (!top.Enter(tag, body)) {
        why = top.Error();
        return false;
      }
      return DecodePduBody(body, out.request, why);
    }
  }
}

// Begin returns a mark that the matching End needs to close the element, so the inner elements are
// closed before the outer one. No variables give an empty list, which is still written.
static void EncodeVarBinds(BerWriter& w, const std::vector<VarBind>& vars) {
  const size_t list = w.Begin(kTagSequence);
  for (const VarBind& vb : vars) {
    const size_t bind = w.Begin(kTagSequence);
    w.ObjectId(vb.name);
    w.Value(vb.value);
    w.End(bind);
  }
  w.End(list);
}

// Writes the fields in the order DecodePduBody reads them; the caller opens and closes the element
// around them.
void EncodePduBody(BerWriter& w, int64_t request_id, int64_t status, int64_t index, const std::vector<VarBind>& vars) {
  w.Integer(request_id);
  w.Integer(status);
  w.Integer(index);
  EncodeVarBinds(w, vars);
}

std::vector<uint8_t> EncodeOpen(const Oid& identity, std::string_view description, std::string_view password) {
  BerWriter w;
  const size_t open = w.Begin(kTagOpen);
  w.Integer(0);  // version-1
  w.ObjectId(identity);
  w.Octets(description);
  w.Octets(password);
  w.End(open);
  return std::move(w.Bytes());
}

std::vector<uint8_t> EncodeClose(int reason) {
  BerWriter w;
  // One integer under the Close tag: reason 3 gives the bytes 41 01 03.
  w.Integer(reason, kTagClose);
  return std::move(w.Bytes());
}

std::vector<uint8_t> EncodeRegisterRequest(const Oid& subtree, int priority, int operation) {
  BerWriter w;
  const size_t rreq = w.Begin(kTagRegisterRequest);
  w.ObjectId(subtree);
  w.Integer(priority);
  w.Integer(operation);
  w.End(rreq);
  return std::move(w.Bytes());
}

// The request id must be that of the request, as the master agent matches the answer by it.
std::vector<uint8_t> EncodeResponse(int64_t request_id, int status, int index, const std::vector<VarBind>& vars) {
  BerWriter w;
  const size_t pdu = w.Begin(kTagGetResponse);
  EncodePduBody(w, request_id, status, index, vars);
  w.End(pdu);
  return std::move(w.Bytes());
}

// An SNMPv1 trap has a layout of its own, without request id and error fields, so EncodePduBody
// does not fit and just the variable list is shared.
std::vector<uint8_t> EncodeTrap(const Oid& enterprise, uint32_t agent_addr, int generic, int specific, uint32_t ticks,
                                const std::vector<VarBind>& vars) {
  BerWriter w;
  const size_t pdu = w.Begin(kTagTrap);
  w.ObjectId(enterprise);
  // The address goes through a value so that it is written with the IpAddress type and not as an
  // integer.
  mgmt_value addr;
  addr.type = MGMT_IPADDRESS;
  addr.number = agent_addr;
  w.Value(addr);
  w.Integer(generic);
  w.Integer(specific);
  w.Unsigned(ticks, MGMT_TIMETICKS);
  EncodeVarBinds(w, vars);
  w.End(pdu);
  return std::move(w.Bytes());
}

}  // namespace gxsmux
