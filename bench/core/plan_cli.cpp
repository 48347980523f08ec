// Whole-process driver for timing the planning of one rule action beside find:
//   quorvane_plan_cli ACTION FOLDER
// lists the folder as the coordinator does when nothing is selected, then plans the action over its
// entries (see README.md for the action names).

#include "RuleActionCases.h"
#include "core/FolderContents.h"
#include "execution/XLSXReader.h"

#include <QFile>
#include <cstdio>
#include <cstring>

using namespace quorvane;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ACTION FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[2]);
    for (const bench::NamedAction& named : bench::benchmarkedActions(folder)) {
        if (std::strcmp(named.name, argv[1]) != 0)
            continue;
        const Proposal proposal = named.action.propose(
            folderContents(folder), [] { return false; }, &XLSXReader::sheetNames);
        std::printf("%lld operations, %lld skipped\n",
                    static_cast<long long>(proposal.plan.operations.size()),
                    static_cast<long long>(proposal.skipped.size()));
        return 0;
    }
    std::fprintf(stderr, "unknown action %s\n", argv[1]);
    return 2;
}
