// GDSKey: the IGXGDSKey of one path of the process's directory.
#pragma once

#include <atomic>

#include "conf_tree.h"
#include "gx/basic.h"
#include "gx/gds.h"
#include "gx/object.h"

namespace gx::gds {

class GDSKey final : public IGXGDSKey {
 public:
  // A key object for a path as stored; one reference for the caller.
  static IGXGDSKey* New(KeyPath canonical);
  // An existing key by absolute path.
  static HRESULT Open(const KeyPath& absolute, IGXGDSKey** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT GetValue(const char* name, unsigned long* type, void* data, unsigned long* size) override;
  HRESULT SetValue(const char* name, unsigned long type, const void* data,
                   unsigned long size) override;
  HRESULT EnumSubKeys(unsigned long index, char* name, unsigned long* size) override;
  HRESULT EnumValues(unsigned long index, char* name, unsigned long* nameSize, unsigned long* type,
                     void* data, unsigned long* dataSize) override;
  HRESULT CreateSubKey(const char* path, const char* className, unsigned long options,
                       IGXGDSKey** out) override;
  HRESULT GetSubKey(const char* path, IGXGDSKey** out) override;
  HRESULT DeleteKey(const char* path) override;
  HRESULT DeleteValue(const char* name) override;
  HRESULT GetOptions(unsigned long* options) override;
  HRESULT SetOptions(unsigned long options) override;

 private:
  explicit GDSKey(KeyPath path) : m_path(std::move(path)) {}
  ~GDSKey() = default;

  // Runs a change on this key in the file; GXE_GDS_NOTFOUND when it is gone.
  template <class Fn>
  HRESULT WriteHere(Fn&& change);

  const KeyPath m_path;
  GXBasic m_ref;
  std::atomic<unsigned long> m_options{0};
};

}  // namespace gx::gds
