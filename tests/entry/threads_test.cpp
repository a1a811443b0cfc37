// Conversions on many threads at once, as a host with several documents open may run them: each
// must give what it gives alone. Run under ThreadSanitizer (the tsan preset) this also finds any
// state that two conversions share without a lock.
#include "support/feature_document.h"
#include "support/host_conversions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Expected
{
    std::string name;
    std::vector<std::uint8_t> package;
    std::vector<std::uint8_t> stream;
    std::map<std::string, std::string> exported;
};

TEST(Threads, ConcurrentConversionsGiveWhatEachGivesAlone)
{
    std::vector<Expected> expected;
    for (NamedDocument& document : FeatureDocuments()) {
        const HostConversion imported = HostImport(document.bytes);
        ASSERT_EQ(imported.result, VK15_OK) << document.name;
        const HostConversion exported = HostExport(imported.output);
        ASSERT_EQ(exported.result, VK15_OK) << document.name;
        const auto parts = ComparablePackage(exported.output);
        ASSERT_FALSE(parts.empty()) << document.name;
        expected.push_back({document.name, std::move(document.bytes), imported.output, parts});
    }

    constexpr int kThreads = 6;
    constexpr int kRounds = 3;
    std::atomic<int> mismatches{0};
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts at another document, so that different conversions overlap.
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    const Expected& e = expected[(i + static_cast<std::size_t>(t)) % expected.size()];
                    const HostConversion imported = HostImport(e.package);
                    const HostConversion exported = HostExport(e.stream);
                    std::string what;
                    if (imported.result != VK15_OK || imported.output != e.stream)
                        what = "import";
                    else if (exported.result != VK15_OK || ComparablePackage(exported.output) != e.exported)
                        what = "export";
                    if (!what.empty()) {
                        ++mismatches;
                        failures[static_cast<std::size_t>(t)] += what + " of " + e.name + "; ";
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(failures[static_cast<std::size_t>(t)].empty()) << "thread " << t << ": " << failures[t];
}

} // namespace
