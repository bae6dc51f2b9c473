// UnpackArchive, InstallTranslation and UninstallTranslation timed against their floors.
#include "bench/file_cases.h"

#include <shobjidl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "base/owners.h"
#include "bench/quiet_ui.h"
#include "bench/zip_floor.h"
#include "installer/install.h"
#include "installer/procedure_description.h"
#include "installer/procedure_texts.h"
#include "installer/read_back.h"
#include "installer/run_procedure.h"
#include "installer/texts.h"
#include "installer/unpack.h"
#include "payload/catalogue.h"
#include "tests/support/files.h"

namespace velmora::bench {

namespace {

std::span<const std::byte> Entry(PayloadId id) { return PayloadCatalogue::Get(id).bytes; }

struct FoundFile {
    std::wstring path;
    long long size;
};

// The files directly in a folder, not its folders.
std::vector<FoundFile> FilesIn(const std::wstring& folder) {
    std::vector<FoundFile> files;
    for (const WIN32_FIND_DATAW& found : support::FolderEntries(folder))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back({folder + L"\\" + found.cFileName,
                             static_cast<long long>(found.nFileSizeHigh) << 32 | found.nFileSizeLow});
    return files;
}

// Only for the note: the bytes in the files of a folder the floor wrote.
long long BytesInFolder(const std::wstring& folder) {
    long long total = 0;
    for (const FoundFile& f : FilesIn(folder)) total += f.size;
    return total;
}

// Where an unpack writes: a folder of its own, empty, or holding the archive's pictures already
// (written and flushed untimed), as the uninstall finds g00 after an install.
enum class Target { Empty, OverPictures };

// The real unpacker on an archive file, read into memory as the floor reads it; the folder is
// made and held as a procedure holds g00.
bool UnpackFromFile(const std::wstring& archive, const std::wstring& target) {
    const std::vector<std::byte> bytes = support::ReadWholeFile(archive);
    if (!::CreateDirectoryW(target.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    const Result<OpenFolder> folder = OpenFolder::Open(target);
    if (!folder) return false;
    return UnpackArchive(bytes, archive, *folder).ok();
}

// An unpack of `archive` by the real unpacker or by the floor.
TimedRun UnpackRun(ScratchRoot& scratch, std::wstring archive, bool real, WriteStyle style = {},
                   bool checkCrc = false, long long* writtenBytes = nullptr, Target into = Target::Empty) {
    return [&scratch, archive = std::move(archive), real, style, checkCrc, writtenBytes, into] {
        const std::wstring root = scratch.NewFolder(real ? L"unpack" : L"floor");
        const std::wstring target = root + L"\\g00";
        if (into == Target::OverPictures && !UnpackFloor(archive, target, {.flush = true})) return -1.0;
        const double start = NowMs();
        const bool done =
            real ? UnpackFromFile(archive, target) : UnpackFloor(archive, target, style, checkCrc);
        const double ms = NowMs() - start;
        if (writtenBytes) *writtenBytes = BytesInFolder(target);
        RemoveTree(root);
        return done && !root.empty() ? ms : -1.0;
    };
}

// The procedure's status lines in the bench's words; a line it does not know is shown as it is.
std::string StepLabel(const std::wstring& status) {
    static const std::pair<const wchar_t*, const char*> kKnown[] = {
        {L"(start)", "before the first step: list the archive, plan"},
        {L"正在检查游戏目录", "check before changing"},
        {L"正在删除 ", "delete "},
        {L"正在写入 ", "write "},
        {L"正在解压图片", "unpack into g00"},
        {L"正在检查写入的文件", "read back every written file (size, CRC)"},
        {L"(message)", "success message; install: delete data.bin, save the desktop shortcut"},
    };
    for (const auto& [prefix, label] : kKnown) {
        const std::wstring_view p(prefix);
        if (status.compare(0, p.size(), p) != 0) continue;
        std::wstring rest = status.substr(p.size());
        if (!rest.empty() && rest.back() == L'…') rest.pop_back();
        // The unpack's lines count pictures (" 3/21"): they all belong to one step.
        if (p == L"正在解压图片") rest.clear();
        return label + Utf8(rest);
    }
    return Utf8(status);
}

// Per-step times of the measured runs, in the order the steps come.
class StepTimes {
   public:
    void Add(const std::vector<Stamp>& stamps, double end) {
        std::vector<std::pair<std::string, double>> steps;
        for (const Stamp& s : stamps) {
            std::string label = StepLabel(s.what);
            if (!steps.empty() && steps.back().first == label) continue;
            steps.emplace_back(std::move(label), s.ms);
        }
        for (size_t i = 0; i < steps.size(); ++i) {
            const double next = i + 1 < steps.size() ? steps[i + 1].second : end;
            if (!times_.contains(steps[i].first)) order_.push_back(steps[i].first);
            times_[steps[i].first].push_back(next - steps[i].second);
        }
        totals_.push_back(end - (stamps.empty() ? end : stamps.front().ms));
    }
    void Print(Table& table) const {
        const double total = Median(totals_);
        for (const std::string& label : order_) {
            const double ms = Median(times_.at(label));
            table.Add({label, Milliseconds(ms), Format("%.0f %%", total > 0 ? 100 * ms / total : 0)});
        }
    }

   private:
    std::vector<std::string> order_;
    std::map<std::string, std::vector<double>> times_;
    std::vector<double> totals_;
};

// Runs a procedure with the quiet UI and keeps its stamps when `steps` is given.
template <typename Body>
double TimeProcedure(Body procedure, const wchar_t* doneCaption, StepTimes* steps) {
    QuietUi ui;
    ui.Mark(L"(start)");
    const double start = ui.stamps.back().ms;
    procedure(ui);
    const double end = NowMs();
    if (!ui.EndedWith(doneCaption)) {
        Say("the procedure did not end with its success message (%zu messages, first: %s)",
            ui.captions.size(), ui.captions.empty() ? "none" : Utf8(ui.captions[0]).c_str());
        return -1;
    }
    if (steps) steps->Add(ui.stamps, end);
    return end - start;
}

bool InstallUntimed(const GameFolder& folder) {
    QuietUi ui;
    InstallTranslation(folder.game, folder.desktop, ui);
    return ui.EndedWith(text::kInstallDone.caption);
}

// The least a desktop shortcut costs: a shell link to the launcher, saved. Under Wine the save
// waits for winemenubuilder, as it does for every program that saves a link.
bool SaveShortcutFloor(const GameFolder& folder) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    const std::wstring target = folder.game + relative_name::kLauncher;
    const std::wstring name = folder.desktop + text::kShortcutName + L".lnk";
    return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                        link.PutVoid())) &&
           SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.PutVoid())) &&
           SUCCEEDED(link->SetPath(target.c_str())) && SUCCEEDED(file->Save(name.c_str(), TRUE));
}

