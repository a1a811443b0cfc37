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

const char kUsage[] = "usage: dox-bench [--host PATH] [--work DIR] [--repeat N] [--scale F] [KIND...]\n"
                      "  KIND: prose table lists links formats (all by default)\n"
                      "  --host    the sample host (default: dox-host beside this program)\n"
                      "  --work    folder for the documents and outputs (default: dox-bench-work)\n"
                      "  --repeat  runs of each conversion; the fastest counts (default 1)\n"
                      "  --scale   multiplies the sizes, for a quick look (default 1)\n"
                      "The exit status is 0 when every target is met, 1 when one is missed, 2 on error.\n";

// The targets: each figure against its floor, the large document against the small, memory.
constexpr double kImportTarget = 4.0;
constexpr double kImportAim = 2.0;
constexpr double kExportTarget = 2.5;
constexpr double kExportAim = 1.5;
constexpr double kScaleTarget = 5.0; // four times the content
constexpr double kMemoryTargetMiB = 200.0;
constexpr std::size_t kScaleFactor = 4;

struct Usage
{
    double cpuSeconds = 0;
    double peakMiB = 0;
};

struct Settings
{
    std::string host;
    std::string self;
    fs::path work = "dox-bench-work";
    int repeat = 1;
    double scale = 1.0;
    std::vector<std::string> kinds;
};

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs a program to its end, its output thrown away; throws when it fails.
Usage RunChild(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        throw std::runtime_error("wait4 failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const std::string& argument : arguments)
            command += (command.empty() ? "" : " ") + argument;
        throw std::runtime_error(command + ": exit status " +
                                 std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
    }
    // ru_maxrss is in KiB on Linux.
    return Usage{Seconds(usage.ru_utime) + Seconds(usage.ru_stime),
                 static_cast<double>(usage.ru_maxrss) / 1024.0};
}

// The fastest of `repeat` runs, and the largest peak among them.
Usage RunBest(const Settings& settings, const std::vector<std::string>& arguments)
{
    Usage best = RunChild(arguments);
    for (int i = 1; i < settings.repeat; ++i) {
        const Usage next = RunChild(arguments);
        best.cpuSeconds = std::min(best.cpuSeconds, next.cpuSeconds);
        best.peakMiB = std::max(best.peakMiB, next.peakMiB);
    }
    return best;
}

bool missed = false;

// "ok", "ok, above the aim", or "MISS"; a miss is remembered for the exit status.
const char* Judge(double value, double target, double aim)
{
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
    Conversion c;
    c.import = RunBest(settings, {settings.host, "import", docx.string(), stream.string()});
    c.exportUsage = RunBest(settings, {settings.host, "export", stream.string(), out.string()});
    return c;
}

void BenchKind(const Settings& settings, const bench::KindInfo& kind)
{
    const auto count =
        std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(kind.count) * settings.scale));
    const std::string unit = kind.kind == bench::DocumentKind::Table ? " rows" : " paragraphs";
    Conversion small;
    Conversion large;
    Usage importFloor;
    Usage exportFloor;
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
            importFloor = RunBest(settings, {settings.self, "--floor-import", docx.string()});
            const fs::path parts = settings.work / (base + "-out.parts");
            RunChild({settings.self, "--unpack", out.string(), parts.string()});
            exportFloor = RunBest(settings, {settings.self, "--floor-export", parts.string()});
        } else {
            large = c;
        }
    }

    std::printf("%s, %zu%s\n", kind.name, count, unit.c_str());
    const double importRatio = small.import.cpuSeconds / std::max(importFloor.cpuSeconds, 1e-3);
    std::printf("  import     %7.3f s   floor %6.3f s   %5.2fx   at most %.1fx, aim %.1fx: %s\n",
                small.import.cpuSeconds, importFloor.cpuSeconds, importRatio, kImportTarget, kImportAim,
                Judge(importRatio, kImportTarget, kImportAim));
    const double exportRatio = small.exportUsage.cpuSeconds / std::max(exportFloor.cpuSeconds, 1e-3);
    std::printf("  export     %7.3f s   floor %6.3f s   %5.2fx   at most %.1fx, aim %.1fx: %s\n",
                small.exportUsage.cpuSeconds, exportFloor.cpuSeconds, exportRatio, kExportTarget, kExportAim,
                Judge(exportRatio, kExportTarget, kExportAim));
    std::printf("  peak       import %7.1f MiB, export %7.1f MiB   at most %.0f MiB: %s, %s\n",
                small.import.peakMiB, small.exportUsage.peakMiB, kMemoryTargetMiB,
                Judge(small.import.peakMiB, kMemoryTargetMiB, kMemoryTargetMiB),
                Judge(small.exportUsage.peakMiB, kMemoryTargetMiB, kMemoryTargetMiB));
    const double smallTrip = small.import.cpuSeconds + small.exportUsage.cpuSeconds;
    const double largeTrip = large.import.cpuSeconds + large.exportUsage.cpuSeconds;
    const double scaleRatio = largeTrip / std::max(smallTrip, 1e-3);
    std::printf("  %zux size   round trip %7.3f s against %.3f s   %5.2fx   at most %.1fx: %s\n",
                kScaleFactor, largeTrip, smallTrip, scaleRatio, kScaleTarget,
                Judge(scaleRatio, kScaleTarget, kScaleTarget));
    std::printf("  %zux peak   import %7.1f MiB, export %7.1f MiB\n", kScaleFactor, large.import.peakMiB,
                large.exportUsage.peakMiB);
    std::fflush(stdout);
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
        if (argc == 3 && std::strcmp(argv[1], "--floor-import") == 0)
            return bench::RunImportFloor(argv[2]);
        if (argc == 3 && std::strcmp(argv[1], "--floor-export") == 0)
            return bench::RunExportFloor(argv[2]);
        if (argc == 5 && std::strcmp(argv[1], "--make") == 0) {
            const auto& kinds = bench::Kinds();
            const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) {
                return k.name == std::string_view(argv[2]);
            });
            if (kind == kinds.end())
                return 2;
            bench::WriteFile(argv[4], bench::WriteZip(bench::MakeDocument(kind->kind, std::stoul(argv[3]))));
            return 0;
        }
        if (argc == 4 && std::strcmp(argv[1], "--unpack") == 0) {
            bench::WritePartsFile(argv[3], bench::ReadZip(bench::ReadFile(argv[2])));
            return 0;
        }

        Settings settings;
        settings.self = fs::canonical("/proc/self/exe").string();
        settings.host = (fs::path(settings.self).parent_path() / "dox-host").string();
        for (int i = 1; i < argc; ++i) {
            const std::string argument = argv[i];
            const bool hasValue = i + 1 < argc;
            if (argument == "--host" && hasValue)
                settings.host = argv[++i];
            else if (argument == "--work" && hasValue)
                settings.work = argv[++i];
            else if (argument == "--repeat" && hasValue)
                settings.repeat = std::max(1, std::atoi(argv[++i]));
            else if (argument == "--scale" && hasValue)
                settings.scale = std::atof(argv[++i]);
            else if (argument == "--help")
                return PrintUsage(stdout, 0);
            else if (!argument.empty() && argument[0] != '-')
                settings.kinds.push_back(argument);
            else
                return PrintUsage(stderr, 2);
        }
        if (settings.scale <= 0)
            return PrintUsage(stderr, 2);
        fs::create_directories(settings.work);
        for (const std::string& name : settings.kinds) {
            const auto& kinds = bench::Kinds();
            if (std::none_of(kinds.begin(), kinds.end(), [&](const auto& k) { return name == k.name; }))
                return PrintUsage(stderr, 2);
        }
        for (const bench::KindInfo& kind : bench::Kinds()) {
            if (settings.kinds.empty() ||
                std::find(settings.kinds.begin(), settings.kinds.end(), kind.name) != settings.kinds.end())
                BenchKind(settings, kind);
        }
        std::printf(missed ? "dox-bench: a target is missed\n" : "dox-bench: every target is met\n");
        return missed ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dox-bench: %s\n", error.what());
        return 2;
    }
}
