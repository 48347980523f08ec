// Whole-process driver for timing the planning of one rule action beside find:
//   quorvane_plan_cli ACTION FOLDER
// lists the folder as the coordinator does when nothing is selected, then plans the action over its
// entries (see README.md for the action names).

#include "RuleActionCases.h"

#include <QFile>
#include <cstdio>

using namespace quorvane;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ACTION FOLDER\n", argv[0]);
        return 2;
    }
    return bench::proposeInFolder(argv[1], QFile::decodeName(argv[2]));
}
