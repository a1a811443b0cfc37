// dox-bench: times the sample host on large documents of five shapes and holds each figure
// against a floor measured in the same run, on the same machine.
//
// Every figure is the CPU time (user and system) and the peak resident size of one child
// process, as wait4 reports them: the host converting, or this program measuring a floor.
#include "bench.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The defaults quoted in this text repeat the initialisers in Settings and the host path set in
// main, so the two must change together. PrintUsage writes the same text for --help with status 0
// and for a bad command line with status 2.
const char kUsage[] = "usage: dox-bench [--host PATH] [--work DIR] [--repeat N] [--scale F] [--limit S]\n"
                      "                 [--memory-cap MIB] [WHAT...]\n"
                      "  WHAT: a kind (prose table lists links formats), large (the two tables of\n"
                      "        60000 rows), constructs (all of them), or a construct by its name or\n"
                      "        the start of it (c6, c12-bomb-text); everything by default\n"
                      "  --host    the sample host (default: dox-host beside this program)\n"
                      "  --work    folder for the documents and outputs (default: dox-bench-work)\n"
                      "  --repeat  runs of each conversion; the fastest counts (default 1)\n"
                      "  --scale   multiplies the sizes of the kinds, for a quick look (default 1)\n"
                      "  --limit   CPU seconds after which a conversion is stopped (default 20)\n"
                      "  --memory-cap  address space of a conversion in MiB (default 4096)\n"
                      "The exit status is 0 when every target is met, 1 when one is missed, 2 on error.\n";

// The targets: each figure against its floor, the large document against the small, memory.
constexpr double kImportTarget = 2.5;
// An aim only changes the wording that Judge returns, while passing the target is what makes the
// exit status 1. With target 2.5 and aim 2.0, a ratio of 2.2 still passes, as "ok, above the aim".
constexpr double kImportAim = 2.0;
constexpr double kExportTarget = 1.5;
// Equal to the target, so an export ratio is either "ok" or "MISS" and the middle verdict cannot
// appear.
constexpr double kExportAim = 1.5;
// Work that grows in step with the content gives 4.0, which leaves an eighth for overhead.
// Quadratic work would give about 16 and stand out clearly.
constexpr double kScaleTarget = 4.5; // four times the content
constexpr double kMemoryTargetMiB = 200.0;
// The targets of 4.5 and the "4x" labels printed for constructs assume this value, so changing it
// means changing them too.
constexpr std::size_t kScaleFactor = 4;
// Constructs: four times the count against the count, and the limits at the count the issue gives.
constexpr double kConstructRatio = 4.5;
// This limit and the one on memory apply to one of the two counts only, the one that judgedAtLarge
// picks. The ratio is judged across both.
constexpr double kConstructSeconds = 1.0;
constexpr double kConstructMiB = 200.0;
// Below this many seconds a time is noise, in a ratio.
constexpr double kTimeResolution = 0.01;
// The large tables, each way.
constexpr std::size_t kLargeRows = 60000;
constexpr double kLargeMiB = 400.0;

// Cost of one process, or of several repeats merged. After a merge the two fields may come from
// different runs, because the time keeps its minimum and the peak its maximum.
struct Usage
{
    double cpuSeconds = 0;
    double peakMiB = 0;
};

struct Settings
{
    std::string host;
    // Path of this very program, which is run again as a child to make documents, unpack packages
    // and measure floors.
    std::string self;
    fs::path work = "dox-bench-work";
    int repeat = 1;
    // Applies to the kinds only. Constructs keep the counts in their table, and the large tables
    // keep kLargeRows.
    double scale = 1.0;
    double limitSeconds = 20;
    double memoryCapMiB = 4096;
    std::vector<std::string> words; // what to run
    bool large = false;
};

// Joins the two parts of a timeval, so 1 s and 250000 µs give 1.25.
double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Result of one child. When killed is set there is no exit code and status holds -1, so a test for
// success has to look at both fields.
struct Outcome
{
    Usage usage;
    int status = 0;      // exit status
    bool killed = false; // stopped by a signal: the CPU limit, or a crash
};

