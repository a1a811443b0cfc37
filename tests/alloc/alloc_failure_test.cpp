// Every allocation of a conversion can fail: the conversion must then end with 3 (or the code of the
// step that needed the memory, where the filter reports it so), leave no memory
// or handle behind (LeakSanitizer checks the memory in the sanitizer build), hand nothing back to
// the host, and never report success with output that differs from what a run without failures
// gives.
//
// The conversions are linked into this program with the filter's heap behind operator new, as the
// shipped library has it (also in the sanitizer build), so that the heap's counting hook sees
// every allocation.
//
// A conversion of the feature document makes thousands of allocations; failing each one in turn
// would take minutes under the sanitizers. So the first kEveryOneUpTo allocations fail one by
// one, and beyond them every k-th, with k chosen to give about kSampledRuns runs per conversion.
// VK15_ALLOC_FAILURE_STEP=1 in the environment fails every allocation (or another step).
#include "frame/heap.h"
#include "platform/metafile/png_decode.h"
#include "support/feature_document.h"
#include "support/host_conversions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr std::uint64_t kEveryOneUpTo = 200;
constexpr std::uint64_t kSampledRuns = 2000;

std::uint64_t StepFor(std::uint64_t allocations)
{
    if (const char* step = std::getenv("VK15_ALLOC_FAILURE_STEP"); step != nullptr && std::atoi(step) > 0)
        return static_cast<std::uint64_t>(std::atoi(step));
    return allocations <= kSampledRuns ? 1 : allocations / kSampledRuns;
}

// The handle that the table gives next: handles are numbered in turn, so a handle made and kept
// by a conversion lies between the probes taken before and after it.
vk15_handle ProbeHandle()
{
    const vk15_handle probe = vk15_mem_alloc(0);
    vk15_mem_free(probe);
    return probe;
}

int KeptHandlesBetween(vk15_handle before, vk15_handle after)
{
    int kept = 0;
    for (vk15_handle handle = before + 1; handle < after; ++handle) {
        if (vk15_mem_size(handle) != 0 || vk15_mem_lock(handle) != nullptr) {
            vk15_mem_unlock(handle);
            vk15_mem_free(handle);
            ++kept;
        }
    }
    return kept;
}

using Conversion = std::function<HostConversion(const AroundCall&)>;
using SameOutput = std::function<bool(const HostConversion&, const HostConversion&)>;

// The results that a failed allocation may give: 3, and where the filter reports the failure of a
// step that needed the memory by that step's own code, that code (an archive entry that cannot be
// taken out gives 4 on import; a package that cannot be saved gives 5 on export).
struct AllowedResults
{
    std::uint16_t stepResult;
    bool Allows(std::uint16_t result) const { return result == VK15_OUT_OF_MEMORY || result == stepResult; }
};

// Runs `convert` once without failures, counting its allocations, then with each chosen
// allocation failed; `same` compares an output with the unfailed run's. Only the call of the
// exported function is counted, not the test's own handles and copies around it.
void FailEachAllocation(const char* what, const Conversion& convert, AllowedResults allowed,
                        const SameOutput& same)
{
    // A first run makes what lives on after it (tables made on first use), so that the counted
    // runs all allocate alike.
    convert({});
    std::uint64_t allocations = 0;
    const HostConversion unfailed =
        convert({[] { HeapStartCounting(0); }, [&allocations] { allocations = HeapStopCounting(); }});
    ASSERT_EQ(unfailed.result, VK15_OK) << what;
    ASSERT_GT(allocations, 0u) << what << ": the heap saw no allocation";

    const std::uint64_t step = StepFor(allocations);
    std::uint64_t runs = 0;
    std::uint64_t failures = 0;
    for (std::uint64_t n = 1; n <= allocations; n = n < kEveryOneUpTo ? n + 1 : n + step) {
        const vk15_handle before = ProbeHandle();
        bool failed = false;
        const HostConversion run = convert({[n] { HeapStartCounting(n); },
                                            [&failed] {
                                                HeapStopCounting();
                                                failed = HeapCountedFailureHappened();
                                            }});
        const vk15_handle after = ProbeHandle();
        ++runs;
        failures += failed ? 1 : 0;

        if (run.result == VK15_OK) {
            // Success is allowed only where the failure was absorbed without a trace.
            EXPECT_TRUE(same(run, unfailed))
                << what << ": allocation " << n << " failed, result 0, other output";
        } else {
            EXPECT_TRUE(allowed.Allows(run.result))
                << what << ": allocation " << n << " failed, result " << run.result;
            EXPECT_FALSE(run.outputHandleSet) << what << ": allocation " << n << ": a handle handed back";
        }
        EXPECT_EQ(KeptHandlesBetween(before, after), 0) << what << ": allocation " << n << ": handles kept";
        if (testing::Test::HasFailure())
            break; // the first faulty allocation says enough; the rest repeat it
    }
    // Counting is deterministic: every chosen allocation was reached and failed.
    EXPECT_EQ(failures, runs) << what;
    testing::Test::RecordProperty(std::string(what) + "_allocations", std::to_string(allocations));
    testing::Test::RecordProperty(std::string(what) + "_runs", std::to_string(runs));
}

