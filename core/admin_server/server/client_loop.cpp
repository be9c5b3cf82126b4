#include "client_loop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "admin_conns.h"
#include "client_roster.h"
#include "deploy_data.h"

namespace gx::tas {

ClientLoop& ServerClientLoop() {
  static ClientLoop* loop = new ClientLoop;
  return *loop;
}

bool ClientLoop::Start(size_t servingThreads, size_t maxMessage) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_started || m_stop) return m_started;
  m_maxMessage = maxMessage;
  m_poll = ::epoll_create1(EPOLL_CLOEXEC);
  m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  epoll_event wake{};
  wake.events = EPOLLIN;
  wake.data.ptr = nullptr;
  if (m_poll < 0 || m_wake < 0 || ::epoll_ctl(m_poll, EPOLL_CTL_ADD, m_wake, &wake) != 0) {
    if (m_poll >= 0) ::close(m_poll);
    if (m_wake >= 0) ::close(m_wake);
    m_poll = m_wake = -1;
    return false;
  }
  try {
    m_loop = std::thread([this] { LoopMain(); });
  } catch (const std::system_error&) { return false; }
  for (size_t i = 0; i < std::max<size_t>(servingThreads, 1); ++i) {
    try {
      std::thread([this] { ServeMain(); }).detach();
      ++m_threads;
    } catch (const std::system_error&) {
      break;  // fewer serve; at least the loop's connections are read
    }
  }
  m_started = true;
  // With no serving thread nothing would answer: the loop stays, but serves none.
  return m_threads > 0;
}

void ClientLoop::Stop() {
  std::thread loop;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stop) return;
    m_stop = true;
    loop = std::move(m_loop);
  }
  m_jobReady.notify_all();
  Wake();
  if (loop.joinable()) loop.join();
}

void ClientLoop::Wake() {
  const uint64_t one = 1;
  ssize_t written = ::write(m_wake, &one, sizeof one);
  (void)written;
}

void ClientLoop::TakeClientSocket(int fd) {
  auto* socket = new (std::nothrow) ClientSocket(fd, m_maxMessage);
  if (!socket) {
    ::close(fd);
    return;
  }
  auto owned = GXPtr<ClientSocket>::Adopt(socket);
  socket->AddRef();  // the inbox's
  owned->client = IdentifyClient(socket);
  if (!ClientConnections().Admit(socket, owned->client.address)) {
    socket->CloseSocket();
    socket->Release();
    return;
  }
  Post(&m_taken, socket);
}

void ClientLoop::Post(std::vector<ClientSocket*>* into, ClientSocket* socket) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_stop) {
      try {
        into->push_back(socket);
        socket = nullptr;
      } catch (const std::bad_alloc&) {}
    }
  }
  if (!socket) {
    Wake();
    return;
  }
  // Past Stop (or out of memory) the connection ends here.
  socket->Close();
  if (into == &m_taken) {
    ClientConnections().Leave(socket);
    socket->CloseSocket();
  }
  socket->Release();
}

void ClientLoop::LoopMain() {
  epoll_event events[64];
  for (;;) {
    const int n = ::epoll_wait(m_poll, events, 64, -1);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (!events[i].data.ptr) {
        uint64_t count = 0;
        ssize_t got = ::read(m_wake, &count, sizeof count);
        (void)got;
        continue;
      }
      auto it = m_held.find(static_cast<ClientSocket*>(events[i].data.ptr));
      if (it != m_held.end()) OnEvent(it->second, events[i].events);
    }
    std::vector<ClientSocket*> taken, served;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      if (m_stop) break;
      taken.swap(m_taken);
      served.swap(m_served);
    }
    for (ClientSocket* socket : taken) Add(GXPtr<ClientSocket>::Adopt(socket));
    for (ClientSocket* socket : served) {
      auto done = GXPtr<ClientSocket>::Adopt(socket);
      auto it = m_held.find(socket);
      if (it != m_held.end()) Served(it->second);
    }
  }
  // Stopping: every connection ends. One whose request is in service is
  // shut down, and its thread lets it be.
  std::vector<ClientSocket*> left;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    left.swap(m_taken);
    for (ClientSocket* socket : m_served) socket->Release();
    m_served.clear();
    m_jobs.clear();
  }
  for (ClientSocket* socket : left) Add(GXPtr<ClientSocket>::Adopt(socket));
  std::vector<ClientSocket*> all;
  for (auto& [socket, held] : m_held) all.push_back(socket);
  for (ClientSocket* socket : all) {
    Held& held = m_held.at(socket);
    held.socket->Close();
    held.busy = false;
    Let(held);
  }
}

