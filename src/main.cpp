#include "app/app.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Decoded pictures (a flag is 3.4 MB) come and go with every scene. glibc would move its mmap threshold up after
    // the first one is freed and then carve them from the heap, which fragments and grows the process battle after
    // battle; a fixed threshold sends every large buffer back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    return app::run(argc, argv);
}
