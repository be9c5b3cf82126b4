// SwitchName: the role of a Java String that names an XA resource manager's
// switch (the exported xa_switch_t of its client library, "pgxa_switch"
// say), passed to the operation as the switch's address. Java names the
// switch; it never gives an address, so no Java code can make the manager
// call through a pointer of its choosing. A name is taken only when the
// process exports a data object of that name of exactly the switch's size
// whose entries all lie in loaded code; anything else refuses the call.
#pragma once

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cctype>
#include <cstring>

#include "gx/jb_shape.h"
#include "xa.h"

namespace gx::jb::shape {

// The switch the process exports under `name`, or null.
inline xa_switch_t* FindXaSwitch(const char* name) {
  if (!name || !*name || std::strlen(name) > 128) return nullptr;
  for (const char* c = name; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_') return nullptr;
  void* found = dlsym(RTLD_DEFAULT, name);
  if (!found) return nullptr;
  Dl_info info{};
  ElfW(Sym)* symbol = nullptr;
  if (!dladdr1(found, &info, reinterpret_cast<void**>(&symbol), RTLD_DL_SYMENT) || !symbol || info.dli_saddr != found ||
      ELF64_ST_TYPE(symbol->st_info) != STT_OBJECT || symbol->st_size != sizeof(xa_switch_t))
    return nullptr;
  auto* xa = static_cast<xa_switch_t*>(found);
  if (!std::memchr(xa->name, 0, sizeof xa->name)) return nullptr;
  const void* entries[] = {reinterpret_cast<void*>(xa->xa_open_entry),     reinterpret_cast<void*>(xa->xa_close_entry),
                           reinterpret_cast<void*>(xa->xa_start_entry),    reinterpret_cast<void*>(xa->xa_end_entry),
                           reinterpret_cast<void*>(xa->xa_rollback_entry), reinterpret_cast<void*>(xa->xa_prepare_entry),
                           reinterpret_cast<void*>(xa->xa_commit_entry),   reinterpret_cast<void*>(xa->xa_recover_entry),
                           reinterpret_cast<void*>(xa->xa_forget_entry),   reinterpret_cast<void*>(xa->xa_complete_entry)};
  for (const void* entry : entries) {
    Dl_info code{};
    if (!entry || !dladdr(entry, &code)) return nullptr;
  }
  return xa;
}

struct SwitchName {
  static constexpr int java = 1;
  template <class P, class Kind>
  struct Bind {
    static_assert(std::is_same_v<P, void*>, "SwitchName goes to a void* parameter");
    static constexpr bool out = false;
    explicit Bind(jstring s) : xa(FindXaSwitch(Str::Bind<const char*, Kind>(s).Arg())) {}
    bool Refused() const { return xa == nullptr; }
    P Arg() const { return xa; }
    xa_switch_t* xa;
  };
};

}  // namespace gx::jb::shape

// The row macros of the role (gx/jb_shape.h): a String argument.
#define GX_JB_ROLE_SwitchName gx::jb::shape::SwitchName
#define GX_JB_PARAM_SwitchName(i) GX_JB_JAVA_PARAM(jstring, i)
#define GX_JB_ARG_SwitchName(i) GX_JB_JAVA_ARG(i)
