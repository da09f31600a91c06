#include "app/app.h"

#include <cstdio>
#include <new>

// A start-up that finds no memory ends as the editor does when a key's work finds none.
int main(int argc, char** argv) {
    try {
        return vorlaMain(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("116:Not enough memory\n", stdout);
        return 116;
    }
}
