// The thread service: thread objects (IGXThread), the service that makes them
// and lets a thread sleep until it is posted to (IGXModuleThread), and the
// clock that measures its time-outs and the event manager's timers.
//
// Every OS thread has exactly one thread object, whoever started the thread:
// threads made through CreateThread get theirs at creation, any other thread
// (the engine's main thread, a library's own thread) is given one the first
// time it asks for it (GetCurrentThread, Wait, GetEvent). The object is the
// thread's identity: two calls on one thread give the same pointer.
//
// Time-outs of this service are in seconds.
#pragma once

#include <cstdint>
#include <memory>

#include "gx/clock.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/unknown.h"

// ---------------------------------------------------------------------------
// Threads

// A thread procedure. The procedure owns its argument; its result is not used.
using GXThreadProc = unsigned long (*)(void* argument);

// The reason Wait reports when its time ran out (a Post may carry 0 too).
inline constexpr unsigned long GX_WAIT_TIMED_OUT = 0;

// One thread. The thread that runs holds a reference to its own object until
// its procedure has returned; threads are never joined.
struct IGXThread : IGXObject {
  // Runs the procedure on a new thread. Once only; 0, or nonzero when the
  // thread could not be started (the caller then calls Abandon and releases).
  virtual HRESULT Start() = 0;
  // Blocks the calling thread, which must be this object's thread (else
  // GXE_NOTAVAILABLE), until a Post arrives; a Post made earlier counts.
  virtual HRESULT Suspend() = 0;
  // Wakes this thread's Wait (with `reason`) or Suspend. A Post made while
  // the thread is not waiting is kept for its next Wait or Suspend; pending
  // posts are taken in the order they came, a repeated reason kept once.
  virtual HRESULT Post(unsigned long reason) = 0;
  // A number kept with the thread (0 at first). It does not change the
  // operating system's scheduling; callers save and restore it.
  virtual HRESULT GetPriority(unsigned long* out) = 0;
  virtual HRESULT SetPriority(unsigned long priority) = 0;
  // Gives up a thread that was made but not started (its Start failed):
  // it can never be started afterwards. 0; GXE_NOTAVAILABLE when the thread
  // runs, ran, or was not made by CreateThread. The argument stays the
  // caller's to free.
  virtual HRESULT Abandon() = 0;
  // A sign of life from a thread in a long retry loop. Always 0; this
  // service does not watch for it.
  virtual HRESULT Touch() = 0;

 protected:
  ~IGXThread() = default;
};

// The thread service, registered in the context as "IID_IGXModuleThread".
struct IGXModuleThread : IGXObject {
  // A new thread object, not yet started, that will run procedure(argument).
  // GXE_POINTER for a null out or procedure; GXE_OUTOFMEMORY.
  virtual HRESULT CreateThread(IGXThread** out, GXThreadProc procedure, void* argument) = 0;
  // The calling thread's object with one reference for the caller.
  virtual HRESULT GetCurrentThread(IGXThread** out) = 0;
  // Blocks the calling thread until a Post to its own object or until
  // `seconds` have passed; 0 seconds does not block (it only takes a Post
  // already made). The reason of the Post, or GX_WAIT_TIMED_OUT, goes to
  // `*reason` when it is not null. Always 0 unless the calling thread's
  // object cannot be made (GXE_OUTOFMEMORY).
  virtual HRESULT Wait(unsigned long seconds, unsigned long* reason) = 0;
  // Sleeps `seconds` (Posts do not end it and stay pending); 0 yields.
  // The second argument is reserved.
  virtual HRESULT Sleep(unsigned long seconds, unsigned long reserved) = 0;

 protected:
  ~IGXModuleThread() = default;
};

// Makes the thread service the engine host registers. Its time-outs are
// measured on `clock` (the real clock when null). GXE_POINTER, GXE_OUTOFMEMORY.
HRESULT GXCreateModuleThread(IGXModuleThread** out, std::shared_ptr<GXClock> clock = nullptr);
