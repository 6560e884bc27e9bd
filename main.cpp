#include "cutter/Start.h"

int main(int argc, char** argv) { return RunKolvi(argc, argv); }
