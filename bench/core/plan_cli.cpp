// Whole-process driver for timing the planning of one rule action beside find:
//   quorvane_plan_cli [--list] ACTION FOLDER
// lists the folder as the coordinator does when nothing is selected, then plans the action over its
// entries (see README.md for the action names); --list prints every operation and skipped file.

#include "RuleActionCases.h"

#include <QFile>
#include <cstdio>
#include <cstring>

using namespace quorvane;

int main(int argc, char** argv)
{
    const bool list = argc == 4 && std::strcmp(argv[1], "--list") == 0;
    if (argc != 3 && !list) {
        std::fprintf(stderr, "usage: %s [--list] ACTION FOLDER\n", argv[0]);
        return 2;
    }
    return bench::proposeInFolder(argv[argc - 2], QFile::decodeName(argv[argc - 1]), list);
}
