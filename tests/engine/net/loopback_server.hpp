/*
 * Serves canned HTTP replies from one background thread, so that client code can be tested without
 * a network. The constructor opens the listener, learns its port and starts the thread, which
 * accepts a connection, reads the request head, looks its path up in the routes and answers before
 * accepting the next. The destructor wakes that thread and joins it. The routes do not change
 * after construction, so the thread reads them without a lock, while the stop flag and the request
 * count are atomic.
 */
#pragma once
// A few lines of HTTP/1.1 over loopback sockets: each path answers with a status and a body, or
// resets the connection. The server listens on a free port of 127.0.0.1 until it is destroyed.
#include "engine/assets/image.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

namespace testing_support {

struct Reply {
  int status = 200;
  std::string body;
  bool reset = false;  // close with a reset instead of answering
};

class LoopbackServer {
 public:
  // The port in the zeroed address is 0, which asks the kernel to choose one; getsockname then
  // reads the choice back. Listening begins before the constructor returns, so a client may
  // connect at once and wait in the backlog.
  explicit LoopbackServer(std::map<std::string, Reply> routes) : routes_(std::move(routes)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 8);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    // The flag is set first, then shutdown wakes a thread blocked in accept, which close alone
    // need not do on Linux. The join must finish before the members the thread uses are destroyed.
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
  }
  // The thread holds this object's address, so the object must stay where it was built.
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int requests() const { return requests_; }

 private:
  void serve() {
    while (!stopping_) {
      const int c = accept(listener_, nullptr, nullptr);
      if (c < 0) return;
      answer(c);
    }
  }

  void answer(int c) {
    std::string request;
    char buf[1024];
    // A request can arrive in pieces, so reading goes on to the blank line that ends the head. A
    // closed or failed connection ends the loop with whatever has come.
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    ++requests_;
    // For "GET /p.png HTTP/1.1" the spaces are at 3 and 10, so six characters from 4 give
    // "/p.png". With an empty request, npos + 1 wraps to 0, the path is empty and no ordinary
    // route matches.
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const auto it = routes_.find(path);
    const Reply r = it == routes_.end() ? Reply{404, "no such picture"} : it->second;
    if (r.reset) {
      // Lingering switched on with a timeout of zero makes the close below send a reset instead of
      // an orderly end.
      const linger hard{1, 0};
      setsockopt(c, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else {
      const std::string head = "HTTP/1.1 " + std::to_string(r.status) +
                               " X\r\nContent-Length: " + std::to_string(r.body.size()) +
                               "\r\nConnection: close\r\n\r\n";
      const std::string all = head + r.body;
      for (std::size_t sent = 0; sent < all.size();) {
        // send may take only part of the data, so the loop resumes at the first unsent byte.
        // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = send(c, all.data() + sent, all.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
    }
    close(c);
  }

  std::map<std::string, Reply> routes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// The bytes of a PNG of the given size, in one colour.
inline std::string png_bytes(int width, int height) {
  // The process id keeps test programs running side by side off each other's file. Calls within
  // one process share the name, so they must not overlap.
  const auto file = std::filesystem::temp_directory_path() / ("loopback_" + std::to_string(getpid()) + ".png");
  // Four bytes per pixel, all 200, alpha included: an 8 by 4 picture takes 128 bytes.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 200);
  engine::write_png(file, width, height, rgba.data());
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  return bytes;
}

}  // namespace testing_support
