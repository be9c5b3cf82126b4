/*
 * Answers two result set natives by hand: moving to a row, and fetching a binary value as a Java
 * byte array. Both first ask the Java object for its IGXResultSet and hold that reference in a
 * GXPtr, which gives it back on every way out. The binary value passes through a zeroed native
 * buffer sized from its column.
 */
#include "result_set_natives.h"

#include <algorithm>
#include <memory>
#include <new>

#include "gx/ptr.h"
#include "jbdata.h"

namespace gx::jb::data {

namespace {

constexpr unsigned long kLargestBinary = 65536;

GXPtr<IGXResultSet> ResultSetOf(Hcom_tavoware_types_COM* object) {
  return GXPtr<IGXResultSet>::Adopt(static_cast<IGXResultSet*>(GXJavaGetInterface(object, IID_IGXResultSet)));
}

}  // namespace

jint MoveTonative(Hcom_tavoware_types_COM* object, jint row) {
  try {
    GXPtr<IGXResultSet> rs = ResultSetOf(object);
    if (!rs || row < 1) return -1;
    return static_cast<jint>(rs->MoveTo(static_cast<unsigned long>(row)));
  } catch (...) {
    return static_cast<jint>(GXE_NOTAVAILABLE);
  }
}

jbyteArray GetValueBinarynative(Hcom_tavoware_types_COM* object, jint ordinal) {
  GXPtr<IGXResultSet> rs = ResultSetOf(object);
  if (!rs) return nullptr;
  // Going through uint32_t keeps a negative ordinal from being sign-extended: -1 becomes
  // 4294967295.
  const auto column = static_cast<unsigned long>(static_cast<uint32_t>(ordinal));
  unsigned long size = kLargestBinary;
  GXPtr<IGXColumn> col;
  if (rs->GetColumnByOrd(column, col.put()) == GX_OK && col) {
    col->GetSize(&size);
    size = std::min(size, kLargestBinary);
  }
  // A size of 0 still allocates one byte, but 0 is what the operation and the Java array get.
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size ? size : 1]());
  if (!buffer) return nullptr;
  if (rs->GetValueBinary(column, buffer.get(), size) != GX_OK) return nullptr;
  return GXJvmRef(GXMakeJavaArrayOfByte(buffer.get(), static_cast<long>(size)));
}

}  // namespace gx::jb::data
