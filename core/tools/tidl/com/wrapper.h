// What every object of the compiler module shares: the compiler state it
// works on, the error state behind IGXError, the void proxy behind IGXProxy,
// the operation skeleton and the wrapper template over (model type,
// interface).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "driver/session.h"
#include "gx/basic.h"
#include "gx/iids.h"
#include "gx/module_glue.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/tidlobj.h"

#include "diag/ytoken.h"

namespace tidl {
class C_Decorations;
}

namespace tidlobj {

// The compiler state of one parser object: its session (switches, parser
// and model, output streams, generated-file slots). The parser object and
// every wrapper made from it hold it; it goes with the last of them.
struct CompilerState {
  CompilerState();
  ~CompilerState();
  CompilerState(const CompilerState&) = delete;
  CompilerState& operator=(const CompilerState&) = delete;

  // A wrapper's model slot, emptied when the element it is tied to ends
  // (the element itself, or the one that holds a list).
  void Watch(const void* element, void** slot);
  void Unwatch(const void* element, void** slot);
  void ElementGone(const void* element);

  // Elements that nothing in the model owns: removed from an owning list,
  // copies made by CloneTree, and elements the parser made and holds. They stay valid until an owning list takes
  // them back (Take), PurgeTree deletes them, or the state ends.
  void Keep(std::unique_ptr<tidl::C_YaccToken> element);
  bool IsKept(const void* element) const { return kept.count(element) != 0; }
  // The kept (or parser-held) element, handed to a new owner; null when
  // it is neither.
  tidl::C_YaccToken* Take(const void* element);
  // A list an element no longer holds (replaced through a setter): it
  // stays valid, for the wrappers that still show it, until the state ends.
  void Retire(std::shared_ptr<void> list) {
    if (list) retired.push_back(std::move(list));
  }

  tidl::Session session;
  std::unordered_multimap<const void*, void**> watched;
  std::unordered_map<const void*, std::unique_ptr<tidl::C_YaccToken>> kept;
  std::vector<std::shared_ptr<void>> retired;
};
using StatePtr = std::shared_ptr<CompilerState>;
// A new state; its end runs under the library lock with its session active
// (the model may still print while it goes). Null when memory runs out.
StatePtr NewCompilerState();

// The compiler's code reaches its state through process-wide variables, so
// the library runs one call at a time: each operation holds this lock and
// makes its state's session the active one.
class ActiveState {
 public:
  explicit ActiveState(CompilerState* state);
  ActiveState(const ActiveState&) = delete;
  ActiveState& operator=(const ActiveState&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> m_hold;
  std::optional<tidl::SessionUse> m_use;
};

// Copies `text` (null: "") into `buffer`: at most size - 1 characters, then
// zero bytes up to the size. A null buffer or a size of 0 gets nothing.
void GXStr2Lpstr(const char* text, char* buffer, unsigned long size);

// Why the last operation of an object failed. A compiler token is copied
// (its number and texts) when it is caught: the token itself may go with the
// unit that holds it.
class ErrorState {
 public:
  // Forgets the token and the message; the code stays until the next SetErr.
  void Clear();
  void SetErr(unsigned long code) { m_code = code; }
  void SetErrMsg(std::string text) { m_message = std::move(text); }
  void SetErrToken(tidl::C_YaccToken* token);
  // SetErr(GXE_NOTAVAILABLE), answered: the refusal of a call.
  HRESULT Refuse();

  HRESULT GetErrorCode(char* buffer, unsigned long size) const;
  HRESULT GetErrorCodeNum(unsigned long* out) const;
  HRESULT GetErrorMessage(const char* kind, char* buffer, unsigned long size) const;

 private:
  struct Token {
    long number = 0;
    std::string full;     // "file (line): text", or the text alone
    std::string own;      // its message number 0
    std::string unknown;  // any other number
  };
  unsigned long Number() const { return m_token ? static_cast<unsigned long>(m_token->number) : m_code; }

  unsigned long m_code = 0;
  std::optional<std::string> m_message;
  std::optional<Token> m_token;
};

// The "not implemented" answer: the text on standard output without a line
// end, the code GXE_NOTAVAILABLE; the error state is not cleared first.
HRESULT NotImplemented(ErrorState& error, const char* what);

// Turns whatever the compiler throws out of `op` into the error state and
// GXE_NOTAVAILABLE: a token is kept as the error token, a text (the compiler's
// assertions) as the message with code 0, any other exception with code
// GXE_NOTAVAILABLE and its text. Nothing leaves.
HRESULT CatchCompilerErrors(ErrorState& error, const std::function<HRESULT()>& op);

// The operation skeleton: clear the error state, make the state active,
// refuse a missing model object, run `op` with the compiler's errors caught.
// `op` answers 0 or error.Refuse().
template <class Op>
HRESULT RunOperation(ErrorState& error, CompilerState* state, const void* model, Op&& op) {
  error.Clear();
  ActiveState active(state);
  if (!model) return error.Refuse();
  return CatchCompilerErrors(error, std::function<HRESULT()>(std::forward<Op>(op)));
}

// IGXError and IGXProxy over one error state and one void proxy: the part
// the parser object and every wrapper share. The final class supplies
// QueryInterface, AddRef and Release.
class GXErrorParts : public IGXError, public IGXProxy {
 public:
  HRESULT GetErrorCode(char* buffer, unsigned long size) override { return m_error.GetErrorCode(buffer, size); }
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* kind, char* buffer, unsigned long size) override {
    return m_error.GetErrorMessage(kind, buffer, size);
  }
  HRESULT GetErrorFacility(char*, unsigned long) override { return GX_OK; }