// A zero leaves that resource unrestricted, which is how RunChild runs its helpers and floors.
struct Limits
{
    double cpuSeconds = 0; // 0: none
    double memoryMiB = 0;
};

// Runs a program to its end, its output thrown away.
Outcome RunLimited(const std::vector<std::string>& arguments, const Limits& limits)
{
    // The pointers borrow the text of `arguments`, which outlives the call. The const_cast is
    // there because execv takes non-const pointers, though it does not write through them.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Buffered output has to leave before the fork. Otherwise the child would inherit a copy, and
    // its freopen would flush that copy, printing the same lines twice.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Redirected in the child alone, so the report of the parent is untouched. Messages of the
        // child are lost as well, and only its exit status tells of a failure.
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        if (limits.cpuSeconds > 0) {
            // The kernel counts whole seconds, so one is added before truncating: a limit of 20
            // becomes 21, and 0.5 becomes 1 instead of 0.
            const auto seconds = static_cast<rlim_t>(limits.cpuSeconds + 1);
            // At the soft limit the kernel sends SIGXCPU, which ends a process by default. The
            // hard limit one second later brings SIGKILL, which a process cannot catch or ignore.
            const rlimit cpu{seconds, seconds + 1};
            setrlimit(RLIMIT_CPU, &cpu);
        }
        if (limits.memoryMiB > 0) {
            // The limit is on address space, not on resident memory, so it counts mappings that
            // are never touched. Going over it makes allocations fail in the child rather than
            // killing it outright.
            const auto bytes = static_cast<rlim_t>(limits.memoryMiB * 1024 * 1024);
            const rlimit memory{bytes, bytes};
            setrlimit(RLIMIT_AS, &memory);
        }
        // execv does not search PATH, so the first argument must be a path. The limits set above
        // survive the exec and bind the new program.
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, and 127 is the shell's usual status for a command that was not found.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 instead of waitpid, because it returns the resource usage of this one child. getrusage
    // with RUSAGE_CHILDREN would add up the children waited for so far.
    if (wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("wait4 failed");
    // ru_maxrss is in KiB on Linux.
    Outcome outcome;
    outcome.usage = Usage{Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
                          static_cast<double>(usage.ru_maxrss) / 1024.0};
    outcome.killed = !WIFEXITED(status);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// Runs a program to its end, its output thrown away; throws when it fails.
Usage RunChild(const std::vector<std::string>& arguments)
{
    // Helpers and floors must succeed for any figure to mean something, so a failure throws, main
    // prints the command and the benchmark ends with status 2. Since the child's own message was
    // thrown away, running the printed command by hand shows it.
    const Outcome outcome = RunLimited(arguments, {});
    if (outcome.killed || outcome.status != 0) {
        std::string command;
        for (const std::string& argument : arguments)
            command += (command.empty() ? "" : " ") + argument;
        throw std::runtime_error(command + ": exit status " + std::to_string(outcome.status));
    }
    return outcome.usage;
}

// The fastest of `repeat` runs, and the largest peak among them.
Usage RunBest(const Settings& settings, const std::vector<std::string>& arguments)
{
    // The first run seeds the result, so a repeat count of 1 skips the loop. The minimum time is
    // the one least disturbed by other load, while the maximum peak keeps the worst case for
    // memory.
    Usage best = RunChild(arguments);
    for (int i = 1; i < settings.repeat; ++i) {
        const Usage next = RunChild(arguments);
        best.cpuSeconds = std::min(best.cpuSeconds, next.cpuSeconds);
        best.peakMiB = std::max(best.peakMiB, next.peakMiB);
    }
    return best;
}

// Set by Judge, PrintConstructLine and PrintLargeLine and not cleared again, so one miss anywhere
// decides the final line and the exit status.
bool missed = false;

// "ok", "ok, above the aim", or "MISS"; a miss is remembered for the exit status.
const char* Judge(double value, double target, double aim)
{
    // A value equal to the target passes. For import, 0.50 s over a floor of 0.25 s is 2.0 and
    // "ok", 0.55 s is 2.2 and "ok, above the aim", and 0.70 s is 2.8 and "MISS".
    if (value > target) {
        missed = true;
        return "MISS";
    }
    return value > aim ? "ok, above the aim" : "ok";
}

struct Conversion
{
    Usage import;
    Usage exportUsage;
};

// One document both ways; the exported package stays in the work folder.
Conversion Convert(const Settings& settings, const fs::path& docx, const fs::path& stream,
                   const fs::path& out)
{
    // The import has to come first, since the export reads the stream it writes. A failing
    // conversion throws through RunBest, so for the kinds it ends the whole run instead of
    // counting as a miss.
    Conversion c;
    c.import = RunBest(settings, {settings.host, "import", docx.string(), stream.string()});
    c.exportUsage = RunBest(settings, {settings.host, "export", stream.string(), out.string()});
    return c;
}

void BenchKind(const Settings& settings, const bench::KindInfo& kind)
{
    // Truncation could give zero for a small scale: 500 × 0.001 is 0.5, which becomes 0 and is
    // lifted to 1, so there is always something to convert.
    const auto count =
        std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(kind.count) * settings.scale));
    const std::string unit = kind.kind == bench::DocumentKind::Table ? " rows" : " paragraphs";
    Conversion small;
    Conversion large;
    Usage importFloor;
    Usage exportFloor;
    // The small size is handled first and carries the floors. The large one, four times as big,
    // serves only the scale ratio and the peaks printed last.
    for (const std::size_t n : {count, count * kScaleFactor}) {
        const std::string base = std::string(kind.name) + "-" + std::to_string(n);
        const fs::path docx = settings.work / (base + ".docx");
        const fs::path stream = settings.work / (base + ".stream");
        const fs::path out = settings.work / (base + "-out.docx");
        // Documents are made and unpacked by children too: a child's peak counts what its parent
        // held when it was forked, so this process keeps nothing large.
        RunChild({settings.self, "--make", kind.name, std::to_string(n), docx.string()});
        const Conversion c = Convert(settings, docx, stream, out);
        if (n == count) {
            small = c;
            // Floors are measured at the small size only, because the import and export ratios are
            // judged there.
            importFloor = RunBest(settings, {settings.self, "--floor-import", docx.string()});
            // The export floor works on the parts of the package the host has just written, so it
            // can only be measured after Convert. Unpacking is a separate child, which keeps its
            // cost out of the floor.
            const fs::path parts = settings.work / (base + "-out.parts");
            RunChild({settings.self, "--unpack", out.string(), parts.string()});
            exportFloor = RunBest(settings, {settings.self, "--floor-export", parts.string()});
        } else {
            large = c;
        }
    }

    std::printf("%s, %zu%s\n", kind.name, count, unit.c_str());
    // A floor may be measured as zero on a tiny document. Raising it to a millisecond keeps the
    // division finite.
    const double importRatio = small.import.cpuSeconds / std::max(importFloor.cpuSeconds, 1e-3);
    std::printf("  import     %7.3f s   floor %6.3f s   %5.2fx   at most %.1fx, aim %.1fx: %s\n",
                small.import.cpuSeconds, importFloor.cpuSeconds, importRatio, kImportTarget, kImportAim,
                Judge(importRatio, kImportTarget, kImportAim));
    const double exportRatio = small.exportUsage.cpuSeconds / std::max(exportFloor.cpuSeconds, 1e-3);
    std::printf("  export     %7.3f s   floor %6.3f s   %5.2fx   at most %.1fx, aim %.1fx: %s\n",
                small.exportUsage.cpuSeconds, exportFloor.cpuSeconds, exportRatio, kExportTarget, kExportAim,
                Judge(exportRatio, kExportTarget, kExportAim));
    // Passing the target as the aim too leaves just "ok" and "MISS" as verdicts.
    std::printf("  peak       import %7.1f MiB, export %7.1f MiB   at most %.0f MiB: %s, %s\n",
                small.import.peakMiB, small.exportUsage.peakMiB, kMemoryTargetMiB,
                Judge(small.import.peakMiB, kMemoryTargetMiB, kMemoryTargetMiB),
                Judge(small.exportUsage.peakMiB, kMemoryTargetMiB, kMemoryTargetMiB));
    const double smallTrip = small.import.cpuSeconds + small.exportUsage.cpuSeconds;
    const double largeTrip = large.import.cpuSeconds + large.exportUsage.cpuSeconds;
    // Compares whole round trips: 0.40 s against 1.70 s is 4.25 and passes, while 2.00 s would be
    // 5.00 and a miss.
    const double scaleRatio = largeTrip / std::max(smallTrip, 1e-3);
    std::printf("  %zux size   round trip %7.3f s against %.3f s   %5.2fx   at most %.1fx: %s\n",
                kScaleFactor, largeTrip, smallTrip, scaleRatio, kScaleTarget,
                Judge(scaleRatio, kScaleTarget, kScaleTarget));
    std::printf("  %zux peak   import %7.1f MiB, export %7.1f MiB\n", kScaleFactor, large.import.peakMiB,
                large.exportUsage.peakMiB);
    std::fflush(stdout);
}

