#include "platform/linux/drm_buffers.hpp"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/mman.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace murk {

namespace {

// One on screen, one flipping to, one drawn in: a frame never waits for
// the last one's flip before it is drawn.
constexpr int BUFFERS = 3;
// A flip that has not come after this long will not come: the card was taken
// from us (another virtual terminal), and the next frame sets the mode anew.
constexpr int FLIP_TIMEOUT_MS = 100;

}  // namespace

struct DrmBuffers::Card {
  SDL_Window* window = nullptr;
  int fd = -1;  // SDL's, and closed by SDL
  std::uint32_t connector = 0;
  std::uint32_t crtc = 0;
  std::vector<drmModeModeInfo> modes;
  // What the screen showed before us (the text console), given back at the end.
  drmModeCrtc* before = nullptr;

  ~Card() {
    if (before != nullptr) {
      drmModeFreeCrtc(before);
    }
  }
};

struct DrmBuffers::Buffer {
  std::uint32_t handle = 0;
  std::uint32_t pitch = 0;
  std::uint64_t size = 0;
  std::uint32_t framebuffer = 0;
  unsigned char* pixels = nullptr;
  SDL_Surface* surface = nullptr;  // over `pixels`
};

namespace {

// The screen SDL's KMSDRM driver shows its window on: the first connected
// connector that has modes, and the CRTC driving it, or one it can be driven by.
bool find_screen(DrmBuffers::Card& card) {
  drmModeRes* resources = drmModeGetResources(card.fd);
  if (resources == nullptr) {
    return false;
  }
  for (int i = 0; i < resources->count_connectors && card.crtc == 0; ++i) {
    drmModeConnector* connector = drmModeGetConnector(card.fd, resources->connectors[i]);
    if (connector == nullptr) {
      continue;
    }
    if (connector->connection == DRM_MODE_CONNECTED && connector->count_modes > 0) {
      card.connector = connector->connector_id;
      card.modes.assign(connector->modes, connector->modes + connector->count_modes);
      if (drmModeEncoder* encoder = drmModeGetEncoder(card.fd, connector->encoder_id)) {
        card.crtc = encoder->crtc_id;
        drmModeFreeEncoder(encoder);
      }
      for (int e = 0; e < connector->count_encoders && card.crtc == 0; ++e) {
        drmModeEncoder* encoder = drmModeGetEncoder(card.fd, connector->encoders[e]);
        if (encoder == nullptr) {
          continue;
        }
        for (int c = 0; c < resources->count_crtcs; ++c) {
          if ((encoder->possible_crtcs & (1u << c)) != 0) {
            card.crtc = resources->crtcs[c];
            break;
          }
        }
        drmModeFreeEncoder(encoder);
      }
    }
    drmModeFreeConnector(connector);
  }
  drmModeFreeResources(resources);
  return card.crtc != 0;
}

// The card's mode of this size, as SDL picks it for a window of that size:
// the preferred one where two share the size, else the first listed.
const drmModeModeInfo* mode_of_size(const std::vector<drmModeModeInfo>& modes, int width,
                                    int height) {
  const drmModeModeInfo* found = nullptr;
  for (const drmModeModeInfo& mode : modes) {
    if (mode.hdisplay == width && mode.vdisplay == height) {
      if ((mode.type & DRM_MODE_TYPE_PREFERRED) != 0) {
        return &mode;
      }
      if (found == nullptr) {
        found = &mode;
      }
    }
  }
  return found;
}

bool make_buffer(int fd, int width, int height, DrmBuffers::Buffer& buffer) {
  drm_mode_create_dumb create{};
  create.width = static_cast<std::uint32_t>(width);
  create.height = static_cast<std::uint32_t>(height);
  create.bpp = 32;
  if (drmIoctl(fd, DRM_IOCTL_MODE_CREATE_DUMB, &create) != 0) {
    return false;
  }
  buffer.handle = create.handle;
  buffer.pitch = create.pitch;
  buffer.size = create.size;
  // XRGB8888, SDL's SDL_PIXELFORMAT_RGB888.
  if (drmModeAddFB(fd, create.width, create.height, 24, 32, buffer.pitch, buffer.handle,
                   &buffer.framebuffer) != 0) {
    return false;
  }
  drm_mode_map_dumb map{};
  map.handle = buffer.handle;
  if (drmIoctl(fd, DRM_IOCTL_MODE_MAP_DUMB, &map) != 0) {
    return false;
  }
  void* pixels = mmap(nullptr, buffer.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd,
                      static_cast<off_t>(map.offset));
  if (pixels == MAP_FAILED) {
    return false;
  }
  buffer.pixels = static_cast<unsigned char*>(pixels);
  buffer.surface = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels, width, height, 32, static_cast<int>(buffer.pitch), SDL_PIXELFORMAT_RGB888);
  return buffer.surface != nullptr;
}

void free_buffer(int fd, DrmBuffers::Buffer& buffer) {
  SDL_FreeSurface(buffer.surface);
  if (buffer.pixels != nullptr) {
    munmap(buffer.pixels, buffer.size);
  }
  if (buffer.framebuffer != 0) {
    drmModeRmFB(fd, buffer.framebuffer);
  }
  if (buffer.handle != 0) {
    drm_mode_destroy_dumb destroy{};
    destroy.handle = buffer.handle;
    drmIoctl(fd, DRM_IOCTL_MODE_DESTROY_DUMB, &destroy);
  }
  buffer = DrmBuffers::Buffer{};
}