// A procedure and the floor of its file work: the entries its steps write (one WriteFile each),
// its archive copy unpacked, and the shortcut.
struct ProcedureCase {
    const char* name;
    const char* label;  // for the progress lines on stderr
    Procedure procedure;
    bool shortcut;      // the procedure saves the desktop shortcut, so the floor does too
    bool afterInstall;  // the procedure runs on an installed game
    const char* note;
};

// The floor's writes, the unpack floor and the shortcut; `durable`: each file flushed before
// its close, the least that a power cut leaves whole. `shortcutMs` collects the time of the
// shortcut's save alone, when there is one.
double TimeFloor(const GameFolder& folder, const ProcedureCase& c, bool durable,
                 std::vector<double>* shortcutMs = nullptr) {
    const WriteStyle style{.flush = durable};
    const ProcedureDescription& procedure = Describe(c.procedure);
    const ProcedureTable table = procedure.table(FindInstalledNames(folder.game));
    const double start = NowMs();
    bool done = true;
    for (const ProcedureStep& step : table)
        if (step.kind == ProcedureStep::Kind::Write)
            done &= WriteWholeFile(folder.game + step.file, Entry(step.payload), style);
    done &= UnpackFloor(folder.game + procedure.archiveCopy, folder.game + relative_name::kPictures, style);
    if (c.shortcut) {
        const double shortcutStart = NowMs();
        done &= SaveShortcutFloor(folder);
        if (shortcutMs) shortcutMs->push_back(NowMs() - shortcutStart);
    }
    const double ms = NowMs() - start;
    return done ? ms : -1;
}