// The fastest of `repeat` runs within the settings' limits; a failed run ends the repeats.
Outcome RunMeasured(const Settings& settings, const std::vector<std::string>& arguments)
{
    // Only conversions by the host are held to these limits. Unlike RunBest, a run that crashes or
    // is stopped comes back as an Outcome instead of an exception, so the caller can print it and
    // go on to the next document.
    const Limits limits{settings.limitSeconds, settings.memoryCapMiB};
    Outcome best = RunLimited(arguments, limits);
    for (int i = 1; i < settings.repeat && !best.killed && best.status == 0; ++i) {
        const Outcome next = RunLimited(arguments, limits);
        best.usage.cpuSeconds = std::min(best.usage.cpuSeconds, next.usage.cpuSeconds);
        best.usage.peakMiB = std::max(best.usage.peakMiB, next.usage.peakMiB);
    }
    return best;
}

// What ConvertMeasured learned about one package. exportOutcome holds only defaults unless
// exported is set, and those look like a success at no cost, so check exported first.
struct Trip
{
    Outcome import;
    Outcome exportOutcome;
    bool exported = false;   // the export ran: the import gave a stream
    // The value -1 means not measured, and PrintConstructLine then leaves the line out. Zero is a
    // valid measurement.
    double exportFloor = -1; // CPU seconds of deflating the parts the export wrote, when measured
    double packageKiB = 0;
};

