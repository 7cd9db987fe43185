/* The simplest client of the console's graphics, as a yardstick for the
 * game's frame rate there: two dumb buffers, every pixel of the back one
 * written each frame, a page flip waited for, for a number of seconds, at
 * most 60 frames a second as the game draws them (a virtual card's flips come
 * as fast as they are asked for).
 *
 *   dumb-flip SECONDS [WIDTHxHEIGHT]
 *
 * It takes the first connected connector's preferred mode, or the mode of
 * the given size, on /dev/dri/card0, and prints the frames per second. */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <xf86drm.h>
#include <xf86drmMode.h>

/* One dumb buffer as the kernel and this process see it. The driver chooses pitch and size, in
   bytes; a row may be longer than width * 4. */
struct buffer {
  uint32_t handle, pitch, fb;
  uint64_t size;
  uint32_t* pixels;
};

/* Reads errno, so it must directly follow the call that failed. The 1 it returns is meant as
   main's exit status. */
static int fail(const char* what) {
  fprintf(stderr, "dumb-flip: %s: %s\n", what, strerror(errno));
  return 1;
}

/* The monotonic clock does not jump when the system time is set. */
static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Creates the buffer, registers it as a framebuffer and maps it, in that order, since the later
   steps need its handle. Returns -1 as soon as a step fails. */
static int make_buffer(int fd, const drmModeModeInfo* mode, struct buffer* b) {
  struct drm_mode_create_dumb create = {
      .width = mode->hdisplay, .height = mode->vdisplay, .bpp = 32};
  if (drmIoctl(fd, DRM_IOCTL_MODE_CREATE_DUMB, &create) < 0)
    return -1;
  b->handle = create.handle;
  b->pitch = create.pitch;
  b->size = create.size;
  /* Depth 24 in 32 bits: the top byte of a pixel is unused, so the colours carry no alpha. */
  if (drmModeAddFB(fd, mode->hdisplay, mode->vdisplay, 24, 32, b->pitch, b->handle, &b->fb) < 0)
    return -1;
  struct drm_mode_map_dumb map = {.handle = b->handle};
  /* Maps nothing yet; it only gives the offset that mmap needs on the same descriptor. */
  if (drmIoctl(fd, DRM_IOCTL_MODE_MAP_DUMB, &map) < 0)
    return -1;
  b->pixels = mmap(NULL, b->size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, (off_t)map.offset);
  return b->pixels == MAP_FAILED ? -1 : 0;
}

/* Called from drmHandleEvent once a flip is done. The data pointer is the one given to
   drmModePageFlip, so this clears main's pending flag. */
static void flipped(int fd, unsigned frame, unsigned sec, unsigned usec, void* data) {
  (void)fd, (void)frame, (void)sec, (void)usec;
  *(int*)data = 0;
}