void AddProcedureRows(ScratchRoot& scratch, const ProcedureCase& c, Table& main, Table& stepTable,
                      Table& durability) {
    Say("%s", c.label);
    StepTimes steps;
    int run = 0;
    // Each run in a fresh game folder, installed first (untimed) when the procedure needs it.
    const auto inFreshFolder = [&](const std::function<double(const GameFolder&)>& timed) {
        return [&scratch, &c, timed] {
            const GameFolder folder = PrepareGameFolder(scratch);
            double ms = -1;
            if (!c.afterInstall || InstallUntimed(folder)) ms = timed(folder);
            RemoveTree(folder.root);
            return ms;
        };
    };
    const TimedRun procedure = inFreshFolder([&](const GameFolder& folder) {
        const bool measured = ++run > kWarmUps;
        return TimeProcedure([&](QuietUi& ui) { RunProcedure(c.procedure, folder.game, folder.desktop, ui); },
                             Describe(c.procedure).done.caption, measured ? &steps : nullptr);
    });
    std::vector<double> shortcutMs;
    const TimedRun floor =
        inFreshFolder([&](const GameFolder& folder) { return TimeFloor(folder, c, false, &shortcutMs); });
    const TimedRun durable =
        inFreshFolder([&](const GameFolder& folder) { return TimeFloor(folder, c, true); });
    const std::vector<double> ms = MeasureInTurn({procedure, floor, durable});
    std::string note = c.note;
    // The shortcut's save, and the ratio to the floor without it, for comparison with earlier runs.
    if (!shortcutMs.empty()) {
        const double save = Median(shortcutMs);
        note += Format(" (its save %s; %s without it)", Milliseconds(save).c_str(),
                       Ratio(ms[0], ms[1] - save).c_str());
    }
    main.AddRow(Row{c.name, Milliseconds(ms[0]), Milliseconds(ms[1]), Ratio(ms[0], ms[1]), note});
    durability.Add({c.name, Milliseconds(ms[1]), Milliseconds(ms[2]), Ratio(ms[2], ms[1]),
                    Milliseconds(ms[0]), Ratio(ms[0], ms[2])});
    steps.Print(stepTable);
}

}  // namespace

GameFolder GameFolderAt(const std::wstring& root) {
    return {root, root + L"\\Velmora", root + L"\\Desktop\\"};
}

GameFolder PrepareGameFolder(ScratchRoot& scratch) {
    const GameFolder folder = GameFolderAt(scratch.NewFolder(L"run"));
    ::CreateDirectoryW(folder.game.c_str(), nullptr);
    ::CreateDirectoryW(folder.desktop.c_str(), nullptr);
    ::CreateDirectoryW((folder.game + relative_name::kPictures).c_str(), nullptr);
    WriteWholeFile(folder.game + relative_name::kScene, Entry(PayloadId::StockScene));
    WriteWholeFile(folder.game + relative_name::kConfig, Entry(PayloadId::StockConfig));
    return folder;
}