// A package both ways with limits; the export runs only on a stream that the import wrote. With
// `floor`, the export's package is unpacked and the deflating of its parts timed as well.
Trip ConvertMeasured(const Settings& settings, const fs::path& docx, bool floor)
{
    // The working files take the package's name with another extension: a.docx gives a.stream,
    // a.out.docx and a.out.parts beside it.
    const fs::path stream = fs::path(docx).replace_extension(".stream");
    const fs::path out = fs::path(docx).replace_extension(".out.docx");
    const fs::path parts = fs::path(docx).replace_extension(".out.parts");
    // A stream left by an interrupted run must not pass for the output of this one. fs::remove
    // accepts a path that does not exist, so the clean-up at the end also works when the export
    // never ran.
    fs::remove(stream);
    Trip trip;
    trip.packageKiB = static_cast<double>(fs::file_size(docx)) / 1024.0;
    trip.import = RunMeasured(settings, {settings.host, "import", docx.string(), stream.string()});
    if (!trip.import.killed && trip.import.status == 0) {
        trip.exported = true;
        trip.exportOutcome = RunMeasured(settings, {settings.host, "export", stream.string(), out.string()});
        if (floor && !trip.exportOutcome.killed && trip.exportOutcome.status == 0) {
            // Has to happen before the clean-up below, which deletes both the package and its
            // parts.
            RunChild({settings.self, "--unpack", out.string(), parts.string()});
            trip.exportFloor =
                RunBest(settings, {settings.self, "--floor-export", parts.string()}).cpuSeconds;
        }
    }
    fs::remove(stream);
    fs::remove(out);
    fs::remove(parts);
    return trip;
}

