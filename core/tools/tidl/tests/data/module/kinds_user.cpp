// A user of the kinds fixture's module header, linked with its module
// source: the ids it names are defined there, with the values of the
// definition, and the types and values are those written.
#include "Kinds.h"

int main() {
  Longs values = {0, 0, nullptr};
  Corners corners = {0, 0, nullptr};
  PLong total = nullptr;
  PPLong both = &total;
  Color color = Next;
  (void)values;
  (void)corners;
  bool ids = CLSID_Kind.Data1 == 0x0F1E2D3C && CLSID_Kind.Data4[7] == 0xF0 && IID_IKinds.Data2 == 0x1B2C;
  bool values_as_written = Letter == 'A' && Tab == '\t' && color == 10 && *both == nullptr;
  return ids && values_as_written ? 0 : 1;
}
