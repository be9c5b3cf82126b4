// tidl: the interface compiler.
#include "driver/driver.h"

int main(int argc, char** argv) { return tidl::tidlMain(argc, argv, true); }