// Text for one outcome, shared by the construct and large-table lines. A run ended by a signal
// shows the limit beside its time, and a nonzero exit status is appended as " result N".
std::string Describe(const Outcome& outcome, double limitSeconds)
{
    char text[96];
    if (outcome.killed)
        std::snprintf(text, sizeof text, "stopped after %6.2f s (limit %.0f s) %8.1f MiB",
                      outcome.usage.cpuSeconds, limitSeconds, outcome.usage.peakMiB);
    else
        std::snprintf(text, sizeof text, "%7.3f s %8.1f MiB%s", outcome.usage.cpuSeconds,
                      outcome.usage.peakMiB,
                      outcome.status == 0 ? "" : (" result " + std::to_string(outcome.status)).c_str());
    return text;
}

double Ratio(double large, double small, double resolution)
{
    return std::max(large, resolution) / std::max(small, resolution);
}

// One direction of a construct at both counts: figures, ratios and the verdict; `floor`, when not
// negative, is the least CPU time of the judged conversion's own output, shown beside it.
void PrintConstructLine(const Settings& settings, const char* direction, const Outcome& small,
                        const Outcome& large, const Outcome& judged, int expected, double floor = -1,
                        const char* judgedAt = "1x")
{
    // The expected status may be nonzero, for a construct the host has to turn down. In that case
    // a successful import is the failure.
    const bool failed = small.killed || large.killed || small.status != expected || large.status != expected;
    const double timeRatio = Ratio(large.usage.cpuSeconds, small.usage.cpuSeconds, kTimeResolution);
    const double memoryRatio = Ratio(large.usage.peakMiB, small.usage.peakMiB, 1.0);
    // Growth is judged across both counts, but the absolute time and memory only on the judged
    // one. The limits are strict comparisons, so a value exactly on a limit passes.
    const bool miss = failed || timeRatio > kConstructRatio || memoryRatio > kConstructRatio ||
                      judged.usage.cpuSeconds > kConstructSeconds || judged.usage.peakMiB > kConstructMiB;
    missed = missed || miss;
    std::printf("  %-6s %s | 4x %s | ratio %5.2f time, %5.2f memory: %s\n", direction,
                Describe(small, settings.limitSeconds).c_str(),
                Describe(large, settings.limitSeconds).c_str(), timeRatio, memoryRatio, miss ? "MISS" : "ok");
    if (floor >= 0)
        std::printf("         deflating alone the parts it wrote at %s: %.3f s\n", judgedAt, floor);
}

void BenchConstruct(const Settings& settings, const bench::Construct& construct)
{
    Trip trips[2];
    for (int i = 0; i < 2; ++i) {
        // The first pass uses the count from the table and the second four times that count, 1000
        // and then 4000 for example.
        const std::size_t n = construct.count * (i == 0 ? 1 : kScaleFactor);
        const fs::path docx =
            settings.work / (std::string(construct.name) + "-" + std::to_string(n) + ".docx");
        RunChild({settings.self, "--make-construct", construct.name, std::to_string(n), docx.string()});
        // True for exactly one of the two passes: the second when judgedAtLarge is set, the first
        // when it is not. Only that pass pays for the export floor.
        const bool isJudged = (i == 1) == construct.judgedAtLarge;
        trips[i] = ConvertMeasured(settings, docx, isJudged);
    }
    const Trip& judged = trips[construct.judgedAtLarge ? 1 : 0];
    std::printf("%s: %zu %s (%.1f KiB; limits of %.0f s and %.0f MiB at %s)\n", construct.name,
                construct.count, construct.unit, trips[0].packageKiB, kConstructSeconds, kConstructMiB,
                construct.judgedAtLarge ? "4x" : "1x");
    PrintConstructLine(settings, "import", trips[0].import, trips[1].import, judged.import,
                       construct.expectedImport);
    // Ratios need both exports. If either import failed where success was expected, the import
    // line has already recorded the miss, so the note below only explains the absent line.
    if (trips[0].exported && trips[1].exported)
        PrintConstructLine(settings, "export", trips[0].exportOutcome, trips[1].exportOutcome,
                           judged.exportOutcome, 0, judged.exportFloor,
                           construct.judgedAtLarge ? "4x" : "1x");
    else if (construct.expectedImport == 0)
        std::printf("  export not run: no stream\n");
    std::fflush(stdout);
}

