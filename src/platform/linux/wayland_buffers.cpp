#include "platform/linux/wayland_buffers.hpp"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace murk {

namespace {

// Two buffers alternate: the compositor lets go of one as soon as the other
// is committed. On a busy machine weston is sometimes a few milliseconds late
// with that, and the frame waits; a third buffer spared those waits but, at
// 1920 by 1080, took 8 MB more and brought the frames no more evenly, since
// the frame clock's own sleep takes up a short wait. More are made only
// while a compositor holds on to every one of them for longer than HOLD_MS.
constexpr int USUAL_BUFFERS = 2;
constexpr int MAX_BUFFERS = 4;
constexpr int HOLD_MS = 500;

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
  auto** shm = static_cast<wl_shm**>(data);
  if (*shm == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
    *shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener REGISTRY_LISTENER = {on_global, on_global_remove};

}  // namespace

// Our own objects on SDL's connection. They live on an event queue of our
// own, so that SDL's event pump never dispatches their events and we never
// dispatch SDL's.
struct WaylandBuffers::Connection {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;  // SDL's
  wl_event_queue* queue = nullptr;
  wl_registry* registry = nullptr;
  wl_shm* shm = nullptr;

  ~Connection() {
    if (shm != nullptr) {
      wl_shm_destroy(shm);
    }
    if (registry != nullptr) {
      wl_registry_destroy(registry);
    }
    if (queue != nullptr) {
      wl_event_queue_destroy(queue);
    }
  }

  // Reads whatever has come for our queue, waiting up to timeout_ms for it
  // (-1: without end), and dispatches it. Events for SDL's queue that come
  // along wait there for SDL's next pump. False once the connection is
  // broken.
  bool dispatch(int timeout_ms) {
    while (wl_display_prepare_read_queue(display, queue) != 0) {
      if (wl_display_dispatch_queue_pending(display, queue) < 0) {
        return false;
      }
    }
    wl_display_flush(display);
    pollfd ready{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) > 0) {
      if (wl_display_read_events(display) < 0) {
        return false;
      }
    } else {
      wl_display_cancel_read(display);
    }
    return wl_display_dispatch_queue_pending(display, queue) >= 0;
  }
};

struct WaylandBuffers::Buffer {
  wl_buffer* buffer = nullptr;
  void* pixels = MAP_FAILED;
  std::size_t size = 0;
  SDL_Surface* surface = nullptr;
  bool busy = false;  // the compositor has it

  void clear() {
    if (surface != nullptr) {
      SDL_FreeSurface(surface);
      surface = nullptr;
    }
    if (buffer != nullptr) {
      // Even one the compositor still shows: it keeps its own mapping.
      wl_buffer_destroy(buffer);
      buffer = nullptr;
    }
    if (pixels != MAP_FAILED) {
      munmap(pixels, size);
      pixels = MAP_FAILED;
    }
    busy = false;
  }
};

namespace {

void on_release(void* data, wl_buffer*) {
  static_cast<WaylandBuffers::Buffer*>(data)->busy = false;
}

const wl_buffer_listener BUFFER_LISTENER = {on_release};

}  // namespace

std::unique_ptr<WaylandBuffers> WaylandBuffers::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->display = info.info.wl.display;
  connection->surface = info.info.wl.surface;
  connection->queue = wl_display_create_queue(connection->display);
  if (connection->queue == nullptr) {
    return nullptr;
  }
  // SDL's registry lives on SDL's queue and binds no wl_shm: ours, made
  // through a wrapper on our queue, binds it there.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(connection->display));
  if (wrapper == nullptr) {
    return nullptr;
  }
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), connection->queue);
  connection->registry = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  if (connection->registry == nullptr) {
    return nullptr;
  }
  wl_registry_add_listener(connection->registry, &REGISTRY_LISTENER, &connection->shm);
  if (wl_display_roundtrip_queue(connection->display, connection->queue) < 0 ||
      connection->shm == nullptr) {
    return nullptr;
  }
  auto buffers = std::unique_ptr<WaylandBuffers>(new WaylandBuffers(window, std::move(connection)));
  if (buffers->frame() == nullptr) {
    return nullptr;
  }
  return buffers;
}

WaylandBuffers::WaylandBuffers(SDL_Window* window, std::unique_ptr<Connection> connection)
    : window_(window), connection_(std::move(connection)), buffers_(new Buffer[MAX_BUFFERS]) {}

