// Linux entry: hands the argument vector to the portable program entry.
#include "frontend/entry.h"

int main(int argc, char** argv) { return QuillarcMain(static_cast<uint32_t>(argc), argv); }