void PrintLargeLine(const char* direction, const Outcome& outcome, double limitSeconds)
{
    // Time is printed but has no target here. It counts only through the CPU limit, which shows up
    // as a killed run.
    const bool miss = outcome.killed || outcome.status != 0 || outcome.usage.peakMiB > kLargeMiB;
    missed = missed || miss;
    std::printf("  %-6s %s   at most %.0f MiB: %s\n", direction, Describe(outcome, limitSeconds).c_str(),
                kLargeMiB, miss ? "MISS" : "ok");
}

void BenchLarge(const Settings& settings)
{
    // The names are passed to the --make-large mode in main, which compares against "merged" and
    // builds the plain table of five cells for anything else.
    const struct
    {
        const char* name;
        const char* what;
    } tables[] = {
        {"merged", "rows of ten cells, the first column merged by fours (make-large-docx table)"},
        {"plain", "rows of five cells, no merges or styles"},
    };
    for (const auto& table : tables) {
        const fs::path docx = settings.work / ("large-" + std::string(table.name) + ".docx");
        RunChild({settings.self, "--make-large", table.name, std::to_string(kLargeRows), docx.string()});
        // No floor is asked for, because these tables are judged on success and memory alone.
        const Trip trip = ConvertMeasured(settings, docx, false);
        std::printf("large table: %zu %s (%.1f KiB)\n", kLargeRows, table.what, trip.packageKiB);
        PrintLargeLine("import", trip.import, settings.limitSeconds);
        if (trip.exported)
            PrintLargeLine("export", trip.exportOutcome, settings.limitSeconds);
        std::fflush(stdout);
    }
}