class AllocationFailure : public testing::Test
{
protected:
    void SetUp() override
    {
        package_ = FeatureDocument();
        const HostConversion imported = HostImport(package_);
        ASSERT_EQ(imported.result, VK15_OK);
        stream_ = imported.output;
    }

    std::vector<std::uint8_t> package_;
    std::vector<std::uint8_t> stream_;
};

TEST_F(AllocationFailure, ImportEndsWithOutOfMemoryOrTheSameStream)
{
    FailEachAllocation(
        "import", [&](const AroundCall& around) { return HostImport(package_, around); }, {VK15_READ_FAILED},
        [](const HostConversion& a, const HostConversion& b) { return a.output == b.output; });
}

TEST_F(AllocationFailure, ExportEndsWithOutOfMemoryOrTheSamePackage)
{
    FailEachAllocation(
        "export", [&](const AroundCall& around) { return HostExport(stream_, around); }, {VK15_WRITE_FAILED},
        [](const HostConversion& a, const HostConversion& b) {
            return ComparablePackage(a.output) == ComparablePackage(b.output);
        });
}

// libpng takes its memory from the heap too, and a block it cannot have ends the decoding as out of
// memory: never as a picture without that block.
TEST(HeapCounting, PngDecodingTakesEveryBlockFromTheHeap)
{
    const std::string png = SmallPng();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
    HeapStartCounting(0);
    const std::optional<platform::DecodedPng> unfailed = platform::DecodePng(bytes);
    const std::uint64_t allocations = HeapStopCounting();
    ASSERT_TRUE(unfailed);
    // The decoder's own blocks are its pixels and its row pointers; libpng's are the others.
    EXPECT_GT(allocations, 4u);
    for (std::uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE(n);
        HeapStartCounting(n);
        bool raised = false;
        try {
            platform::DecodePng(bytes);
        } catch (const std::bad_alloc&) {
            raised = true;
        }
        HeapStopCounting();
        EXPECT_TRUE(HeapCountedFailureHappened());
        EXPECT_TRUE(raised);
    }
}

TEST(HeapCounting, NumbersAllocationsAndFailsTheChosenOneOnly)
{
    HeapStartCounting(2);
    void* first = HeapAllocSafe(8, kHeapZeroMemory);
    void* second = HeapAllocSafe(8, kHeapZeroMemory);
    const bool failedAtTwo = HeapCountedFailureHappened();
    void* third = HeapNew(8);
    const std::uint64_t counted = HeapStopCounting();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(failedAtTwo);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(counted, 3u);
    HeapDelete(first);
    HeapDelete(third);

    HeapStartCounting(1);
    bool raised = false;
    try {
        HeapDelete(HeapNew(8));
    } catch (const std::bad_alloc&) {
        raised = true;
    }
    HeapStopCounting();
    EXPECT_TRUE(raised);
    // After counting, allocations take the usual path again.
    void* after = HeapAllocSafe(8, kHeapZeroMemory);
    EXPECT_NE(after, nullptr);
    HeapDelete(after);
}

} // namespace