void AddUnpackRows(ScratchRoot& scratch, const std::wstring& largeArchive, Table& main, Table& ladder) {
    const std::wstring archive = scratch.Path() + L"\\g00.zip";
    const auto pictures = Entry(PayloadId::PictureArchive);
    if (!WriteWholeFile(archive, pictures))
        Say("could not write the picture archive to %s", Utf8(archive).c_str());

    struct Size {
        const char* name;
        std::wstring path;
    };
    for (const Size& size : {Size{"1×", archive}, Size{"10×", largeArchive}}) {
        const long long packed = FileSize(size.path);
        if (packed < 0) {
            main.AddRow(Row{Format("Unpack %s archive", size.name), "missing", "", "—", Utf8(size.path)});
            continue;
        }
        Say("unpack, %s archive", size.name);
        long long unpacked = 0;
        const PairResult r = MeasurePair(UnpackRun(scratch, size.path, true),
                                         UnpackRun(scratch, size.path, false, {}, false, &unpacked));
        main.AddRow(Row{Format("Unpack %s archive (UnpackArchive)", size.name), Milliseconds(r.subjectMs),
                        Milliseconds(r.baselineMs), Ratio(r.subjectMs, r.baselineMs),
                        Format("21 files, %.1f MB from %.1f MB; floor: inflate in memory, 1 WriteFile each",
                               unpacked / 1048576.0, packed / 1048576.0)});
    }

    // What each of the real unpacker's costs adds to the floor, one at a time, on the 1× archive.
    Say("unpack, where the time goes");
    struct Step {
        const char* name;
        WriteStyle style;
        bool crc;
    };
    const Step steps[] = {
        {"floor: inflate in memory, one WriteFile per file", {}, false},
        {"floor + CRC-32 of each file", {}, true},
        {"floor + 16 KB writes", {.chunk = 16384}, false},
        {"floor + temporary name and MoveFileExW", {.viaTemporary = true}, false},
        {"floor + temporary name, move WRITE_THROUGH", {.viaTemporary = true, .writeThrough = true}, false},
        {"floor + FlushFileBuffers per file", {.flush = true}, false},
        {"floor + all of the above",
         {.viaTemporary = true, .flush = true, .writeThrough = true, .chunk = 16384},
         true},
    };
    std::vector<TimedRun> runs;
    for (Target into : {Target::Empty, Target::OverPictures}) {
        for (const Step& step : steps)
            runs.push_back(UnpackRun(scratch, archive, false, step.style, step.crc, nullptr, into));
        runs.push_back(UnpackRun(scratch, archive, true, {}, false, nullptr, into));
    }
    const std::vector<double> medians = MeasureInTurn(runs);
    const size_t rows = std::size(steps) + 1;
    for (size_t i = 0; i < rows; ++i) {
        const double empty = medians[i], over = medians[rows + i];
        ladder.Add({i < std::size(steps) ? steps[i].name : "UnpackArchive", Milliseconds(empty),
                    Ratio(empty, medians[0]), Milliseconds(over), Ratio(over, medians[rows])});
    }
}

void AddReadBackRows(ScratchRoot& scratch, Table& readBack) {
    Say("read-back");
    const GameFolder folder = PrepareGameFolder(scratch);
    if (!InstallUntimed(folder)) return Say("the install for the read-back did not go through");
    // What the check after an install reads: the game folder's files and the pictures.
    std::vector<std::wstring> paths;
    long long bytes = 0;
    for (const std::wstring& dir : {folder.game, folder.game + relative_name::kPictures}) {
        for (const FoundFile& f : FilesIn(dir)) {
            paths.push_back(f.path);
            bytes += f.size;
        }
    }
    std::vector<TimedRun> runs;
    constexpr int kReaders[] = {1, 2, 3, 4};
    for (int readers : kReaders) {
        runs.push_back([&paths, readers] {
            const double start = NowMs();
            const std::vector<Result<FileSum>> readings = ReadBackFiles(paths, readers);
            const double ms = NowMs() - start;
            const bool allRead = std::all_of(readings.begin(), readings.end(),
                                             [](const Result<FileSum>& r) { return r.ok(); });
            return allRead ? ms : -1;
        });
    }
    const std::vector<double> medians = MeasureInTurn(runs);
    for (size_t i = 0; i < medians.size(); ++i) {
        readBack.Add(
            {Format("%zu files, %.1f MB, %d reader%s%s", paths.size(), bytes / 1048576.0, kReaders[i],
                    kReaders[i] > 1 ? "s" : "", kReaders[i] == kReadBackReaders ? " (the check's)" : ""),
             Milliseconds(medians[i]), Ratio(medians[i], medians[0])});
    }
    RemoveTree(folder.root);
}

void AddInstallRows(ScratchRoot& scratch, Table& main, Table& steps, Table& durability) {
    AddProcedureRows(
        scratch,
        {"Install file work (InstallTranslation)", "install", Procedure::Install, true, false,
         "pause 0, message answered at once; floor: 6 writes + unpack floor + the shortcut saved"},
        main, steps, durability);
}

void AddUninstallRows(ScratchRoot& scratch, Table& main, Table& steps, Table& durability) {
    AddProcedureRows(scratch,
                     {"Uninstall file work (UninstallTranslation)", "uninstall", Procedure::Uninstall, false,
                      true, "after an install, pauses 0; floor: 3 writes + unpack floor"},
                     main, steps, durability);
}

}  // namespace velmora::bench
