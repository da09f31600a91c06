/* Preloaded into the editor: writes the wall-clock time of the first frame SDL shows. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int SDL_UpdateWindowSurface(void* window) {
    static int (*real)(void*);
    static int done;
    if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int result = real(window);
    if (!done) {
        done = 1;
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        const char* path = getenv("FIRST_FRAME_FILE");
        FILE* f = path ? fopen(path, "w") : NULL;
        if (f) {
            fprintf(f, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
            fclose(f);
        }
    }
    return result;
}