// The flip's buffer is on screen now.
void flip_done(int, unsigned, unsigned, unsigned, void* data) {
  auto* screen = static_cast<int*>(data);
  screen[0] = screen[1];
  screen[1] = -1;
}

}  // namespace

std::unique_ptr<DrmBuffers> DrmBuffers::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_KMSDRM ||
      info.info.kmsdrm.drm_fd < 0) {
    return nullptr;
  }
  auto card = std::make_unique<Card>();
  card->window = window;
  card->fd = info.info.kmsdrm.drm_fd;
  std::uint64_t dumb = 0;
  if (drmGetCap(card->fd, DRM_CAP_DUMB_BUFFER, &dumb) != 0 || dumb == 0 || !find_screen(*card)) {
    return nullptr;
  }
  card->before = drmModeGetCrtc(card->fd, card->crtc);
  // Where the card's memory is slow to read (mapped write-combined, or
  // across a bus), its driver asks for a copy in ordinary memory to draw in:
  // drawing reads too, where it blends the wash over the view.
  std::uint64_t shadow = 0;
  drmGetCap(card->fd, DRM_CAP_DUMB_PREFER_SHADOW, &shadow);
  return std::unique_ptr<DrmBuffers>(new DrmBuffers(std::move(card), shadow != 0));
}

DrmBuffers::DrmBuffers(std::unique_ptr<Card> card, bool shadow)
    : card_(std::move(card)), buffers_(new Buffer[BUFFERS]), shadow_(shadow) {}

DrmBuffers::~DrmBuffers() {
  wait_for_flip();
  // SDL gives the console back too when the window goes, but only where it
  // set a mode itself.
  drmModeCrtc* before = card_->before;
  if (mode_set_ && before != nullptr && before->mode_valid != 0) {
    drmModeSetCrtc(card_->fd, before->crtc_id, before->buffer_id, before->x, before->y,
                   &card_->connector, 1, &before->mode);
  }
  release_buffers();
}

SDL_Surface* DrmBuffers::frame() {
  if (refused_) {
    return nullptr;
  }
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(card_->window, &width, &height);
  if ((width != width_ || height != height_) && !resize(width, height)) {
    return nullptr;
  }
  if (shadow_) {
    return canvas_;
  }
  drawn_ = free_buffer_index();
  return buffers_[drawn_].surface;
}

int DrmBuffers::free_buffer_index() const {
  int free = 0;
  while (free == screen_[SHOWN] || free == screen_[FLIPPING]) {
    ++free;
  }
  return free;
}

bool DrmBuffers::resize(int width, int height) {
  wait_for_flip();
  release_buffers();
  if (mode_of_size(card_->modes, width, height) == nullptr) {
    return false;
  }
  for (int i = 0; i < BUFFERS; ++i) {
    if (!make_buffer(card_->fd, width, height, buffers_[i])) {
      release_buffers();
      return false;
    }
  }
  if (shadow_) {
    canvas_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (canvas_ == nullptr) {
      release_buffers();
      return false;
    }
  }
  width_ = width;
  height_ = height;
  return true;
}

void DrmBuffers::release_buffers() {
  for (int i = 0; i < BUFFERS; ++i) {
    free_buffer(card_->fd, buffers_[i]);
  }
  SDL_FreeSurface(canvas_);
  canvas_ = nullptr;
  width_ = height_ = 0;
  mode_set_ = false;
  screen_[SHOWN] = screen_[FLIPPING] = -1;
}

void DrmBuffers::wait_for_flip() {
  drmEventContext events{};
  events.version = 2;
  events.page_flip_handler = flip_done;
  while (screen_[FLIPPING] >= 0) {
    pollfd card{card_->fd, POLLIN, 0};
    const int ready = poll(&card, 1, FLIP_TIMEOUT_MS);
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0 || drmHandleEvent(card_->fd, &events) != 0) {
      screen_[FLIPPING] = -1;
      mode_set_ = false;
    }
  }
}

void DrmBuffers::present() {
  if (width_ == 0) {
    return;
  }
  if (shadow_) {
    drawn_ = free_buffer_index();
    const Buffer& buffer = buffers_[drawn_];
    const auto* from = static_cast<const unsigned char*>(canvas_->pixels);
    const auto row = static_cast<std::size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
      std::memcpy(buffer.pixels + static_cast<std::size_t>(y) * buffer.pitch,
                  from + static_cast<std::size_t>(y) * canvas_->pitch, row);
    }
  }
  // A card takes one flip at a time; the last one is all but always done.
  wait_for_flip();
  const Buffer& buffer = buffers_[drawn_];
  if (mode_set_ && drmModePageFlip(card_->fd, card_->crtc, buffer.framebuffer,
                                   DRM_MODE_PAGE_FLIP_EVENT, screen_) == 0) {
    screen_[FLIPPING] = drawn_;
    return;
  }
  // The first frame at this size, or a flip refused: the mode is set with it.
  drmModeModeInfo mode = *mode_of_size(card_->modes, width_, height_);
  mode_set_ = drmModeSetCrtc(card_->fd, card_->crtc, buffer.framebuffer, 0, 0, &card_->connector, 1,
                             &mode) == 0;
  screen_[SHOWN] = mode_set_ ? drawn_ : -1;
  // Refused from the start, not master of the card, say: SDL's own surface
  // from the next frame on. Refused later, the card was taken from us for a
  // while, and each frame tries again.
  refused_ = !mode_set_ && !ever_shown_;
  ever_shown_ = ever_shown_ || mode_set_;
}

}  // namespace murk
