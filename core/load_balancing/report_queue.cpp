/*
 * Appends reports in arrival order under one mutex and hands over the whole backlog by a swap, so
 * that the reversal to newest first runs after the lock is released and holds up no pushing
 * thread.
 */
#include "report_queue.h"

#include <algorithm>
#include <new>

bool GXLoadBReportQueue::Push(const RAVovevDataQ& report) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_reports.size() >= kMaxQueued) {
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  try {
    m_reports.push_back(report);
  } catch (const std::bad_alloc&) {
    m_dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  return true;
}

std::vector<RAVovevDataQ> GXLoadBReportQueue::TakeAll() {
  std::vector<RAVovevDataQ> taken;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    taken.swap(m_reports);
  }
  std::reverse(taken.begin(), taken.end());
  return taken;
}

size_t GXLoadBReportQueue::Size() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_reports.size();
}
