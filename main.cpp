#include "ui/qt/Start.h"

int main(int argc, char** argv) { return RunKolvi(argc, argv); }
