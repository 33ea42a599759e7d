#pragma once
// Picture downloads: an HTTP GET whose body becomes a texture. Transfers advance without blocking
// at the start of every frame and complete on the main thread, so a task can simply wait for one.
#include "engine/scene/service.hpp"
#include "engine/scene/tasks.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PictureRequest : public Pending {
 public:
  bool done() const override { return done_; }
  bool ok() const { return done_ && error_.empty(); }
  // Why it failed: a network error, an HTTP error status, a body too large or not an image.
  const std::string& error() const { return error_; }
  // The asset name of the downloaded picture (the address) once it succeeded.
  const std::string& texture() const { return texture_; }
  long status() const { return status_; }

 private:
  friend class Downloads;
  std::string url_, error_, texture_, body_;
  long status_ = 0;
  bool done_ = false;
  bool too_large_ = false;
};

class Downloads : public Service {
 public:
  explicit Downloads(World& world);
  ~Downloads() override;
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Starts a GET of an http or https address; any other address ends the request at once with an error.
  std::shared_ptr<PictureRequest> get_picture(const std::string& url);
  // Drops a transfer still in flight; the request ends with an error and no texture.
  void cancel(const std::shared_ptr<PictureRequest>& request);

  // Bodies larger than this end the request with an error before more is read.
  std::size_t max_body_bytes = 16u << 20;

  void begin_frame(World& world) override;
  // Waits at most `timeout_ms` for network activity, then advances and completes transfers: for
  // tests and tools that have no frame to render meanwhile.
  void poll(int timeout_ms);
  std::size_t in_flight() const { return transfers_.size(); }

 private:
  struct Transfer;
  static std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user);
  void advance();
  void complete(Transfer& t, int curl_code);
  void finish(PictureRequest& r, std::string error);

  World& world_;
  void* multi_ = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace engine