void ClientLoop::Add(GXPtr<ClientSocket> socket) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.ptr = socket.get();
  ClientSocket* key = socket.get();
  if (::epoll_ctl(m_poll, EPOLL_CTL_ADD, socket->Fd(), &event) != 0) {
    ClientConnections().Leave(key);
    socket->CloseSocket();
    return;
  }
  try {
    m_held.emplace(key, Held{std::move(socket)});
  } catch (const std::bad_alloc&) {
    ::epoll_ctl(m_poll, EPOLL_CTL_DEL, key->Fd(), nullptr);
    ClientConnections().Leave(key);
    key->CloseSocket();
  }
}

void ClientLoop::Watch(Held& held, uint32_t events) {
  epoll_event event{};
  event.events = events;
  event.data.ptr = held.socket.get();
  ::epoll_ctl(m_poll, EPOLL_CTL_MOD, held.socket->Fd(), &event);
}

void ClientLoop::OnEvent(Held& held, uint32_t events) {
  const bool ended = (events & (EPOLLHUP | EPOLLERR)) != 0;
  if (held.writing && (events & EPOLLOUT)) {
    if (held.socket->WriteQueued() && held.socket->QueueEmpty()) {
      held.writing = false;
      Watch(held, EPOLLIN);
    }
  }
  if (held.busy) {
    if (ended) {
      // Out of the poll until its request is served (its end would be
      // reported again and again meanwhile).
      ::epoll_ctl(m_poll, EPOLL_CTL_DEL, held.socket->Fd(), nullptr);
      held.ended = true;
    }
    return;
  }
  if (held.writing) {
    if (ended) Let(held);
    return;
  }
  if (events & (EPOLLIN | EPOLLHUP | EPOLLERR)) ReadFrom(held);
}

void ClientLoop::ReadFrom(Held& held) {
  for (;;) {
    ClientSocket::Frame frame;
    switch (held.socket->ReadSome(&frame)) {
      case ClientSocket::Read::kMore: return;
      case ClientSocket::Read::kEnded:
      case ClientSocket::Read::kTooLong: Let(held); return;
      case ClientSocket::Read::kFrame: break;
    }
    // An answer to a request this side never made: nobody waits for it.
    if ((frame.first == GXCONN_LAST_REPLY || frame.first == GXCONN_MORE_REPLY) && frame.key != 0) continue;
    ClientConnections().Busy(held.socket.get());
    held.busy = true;
    Watch(held, 0);
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_jobs.push_back({held.socket, std::move(frame), false});
    }
    m_jobReady.notify_one();
    return;
  }
}

void ClientLoop::Served(Held& held) {
  held.busy = false;
  if (held.ended) return Let(held);
  if (!held.socket->QueueEmpty()) {
    held.writing = true;
    Watch(held, EPOLLOUT);
    return;
  }
  Watch(held, EPOLLIN);
}

void ClientLoop::Let(Held& held) {
  GXPtr<ClientSocket> socket = std::move(held.socket);
  m_held.erase(socket.get());  // `held` is gone from here on
  ::epoll_ctl(m_poll, EPOLL_CTL_DEL, socket->Fd(), nullptr);
  ClientConnections().Leave(socket.get());
  if (socket->client.deploy) {
    // A running deployment keeps the connection's state until it ends:
    // waited for on a serving thread, not here.
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_stop) {
      m_jobs.push_back({std::move(socket), {}, true});
      m_jobReady.notify_one();
      return;
    }
  }
  socket->client.cred.reset();
  socket->CloseSocket();
}

void ClientLoop::ServeMain() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> hold(m_mutex);
      m_jobReady.wait(hold, [this] { return m_stop || !m_jobs.empty(); });
      if (m_stop) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    ClientSocket* socket = job.socket.get();
    if (job.end) {
      // The connection ended with a deployment: its state goes once that ends.
      EndClient(&socket->client);
      socket->CloseSocket();
      continue;
    }
    if (!ServeOne(socket, &socket->client, true, job.frame.first, job.frame.type, job.frame.key, job.frame.body.get()))
      socket->Close();
    Post(&m_served, job.socket.detach());
  }
}

}  // namespace gx::tas
