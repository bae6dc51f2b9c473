// The benchmark: the installer's work against floors measured in the same run, as tables on stdout.
#include <windows.h>
// After windows.h, whose types they use.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "base/owners.h"
#include "bench/file_cases.h"
#include "bench/harness.h"
#include "bench/memory_case.h"
#include "bench/paint_case.h"
#include "bench/scratch.h"
#include "bench/start_up_case.h"

using namespace velmora::bench;

int wmain(int argc, wchar_t** argv) {
    // The tables are UTF-8 and end their lines with "\n" alone, whatever the C runtime would do.
    _setmode(_fileno(stdout), _O_BINARY);
    // The memory case starts this same program again with the switch and a run folder. That child
    // must leave here, before the usage check, which would refuse its three arguments; its exit
    // code tells the parent whether the install succeeded.
    if (argc == 3 && std::wstring_view(argv[1]) == kInstallChildSwitch) return RunInstallChild(argv[2]);
    // --files: only the file work, for a quick look at a change there.
    const bool filesOnly = argc == 5 && std::wstring_view(argv[4]) == L"--files";
    // A fifth argument other than --files leaves filesOnly false and so ends here too. With
    // --files the two program paths must still be given, though only the archive is used.
    if (argc != 4 && !filesOnly) {
        std::fprintf(stderr,
                     "usage: velmora_bench VelmoraPatch.exe minimal_box.exe large-g00.zip [--files]\n");
        return 2;
    }
    const std::wstring installer = argv[1], minimalBox = argv[2], largeArchive = argv[3];
    // The install saves its shortcut through COM, as the program does after OleInitialize.
    const velmora::ComInitialization com;

    ScratchRoot scratch;
    if (!scratch.Ready()) {
        std::fprintf(stderr, "cannot make a scratch folder in the temporary folder\n");
        return 1;
    }
    // Cells are matched to headings by position alone, so a changed column needs the same change
    // in the function that adds the rows.
    Table main({"case", "median", "baseline median", "ratio", "note"});
    // Each "vs floor" divides by the first row of its own target, so the two ratio columns have
    // different bases.
    Table ladder(
        {"unpack of the 1× archive", "into an empty g00", "vs floor", "over its 21 pictures", "vs floor"});
    Table installSteps({"install step", "median", "share"});
    Table uninstallSteps({"uninstall step", "median", "share"});
    Table readBack({"read back (size and CRC-32)", "median", "vs one reader"});
    // The first "procedure" is the name, the second its time. With a floor of 100 ms, a durable
    // floor of 150 ms and a procedure of 300 ms, the ratios are 1.50× and 2.00×.
    Table durability({"procedure", "floor", "durable floor", "vs floor", "procedure", "vs durable floor"});
    Table startUpParts({"start-up to the first box", "median", "vs minimal box"});
    Table startUpSteps({"start-up, part by part", "the installer's (copy)", "minimal box", "difference"});
    Table paintWays({"scaling the picture, 1280×720 → 788×443", "median", "vs ScalePicture"});

    // Rows of the main table appear in the order of these calls.
    AddUnpackRows(scratch, largeArchive, main, ladder);
    AddInstallRows(scratch, main, installSteps, durability);
    // Does not build on the install rows above: each uninstall run makes its own game folder and
    // installs there untimed first.
    AddUninstallRows(scratch, main, uninstallSteps, durability);
    AddReadBackRows(scratch, readBack);
    if (!filesOnly) {
        AddStartUpRow(scratch, installer, minimalBox, main, startUpParts, startUpSteps);
        AddPaintRows(main, paintWays);
        AddSizeAndMemoryRows(scratch, installer, main);
    }

    // The counts are the defaults of MeasureInTurn, so this sentence holds for cases that leave
    // them alone; the memory row is instead a median of 3 child installs, as its note says.
    std::printf(
        "Median of %d runs after %d warm-up; each baseline is measured in the same run, alternating with "
        "its case.\n\n",
        kRuns, kWarmUps);
    // Printed only now because the size and memory rows join this table last.
    main.Print();
    std::printf(
        "\nWhere the time goes: the unpack floor with the real unpacker's costs added one at a time, into "
        "an empty folder (as the install) and over the same pictures (as the uninstall)\n\n");
    ladder.Print();
    std::printf(
        "\nWhat flushing every file costs: each floor against the same floor with FlushFileBuffers on "
        "each file before its close (the durable floor)\n\n");
    durability.Print();
    std::printf("\nThe check after writing, with files read side by side\n\n");
    readBack.Print();
    std::printf("\nInstall, step by step (status lines of the procedure)\n\n");
    // A share is the step's median over the median total, 30 ms of 120 ms being 25 %, so the
    // shares need not add up to 100.
    installSteps.Print();
    std::printf("\nUninstall, step by step\n\n");
    uninstallSteps.Print();
    // The same condition as for the measuring above; otherwise these tables would print without
    // rows.
    if (!filesOnly) {
        std::printf("\nStart-up, what each part of the program file adds to a message box\n\n");
        startUpParts.Print();
        std::printf(
            "\nStart-up, part by part: the stamps of the installer's start-up copied and of the minimal "
            "box, from CreateProcessW (medians of each part, so their sums differ a little from the "
            "programs' own medians above; a part the box has not is counted in the box's next part)\n\n");
        startUpSteps.Print();
        std::printf("\nThe picture scaled other ways, and the later paint\n\n");
        paintWays.Print();
    }
    // Also reached when a case failed: its cells then say "failed" or "missing".
    return 0;
}
