// DOS entry: the exit status main returns is the process's return code.
#include "frontend/entry.h"

int main(int argc, char** argv) { return QuillarcMain(static_cast<uint32_t>(argc), argv); }
