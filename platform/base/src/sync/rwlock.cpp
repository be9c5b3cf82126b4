// GXRWLock: readers share the lock, writers hold it alone, and a waiting
// writer holds back readers that arrive after it.
#include "gx/rwlock.h"

#include "gx/results.h"

GXRWLock::GXRWLock() = default;

GXRWLock::~GXRWLock() = default;

HRESULT GXRWLock::Init(IGXContext* /*context*/) { return GX_OK; }

HRESULT GXRWLock::Lock(unsigned long exclusive) {
  if (exclusive) {
    lockExclusive();
  } else {
    lockShared();
  }
  return GX_OK;
}

HRESULT GXRWLock::Unlock(unsigned long exclusive) { return exclusive ? unlockExclusive() : unlockShared(); }

void GXRWLock::lockShared() {
  std::unique_lock<std::mutex> hold(m_state);
  m_readersMayEnter.wait(hold, [this] { return !m_writer && m_waitingWriters == 0; });
  ++m_readers;
}

void GXRWLock::lockExclusive() {
  std::unique_lock<std::mutex> hold(m_state);
  ++m_waitingWriters;
  m_writerMayEnter.wait(hold, [this] { return !m_writer && m_readers == 0; });
  --m_waitingWriters;
  m_writer = true;
}

HRESULT GXRWLock::unlockShared() {
  std::lock_guard<std::mutex> hold(m_state);
  if (m_readers == 0) return GXE_NOTAVAILABLE;
  if (--m_readers == 0 && m_waitingWriters > 0) m_writerMayEnter.notify_one();
  return GX_OK;
}

// Writers go first while any wait; readers are let in once none does.
HRESULT GXRWLock::unlockExclusive() {
  std::lock_guard<std::mutex> hold(m_state);
  if (!m_writer) return GXE_NOTAVAILABLE;
  m_writer = false;
  if (m_waitingWriters > 0) {
    m_writerMayEnter.notify_one();
  } else {
    m_readersMayEnter.notify_all();
  }
  return GX_OK;
}
