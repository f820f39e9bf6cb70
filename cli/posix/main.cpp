#include "cli/run.h"

// Arguments and standard streams are bytes already, as the rest takes them.
int main(int argc, char** argv) { return homofon::cli::Run(argc, argv); }