int main(int argc, char** argv) {
  unsigned width = 0, height = 0;
  double seconds = argc > 1 ? atof(argv[1]) : 0;
  /* atof gives 0 for text that is no number, which ends here as well. */
  if (seconds <= 0 || (argc > 2 && sscanf(argv[2], "%ux%u", &width, &height) != 2) || argc > 3) {
    fprintf(stderr, "usage: dumb-flip SECONDS [WIDTHxHEIGHT]\n");
    return 2;
  }
  int fd = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
  if (fd < 0)
    return fail("/dev/dri/card0");
  drmModeRes* resources = drmModeGetResources(fd);
  if (!resources)
    return fail("no mode setting on /dev/dri/card0");
  drmModeConnector* connector = NULL;
  for (int i = 0; i < resources->count_connectors && !connector; i++) {
    connector = drmModeGetConnector(fd, resources->connectors[i]);
    /* A connector is kept only if a screen is attached and it lists modes; a rejected one is freed
       before the next is tried. */
    if (connector && (connector->connection != DRM_MODE_CONNECTED || !connector->count_modes)) {
      drmModeFreeConnector(connector);
      connector = NULL;
    }
  }
  if (!connector)
    return fail("no connected screen");
  const drmModeModeInfo* mode = NULL;
  for (int i = 0; i < connector->count_modes; i++) {
    const drmModeModeInfo* m = &connector->modes[i];
    int wanted = width ? m->hdisplay == width && m->vdisplay == height
                       : (m->type & DRM_MODE_TYPE_PREFERRED) != 0;
    /* The first match wins, also when several refresh rates share a size. */
    if (wanted && !mode)
      mode = m;
  }
  if (!mode && width) {
    fprintf(stderr, "dumb-flip: the screen has no mode %ux%u\n", width, height);
    return 1;
  }
  /* A size that was asked for but not found has returned by now, so this falls back only when no
     mode is marked preferred. */
  mode = mode ? mode : &connector->modes[0];
  /* The CRTC that drives the connector now, as the console left it. */
  drmModeEncoder* encoder = drmModeGetEncoder(fd, connector->encoder_id);
  if (!encoder || !encoder->crtc_id)
    return fail("no CRTC drives the screen");
  uint32_t crtc = encoder->crtc_id;
  /* Must be read before the mode is set below, which replaces the console's picture. */
  drmModeCrtc* saved = drmModeGetCrtc(fd, crtc);

  struct buffer buffers[2];
  for (int i = 0; i < 2; i++)
    if (make_buffer(fd, mode, &buffers[i]) < 0)
      return fail("dumb buffer");
  /* Buffer 0 goes on the screen, so the first frame is drawn into buffer 1. */
  if (drmModeSetCrtc(fd, crtc, buffers[0].fb, 0, 0, &connector->connector_id, 1,
                     (drmModeModeInfo*)mode) < 0)
    return fail("setting the mode");

  drmEventContext events = {.version = 2, .page_flip_handler = flipped};
  unsigned frames = 0;
  struct timespec due;
  clock_gettime(CLOCK_MONOTONIC, &due);
  double start = now(), elapsed = 0;
  while (elapsed < seconds) {
    /* Steps on from the last due time, not from the present, so small delays do not add up. A step
       is 16666666 ns. */
    due.tv_nsec += 1000000000L / 60;
    /* clock_nanosleep refuses nanoseconds of a full second or more; one carry is enough for so
       short a step. */
    if (due.tv_nsec >= 1000000000L) {
      due.tv_sec++;
      due.tv_nsec -= 1000000000L;
    }
    /* A signal may cut the sleep short. As the time is absolute, the same call simply goes on
       waiting. */
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, NULL) == EINTR) {
    }
    struct buffer* back = &buffers[(frames + 1) % 2];
    /* Each channel moves at its own pace and wraps at 256: frame 100 has red 300 & 255 = 44, green
       244 and blue 188. */
    uint32_t colour = (frames * 3u & 255) << 16 | (frames * 5u & 255) << 8 | (frames * 7u & 255);
    for (unsigned y = 0; y < mode->vdisplay; y++) {
      /* The pitch is in bytes, hence the division by 4 for a pointer to 32-bit pixels. */
      uint32_t* row = back->pixels + (size_t)y * back->pitch / 4;
      for (unsigned x = 0; x < mode->hdisplay; x++)
        row[x] = colour;
    }
    int pending = 1;
    if (drmModePageFlip(fd, crtc, back->fb, DRM_MODE_PAGE_FLIP_EVENT, &pending) < 0)
      return fail("page flip");
    /* Until the flip is done the other buffer is still being shown, and the next frame would draw
       into it. */
    while (pending) {
      struct pollfd p = {.fd = fd, .events = POLLIN};
      if (poll(&p, 1, 1000) <= 0)
        return fail("no page flip event within a second");
      drmHandleEvent(fd, &events);
    }
    frames++;
    /* Taken after the flip, so the last frame may run slightly past the time asked for; the rate
       divides by the real time. */
    elapsed = now() - start;
  }
  printf("Mode: %ux%u\nFrames: %u in %.2f s, %.1f per second\n", mode->hdisplay, mode->vdisplay,
         frames, elapsed, frames / elapsed);

  /* Comes before the buffers are removed: taking away a framebuffer that is on the screen switches
     the CRTC off. */
  if (saved)
    drmModeSetCrtc(fd, saved->crtc_id, saved->buffer_id, saved->x, saved->y,
                   &connector->connector_id, 1, &saved->mode);
  for (int i = 0; i < 2; i++) {
    munmap(buffers[i].pixels, buffers[i].size);
    drmModeRmFB(fd, buffers[i].fb);
    struct drm_mode_destroy_dumb destroy = {.handle = buffers[i].handle};
    drmIoctl(fd, DRM_IOCTL_MODE_DESTROY_DUMB, &destroy);
  }
  return 0;
}