  HRESULT GetCOMProxy(IUnknown** out) override;
  HRESULT SetCOMProxy(IUnknown* proxy) override;
  HRESULT GetInterfaceProxy(const GUID& iid, void** out) override;
  HRESULT GetVoidProxy(void** out) override;
  HRESULT SetVoidProxy(void* model) override;

 protected:
  GXErrorParts() = default;
  ~GXErrorParts() = default;
  // The IGXError or IGXProxy view for `iid`, or null.
  IUnknown* ErrorFace(const GUID& iid);

  ErrorState m_error;
  void* m_voidProxy = nullptr;
  GXPtr<IUnknown> m_comProxy;
};

// The void proxy behind any interface of this module's objects (its
// IGXProxy view), or null for a foreign or null pointer.
void* G_GetVoidProxy(IUnknown* object);

// The codes of the module's objects: null out GXE_POINTER, no interface
// GXE_CF_NOINTERFACE.
inline constexpr GXCodeSet kTidlObjCodes{GXE_POINTER, GXE_CF_NOINTERFACE, GXE_NOTAVAILABLE};

// A wrapper over one model object of type Model answering Interface: one
// count, one reference on the module object, one share of the compiler
// state, the library's lock count. The model object is never freed here.
template <class Model, class Interface, const GUID& Iid>
class GXWrapper : public Interface, public GXErrorParts {
 public:
  // `holder` is the element whose end ends this wrapper's model object (the
  // element that holds a list); by default the model object itself (every
  // model token and every model list tells when it ends).
  GXWrapper(Model* model, StatePtr state, IGXModule* module, const void* holder = nullptr)
      : m_state(std::move(state)) {
    m_voidProxy = model;
    if (module) m_module = GXPtr<IGXModule>::Share(module);
    if (!holder) holder = model;
    m_holder = holder;
    if (m_state && m_holder && m_voidProxy) m_state->Watch(m_holder, &m_voidProxy);
  }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return kTidlObjCodes.nullPointer;
    *out = nullptr;
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown || iid == IID_IGXObject || iid == Iid) found = static_cast<Interface*>(this);
    if (!found) found = ErrorFace(iid);
    if (!found) return kTidlObjCodes.noInterface;
    found->AddRef();
    *out = found;
    return GX_OK;
  }
  GX_REFCOUNTED_IMPL(m_ref)

  // For the operation helpers shared by several wrappers (AnswerYes ...).
  template <class Op>
  HRESULT RunOp(Op&& op) {
    return Run(std::forward<Op>(op));
  }
  HRESULT Refused() { return m_error.Refuse(); }

 protected:
  virtual ~GXWrapper() {
    if (m_state && m_holder) {
      ActiveState active(m_state.get());
      m_state->Unwatch(m_holder, &m_voidProxy);
    }
  }
  Model* model() const { return static_cast<Model*>(m_voidProxy); }
  template <class Op>
  HRESULT Run(Op&& op) {
    return RunOperation(m_error, m_state.get(), m_voidProxy, std::forward<Op>(op));
  }
  const StatePtr& state() const { return m_state; }
  IGXModule* module() const { return m_module.get(); }
  // A new wrapper from `make` (null for none) through `out`, set to null
  // first; a null out is refused.
  template <class Out, class Make>
  HRESULT HandOut(Out** out, Make make) {
    return Run([&]() -> HRESULT {
      if (!out) return m_error.Refuse();
      *out = nullptr;
      *out = make();
      return GX_OK;
    });
  }
  // A text of the model copied out ("" for none); a null buffer is refused.
  template <class Get>
  HRESULT TextOut(char* buffer, unsigned long size, Get get) {
    return Run([&]() -> HRESULT {
      if (!buffer) return m_error.Refuse();
      const tidl::GXString* text = get();
      GXStr2Lpstr(text ? text->c_str() : "", buffer, size);
      return GX_OK;
    });
  }

 private:
  GXBasic m_ref;
  GXDllLock m_lock;
  StatePtr m_state;
  GXPtr<IGXModule> m_module;
  const void* m_holder = nullptr;
};

}  // namespace tidlobj
