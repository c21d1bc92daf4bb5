/* Counts the frames a program shows through SDL, for scripts/cpu_probe: loaded with LD_PRELOAD, it
 * passes every SDL_UpdateWindowSurface and SDL_RenderPresent on to SDL and adds one to a 64-bit
 * counter in the file PRESENT_COUNT_FILE names (eight bytes, mapped shared, read from outside while
 * the program runs). Without that file it only passes the calls on. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

static uint64_t* counter(void) {
    static uint64_t* mapped;
    static int tried;
    if (!tried) {
        tried = 1;
        const char* path = getenv("PRESENT_COUNT_FILE");
        int fd = path ? open(path, O_RDWR) : -1;
        if (fd >= 0) {
            void* at = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            close(fd);
            if (at != MAP_FAILED) mapped = at;
        }
    }
    return mapped;
}

static void count(void) {
    uint64_t* c = counter();
    if (c) __atomic_fetch_add(c, 1, __ATOMIC_RELAXED);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static int (*real)(SDL_Window*);
    if (!real) real = (int (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    count();
    return real ? real(window) : -1;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    count();
    if (real) real(renderer);
}
