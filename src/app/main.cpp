#include "app/app.h"

int main(int argc, char** argv) { return vorlaMain(argc, argv); }
