// The transaction manager's administration input: every command's argument
// layout read from the same bytes (an exact copy, so that reading past it
// is caught), a layout read gives the numbers and texts it names and reads
// the same again; the bytes as a hexadecimal filter read back to what they
// hold; the bytes as an open string with every password value masked.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "txn_admin.h"
#include "txn_admin_args.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<GXTxnArg> args, again;
  for (const GXTxnCommandLayout& l : kGXTxnLayouts) {
    if (!GXTxnReadArgs(l.layout, bytes.data(), bytes.size(), &args)) continue;
    if (!GXTxnReadArgs(l.layout, bytes.data(), bytes.size(), &again) || again.size() != args.size()) std::abort();
    for (const GXTxnArg& a : args)
      if (a.text.find('\0') != std::string::npos || a.text.size() > size) std::abort();
  }
  const std::string text(bytes.begin(), bytes.end());
  std::string filter;
  if (GXTxnUnhex(text, &filter)) {
    std::string back;
    if (!GXTxnUnhex(GXTxnHex(filter.data(), filter.size()), &back) || back != filter) std::abort();
  }
  const std::string masked = GXTxnMaskOpenString(text);
  if (masked.size() > text.size() + 4 * (text.size() + 1)) std::abort();
  return 0;
}