WaylandBuffers::~WaylandBuffers() {
  for (int i = 0; i < count_; ++i) {
    buffers_[i].clear();
  }
}

SDL_Surface* WaylandBuffers::frame() {
  int width = 0;
  int height = 0;
  // The size SDL gives the window's buffers: the configured size, times the
  // buffer scale SDL sets, or the size behind SDL's viewport.
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if ((width != width_ || height != height_) && !resize(width, height)) {
    return nullptr;
  }
  if (current_ == nullptr) {
    // Releases that came since the last frame, without waiting for any.
    if (!connection_->dispatch(0)) {
      return nullptr;
    }
    current_ = free_buffer();
  }
  return current_ != nullptr ? current_->surface : nullptr;
}

WaylandBuffers::Buffer* WaylandBuffers::free_buffer() {
  const auto first_free = [&]() -> Buffer* {
    for (int i = 0; i < count_; ++i) {
      if (!buffers_[i].busy) {
        return &buffers_[i];
      }
    }
    return nullptr;
  };
  Buffer* found = first_free();
  // Only here, with every buffer still on screen, do we wait for a release.
  const Uint64 deadline = SDL_GetTicks64() + HOLD_MS;
  while (found == nullptr) {
    const Uint64 now = SDL_GetTicks64();
    if (now >= deadline && count_ < MAX_BUFFERS) {
      if (!add_buffer()) {
        return nullptr;
      }
      return &buffers_[count_ - 1];
    }
    const int wait = now >= deadline ? HOLD_MS : static_cast<int>(deadline - now);
    if (!connection_->dispatch(wait)) {
      return nullptr;
    }
    found = first_free();
  }
  return found;
}

bool WaylandBuffers::resize(int width, int height) {
  for (int i = 0; i < count_; ++i) {
    buffers_[i].clear();
  }
  count_ = 0;
  current_ = nullptr;
  width_ = width;
  height_ = height;
  for (int i = 0; i < USUAL_BUFFERS; ++i) {
    if (!add_buffer()) {
      return false;
    }
  }
  return true;
}

bool WaylandBuffers::add_buffer() {
  Buffer& buffer = buffers_[count_];
  const int stride = width_ * 4;
  if (width_ <= 0 || height_ <= 0 || height_ > std::numeric_limits<std::int32_t>::max() / stride) {
    return false;
  }
  buffer.size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_);
  const int fd = memfd_create("murkhollow-frame", MFD_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  if (ftruncate(fd, static_cast<off_t>(buffer.size)) != 0) {
    close(fd);
    return false;
  }
  buffer.pixels = mmap(nullptr, buffer.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (buffer.pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool =
      wl_shm_create_pool(connection_->shm, fd, static_cast<std::int32_t>(buffer.size));
  close(fd);  // the compositor has its own copy of it now
  buffer.buffer =
      wl_shm_pool_create_buffer(pool, 0, width_, height_, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);  // the buffer keeps the memory
  // The frame is drawn straight into the shared memory: no copy of it.
  buffer.surface = SDL_CreateRGBSurfaceWithFormatFrom(buffer.pixels, width_, height_, 32, stride,
                                                      SDL_PIXELFORMAT_XRGB8888);
  if (buffer.buffer == nullptr || buffer.surface == nullptr) {
    buffer.clear();
    return false;
  }
  wl_buffer_add_listener(buffer.buffer, &BUFFER_LISTENER, &buffer);
  ++count_;
  return true;
}

void WaylandBuffers::present() {
  if (current_ == nullptr) {
    return;
  }
  wl_surface* surface = connection_->surface;
  // SDL commits this surface itself at times (a switch of mode, a change of
  // size limits), taking whatever is pending: the buffer is never left
  // pending, but attached and committed at once. Showing or hiding the
  // window, and libdecor's switch of mode, detach it: so every frame commits
  // one.
  wl_surface_attach(surface, current_->buffer, 0, 0);
  // damage_buffer needs version 4; SDL may bind wl_compositor lower.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >= 4) {
    wl_surface_damage_buffer(surface, 0, 0, width_, height_);
  } else {
    wl_surface_damage(surface, 0, 0, std::numeric_limits<std::int32_t>::max(),
                      std::numeric_limits<std::int32_t>::max());
  }
  wl_surface_commit(surface);
  wl_display_flush(connection_->display);
  current_->busy = true;
  current_ = nullptr;
}

bool WaylandBuffers::connection_lost() const {
  return wl_display_get_error(connection_->display) != 0;
}

}  // namespace murk