// The entry of a table of kinds or constructs with that name, or null.
template <class Entry> const Entry* Named(const std::vector<Entry>& entries, std::string_view name)
{
    // The result points into the vector, so it stays valid only as long as that vector lives
    // unchanged.
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

int PrintUsage(FILE* to, int status)
{
    std::fputs(kUsage, to);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        // The modes that this program uses on itself come before the options. Each needs its exact
        // number of arguments, and a call with a different number falls through to the option
        // loop, which rejects it with the usage text.
        if (argc == 3 && std::strcmp(argv[1], "--floor-import") == 0)
            return bench::RunImportFloor(argv[2]);
        if (argc == 3 && std::strcmp(argv[1], "--floor-export") == 0)
            return bench::RunExportFloor(argv[2]);
        if (argc == 5 && std::strcmp(argv[1], "--make") == 0) {
            // An unknown name gives status 2, which RunChild in the parent turns into an
            // exception.
            const bench::KindInfo* kind = Named(bench::Kinds(), argv[2]);
            if (kind == nullptr)
                return 2;
            bench::WriteFile(argv[4], bench::WriteZip(bench::MakeDocument(kind->kind, std::stoul(argv[3]))));
            return 0;
        }
        if (argc == 5 && std::strcmp(argv[1], "--make-construct") == 0) {
            const bench::Construct* construct = Named(bench::Constructs(), argv[2]);
            if (construct == nullptr)
                return 2;
            bench::WriteFile(argv[4], bench::WriteZip(construct->make(std::stoul(argv[3]))));
            return 0;
        }
        if (argc == 5 && std::strcmp(argv[1], "--make-large") == 0) {
            const std::size_t rows = std::stoul(argv[3]);
            const bool merged = std::string_view(argv[2]) == "merged";
            bench::WriteFile(argv[4],
                             bench::WriteZip(merged ? bench::MakeDocument(bench::DocumentKind::Table, rows)
                                                    : bench::MakePlainTable(rows, 5)));
            return 0;
        }
        if (argc == 4 && std::strcmp(argv[1], "--unpack") == 0) {
            bench::WritePartsFile(argv[3], bench::ReadZip(bench::ReadFile(argv[2])));
            return 0;
        }

        Settings settings;
        // Resolving the link gives the real file whatever argv[0] or the current folder is, so the
        // program can run itself again and find the host beside it.
        settings.self = fs::canonical("/proc/self/exe").string();
        settings.host = (fs::path(settings.self).parent_path() / "dox-host").string();
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            // An option that needs a value but stands last matches none of its branches, reaches
            // the final else and prints the usage with status 2.
            const bool hasValue = i + 1 < argc;
            if (argument == "--host" && hasValue)
                settings.host = argv[++i];
            else if (argument == "--work" && hasValue)
                settings.work = argv[++i];
            else if (argument == "--repeat" && hasValue)
                settings.repeat = std::max(1, std::atoi(argv[++i]));
            else if (argument == "--scale" && hasValue)
                settings.scale = std::atof(argv[++i]);
            else if (argument == "--limit" && hasValue)
                settings.limitSeconds = std::atof(argv[++i]);
            else if (argument == "--memory-cap" && hasValue)
                settings.memoryCapMiB = std::atof(argv[++i]);
            else if (argument == "--help")
                return PrintUsage(stdout, 0);
            else if (!argument.empty() && argument[0] != '-')
                settings.words.push_back(argument);
            else
                return PrintUsage(stderr, 2);
        }
        // atof gives 0 for text that is not a number, so this also catches values such as "--scale
        // abc". A bad --repeat is raised to 1 instead.
        if (settings.scale <= 0 || settings.limitSeconds <= 0 || settings.memoryCapMiB <= 0)
            return PrintUsage(stderr, 2);
        fs::create_directories(settings.work);
        // The words name kinds, the large tables, or constructs (by the start of their names).
        const bool everything = settings.words.empty();
        std::vector<std::string> kinds;
        std::vector<const bench::Construct*> constructs;
        // Every word is checked before the first benchmark starts, so a typing error does not
        // surface after minutes of measuring.
        for (const std::string& word : settings.words) {
            const auto& all = bench::Kinds();
            bool known = false;
            if (std::any_of(all.begin(), all.end(), [&](const auto& k) { return word == k.name; })) {
                kinds.push_back(word);
                known = true;
            }
            if (word == "large") {
                settings.large = true;
                known = true;
            }
            for (const bench::Construct& construct : bench::Constructs()) {
                const std::string name = construct.name;
                // The dash keeps short names apart: "c1" selects a name starting with "c1-" but
                // not one starting with "c12-".
                if (word == "constructs" || name == word || name.rfind(word + "-", 0) == 0) {
                    constructs.push_back(&construct);
                    known = true;
                }
            }
            if (!known)
                return PrintUsage(stderr, 2);
        }
        // Walking the table rather than the words gives a fixed order and runs a kind once, even
        // if it was named twice.
        for (const bench::KindInfo& kind : bench::Kinds()) {
            if (everything || std::find(kinds.begin(), kinds.end(), kind.name) != kinds.end())
                BenchKind(settings, kind);
        }
        if (everything || settings.large)
            BenchLarge(settings);
        for (const bench::Construct& construct : bench::Constructs()) {
            // Compares addresses from two calls to Constructs(), so it relies on both returning
            // the same vector. Overlapping words such as "constructs" and "c6" still run a
            // construct once.
            if (everything || std::find(constructs.begin(), constructs.end(), &construct) != constructs.end())
                BenchConstruct(settings, construct);
        }
        std::printf(missed ? "dox-bench: a target is missed\n" : "dox-bench: every target is met\n");
        return missed ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dox-bench: %s\n", error.what());
        return 2;
    }
}
