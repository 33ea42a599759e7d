/*
 * Runs HTTP GETs on one curl multi handle and turns the finished bodies into textures. get_picture
 * starts a Transfer that shares its request with the caller. begin_frame or poll then calls
 * advance, in which curl feeds write_body, and complete decodes the collected bytes and hands the
 * image to Assets. A request ends through finish, whether it succeeded, failed, was refused or was
 * cancelled.
 */
#include "engine/net/downloads.hpp"

#include "engine/assets/assets.hpp"
#include "engine/scene/world.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

bool allowed_scheme(const std::string& url) {
  std::string head = url.substr(0, 8);
  std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
  return head.starts_with("http://") || head.starts_with("https://");
}

struct CurlInit {
  CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

struct Downloads::Transfer {
  std::shared_ptr<PictureRequest> request;
  CURL* easy = nullptr;
  std::size_t cap = 0;
  char error[CURL_ERROR_SIZE] = {};
};

std::size_t Downloads::write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Downloads::Transfer*>(user);
  const std::size_t n = size * count;
  PictureRequest& r = *t.request;
  // Checked before appending, so the body never grows past the cap even when the server announced
  // no length. A body of exactly `cap` bytes still passes.
  if (r.body_.size() + n > t.cap) {
    r.too_large_ = true;
    return 0;  // curl ends the transfer with a write error
  }
  r.body_.append(data, n);
  return n;
}

Downloads::Downloads(World& world) : world_(world) {
  // A function static, so curl's global setup runs once however many services are created.
  static CurlInit init;
  multi_ = curl_multi_init();
}

Downloads::~Downloads() {
  for (auto& t : transfers_) {
    curl_multi_remove_handle(multi_, t->easy);
    curl_easy_cleanup(t->easy);
  }
  curl_multi_cleanup(multi_);
}

std::shared_ptr<PictureRequest> Downloads::get_picture(const std::string& url) {
  auto r = std::make_shared<PictureRequest>();
  r->url_ = url;
  if (!allowed_scheme(url)) {
    finish(*r, fmt::format("download of \"{}\" refused: only http and https addresses are fetched", url));
    return r;
  }
  auto t = std::make_unique<Transfer>();
  t->request = r;
  // Copied here, so changing max_body_bytes later affects only downloads started afterwards.
  t->cap = max_body_bytes;
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body_bytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
  // Curl keeps this raw pointer. The Transfer lives on the heap, so its address holds when the
  // unique_ptr moves into the list.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_multi_add_handle(multi_, e);
  transfers_.push_back(std::move(t));
  return r;
}

void Downloads::cancel(const std::shared_ptr<PictureRequest>& request) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const auto& t) { return t->request == request; });
  // A request that has already ended is no longer listed and keeps its result.
  if (it == transfers_.end()) return;
  curl_multi_remove_handle(multi_, (*it)->easy);
  curl_easy_cleanup((*it)->easy);
  finish(*request, fmt::format("download of \"{}\" cancelled", request->url_));
  transfers_.erase(it);
}

void Downloads::begin_frame(World&) {
  if (!transfers_.empty()) advance();
}

void Downloads::poll(int timeout_ms) {
  if (transfers_.empty()) return;
  curl_multi_poll(multi_, nullptr, 0, timeout_ms, nullptr);
  advance();
}

void Downloads::advance() {
  int running = 0;
  curl_multi_perform(multi_, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    Transfer* t = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    // Read before the handle is removed, because removal invalidates the message.
    const int code = m->data.result;
    // Needs the easy handle alive, since it asks it for the response code; the Transfer itself is
    // freed last.
    complete(*t, code);
    curl_multi_remove_handle(multi_, t->easy);
    curl_easy_cleanup(t->easy);
    std::erase_if(transfers_, [t](const auto& p) { return p.get() == t; });
  }
}

void Downloads::complete(Transfer& t, int curl_code) {
  PictureRequest& r = *t.request;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status_);
  const auto code = static_cast<CURLcode>(curl_code);
  // Tested ahead of the general failure, because write_body's refusal reaches curl as a mere write
  // error.
  if (r.too_large_ || code == CURLE_FILESIZE_EXCEEDED) {
    return finish(r, fmt::format("download of \"{}\" failed: the picture is larger than {} bytes", r.url_, t.cap));
  }
  if (code != CURLE_OK) {
    // Curl may leave the buffer empty, in which case its generic text for the code is used.
    const char* detail = t.error[0] ? t.error : curl_easy_strerror(code);
    return finish(r, fmt::format("download of \"{}\" failed: {}", r.url_, detail));
  }
  // A 404 is a transfer that worked: the status says whether the server had the picture.
  if (r.status_ >= 400) return finish(r, fmt::format("download of \"{}\" failed: HTTP status {}", r.url_, r.status_));
  Image image;
  std::string why;
  Assets& assets = world_.singleton<Assets>();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.body_.data());
  if (!decode_image(image, bytes, r.body_.size(), why, assets.max_texture_side())) {
    return finish(r, fmt::format("download of \"{}\" failed: not a picture ({})", r.url_, why));
  }
  assets.add_texture(r.url_, std::move(image));
  r.texture_ = r.url_;
  finish(r, {});
}

// An empty `error` means success. Shrinking after the clear gives the memory back, as callers may
// hold the request long after it is done.
void Downloads::finish(PictureRequest& r, std::string error) {
  r.error_ = std::move(error);
  r.body_.clear();
  r.body_.shrink_to_fit();
  r.done_ = true;
}

}  // namespace engine
