// qiv: a real-time audiovisual show.
#include "app/app.h"

int main(int argc, char** argv) { return runQiv(argc, argv); }
