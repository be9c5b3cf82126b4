/*
 * Keeps wrappers and the compiler's model in step and turns compiler failures into error answers.
 * A wrapper registers its model slot with CompilerState; when the session reports that an element
 * has ended, ElementGone nulls the slots tied to it, and later operations on those wrappers are
 * refused. ActiveState takes one process-wide lock and makes a state's session current for the
 * length of a call. Whatever an operation throws ends in CatchCompilerErrors, which fills the
 * ErrorState that clients read through IGXError.
 */
#include "com/wrapper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>

#include "diag/ytoken.h"
#include "parse/oml_parser.h"

namespace tidlobj {
namespace {

// Recursive because calls nest on one thread: a wrapper released during an operation takes the
// lock again in its destructor.
std::recursive_mutex& LibraryLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

namespace {
void TellGone(void* listener, const void* token) { static_cast<CompilerState*>(listener)->ElementGone(token); }
}  // namespace

CompilerState::CompilerState() {
  // The session keeps a raw pointer to this state, which therefore has to stay at one address;
  // copying is deleted in the class.
  session.tokenGone = &TellGone;
  session.tokenGoneListener = this;
}

CompilerState::~CompilerState() {
  // The kept elements go while the hook is still set, so their ends can still null the watched
  // slots. The hook is removed before the session member is destroyed, because the session goes
  // last, after the watched map it would report into.
  kept.clear();
  retired.clear();
  watched.clear();
  session.tokenGone = nullptr;
  session.tokenGoneListener = nullptr;
}

void CompilerState::Watch(const void* element, void** slot) { watched.emplace(element, slot); }

void CompilerState::Unwatch(const void* element, void** slot) {
  auto [first, last] = watched.equal_range(element);
  for (auto at = first; at != last; ++at) {
    // Several wrappers may watch one element, so the slot decides which entry goes. Finding none
    // is normal: ElementGone has already dropped the entries of an ended element.
    if (at->second == slot) {
      watched.erase(at);
      return;
    }
  }
}

void CompilerState::ElementGone(const void* element) {
  if (watched.empty()) return;
  auto [first, last] = watched.equal_range(element);
  for (auto at = first; at != last; ++at) *at->second = nullptr;
  watched.erase(first, last);
}

void CompilerState::Keep(std::unique_ptr<tidl::C_YaccToken> element) {
  if (!element) return;
  const void* key = element.get();
  kept.emplace(key, std::move(element));
}

tidl::C_YaccToken* CompilerState::Take(const void* element) {
  auto at = kept.find(element);
  if (at == kept.end()) {
    // An element the parser made and holds passes to its owner too.
    if (session.parser && session.parser->TakeHeld(element))
      return static_cast<tidl::C_YaccToken*>(const_cast<void*>(element));
    return nullptr;
  }
  // Releasing before the erase matters: erasing first would delete the element the caller is about
  // to own.
  tidl::C_YaccToken* taken = at->second.release();
  kept.erase(at);
  return taken;
}

StatePtr NewCompilerState() {
  CompilerState* state = new (std::nothrow) CompilerState();
  if (!state) return nullptr;
  try {
    return StatePtr(state, [](CompilerState* s) {
      ActiveState active(s);
      delete s;
    });
  } catch (const std::bad_alloc&) {
    ActiveState active(state);
    delete state;
    return nullptr;
  }
}

// The lock is taken before the session is switched, and member order ends m_use before m_hold, so
// the switch is undone under the lock. A null state takes the lock alone.
ActiveState::ActiveState(CompilerState* state) : m_hold(LibraryLock()) {
  if (state) m_use.emplace(state->session);
}

void GXStr2Lpstr(const char* text, char* buffer, unsigned long size) {
  if (!buffer || size == 0) return;
  if (!text) text = "";
  size_t length = std::strlen(text);
  // With "hello" and size 4, three characters and one zero byte are written; with size 8, five
  // characters and three zero bytes.
  if (length > size - 1) length = size - 1;
  std::memcpy(buffer, text, length);
  std::memset(buffer + length, 0, size - length);
}

void ErrorState::Clear() {
  m_message.reset();
  m_token.reset();
}

void ErrorState::SetErrToken(tidl::C_YaccToken* token) {
  m_token.reset();
  if (!token) return;
  Token copy;
  copy.full = token->GetErrorMessage().str();
  copy.own = token->GetErrorMessage(0).str();
  copy.unknown = token->GetErrorMessage(1).str();
  m_token = std::move(copy);
}

HRESULT ErrorState::Refuse() {
  m_code = GXE_NOTAVAILABLE;
  return GXE_NOTAVAILABLE;
}

HRESULT ErrorState::GetErrorCode(char* buffer, unsigned long size) const {
  char text[24];
  // The code is printed as a signed 32-bit number, so 0xFFFFFFFF reads "-1".
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(static_cast<int32_t>(Number())));
  GXStr2Lpstr(text, buffer, size);
  return GX_OK;
}

HRESULT ErrorState::GetErrorCodeNum(unsigned long* out) const {
  if (!out) return GXE_NOTAVAILABLE;
  *out = Number();
  return GX_OK;
}

HRESULT ErrorState::GetErrorMessage(const char* kind, char* buffer, unsigned long size) const {
  const bool plain = !kind || !*kind;
  const char* text = "";
  if (m_token) {
    if (plain) {
      text = m_token->full.c_str();
    } else {
      // Kind "0" gives the token's own text and "1" the other one. A kind that is not a number,
      // such as "abc", converts to 0 and also gives the own text.
      text = std::strtol(kind, nullptr, 10) == 0 ? m_token->own.c_str() : m_token->unknown.c_str();
    }
  } else if (plain && m_message) {
    text = m_message->c_str();
  }
  GXStr2Lpstr(text, buffer, size);
  return GX_OK;
}

HRESULT NotImplemented(ErrorState& error, const char* what) {
  std::cout << "NOT IMPLEMENTED:\t" << what << std::flush;
  return error.Refuse();
}

HRESULT CatchCompilerErrors(ErrorState& error, const std::function<HRESULT()>& op) {
  try {
    return op();
  } catch (tidl::C_YaccToken* token) {
    error.SetErrToken(token);
  } catch (const char* text) {
    error.SetErr(0);
    error.SetErrMsg(text ? text : "");
  } catch (const tidl::InternalError& e) {
    error.SetErr(0);
    error.SetErrMsg(e.what());
  } catch (const std::exception& e) {
    error.SetErr(GXE_NOTAVAILABLE);
    error.SetErrMsg(e.what());
  } catch (...) {
    error.SetErr(GXE_NOTAVAILABLE);
    error.SetErrMsg("unexpected failure");
  }
  return GXE_NOTAVAILABLE;
}

HRESULT GXErrorParts::GetErrorCodeNum(unsigned long* out) {
  // Refused here so that the code is recorded; the const ErrorState version can only return it.
  // The error state is not cleared first, since the client is asking about the last failure.
  if (!out) return m_error.Refuse();
  return m_error.GetErrorCodeNum(out);
}

HRESULT GXErrorParts::GetCOMProxy(IUnknown** out) {
  if (!out) return m_error.Refuse();
  *out = m_comProxy.get();
  if (*out) (*out)->AddRef();
  return GX_OK;
}

HRESULT GXErrorParts::SetCOMProxy(IUnknown* proxy) {
  m_comProxy = GXPtr<IUnknown>::Share(proxy);
  return GX_OK;
}

HRESULT GXErrorParts::GetInterfaceProxy(const GUID& iid, void** out) {
  if (!out || !m_comProxy) return m_error.Refuse();
  return m_comProxy->QueryInterface(iid, out);
}

HRESULT GXErrorParts::GetVoidProxy(void** out) {
  if (!out) return m_error.Refuse();
  *out = m_voidProxy;
  return GX_OK;
}

HRESULT GXErrorParts::SetVoidProxy(void* model) {
  m_voidProxy = model;
  return GX_OK;
}

IUnknown* GXErrorParts::ErrorFace(const GUID& iid) {
  // No reference is added here; QueryInterface adds it for whichever view it found.
  if (iid == IID_IGXError) return static_cast<IGXError*>(this);
  if (iid == IID_IGXProxy) return static_cast<IGXProxy*>(this);
  return nullptr;
}

void* G_GetVoidProxy(IUnknown* object) {
  if (!object) return nullptr;
  IGXProxy* proxy = nullptr;
  if (object->QueryInterface(IID_IGXProxy, reinterpret_cast<void**>(&proxy)) != GX_OK || !proxy) return nullptr;
  void* model = nullptr;
  proxy->GetVoidProxy(&model);
  // Drops the reference QueryInterface added. The model pointer returned carries no reference of
  // its own.
  proxy->Release();
  return model;
}

}  // namespace tidlobj
