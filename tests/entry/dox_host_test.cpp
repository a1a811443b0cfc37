// The sample host, run as a program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What one run of the host left behind. A status of -1 means that it did not end by exiting, which
// no real exit code from 0 to 255 can be mistaken for.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// The path in single quotes, for the shell.
std::string Quoted(const fs::path& path)
{
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}

// The words joined by blanks.
std::string Words(std::initializer_list<std::string> words)
{
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty())
            joined += ' ';
        joined += word;
    }
    return joined;
}

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string rather than a failure, so a test that compares two files must first make sure that they
// hold something.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own temporary directory, in which the inputs, the outputs and the captured
// streams lie. A test can therefore list the directory to prove that the host left nothing extra.
class DoxHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the directory's real name is known only after
        // the call, and dir_ is set from the changed string.
        std::string pattern = (fs::temp_directory_path() / "dox-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the host through the shell, which splits the arguments at blanks, so paths have to come
    // through Quoted. Both streams go to files in dir_ and are read back once the host has ended.
    Outcome Run(const std::string& arguments) const
    {
        const fs::path out = dir_ / ".stdout";
        const fs::path err = dir_ / ".stderr";
        const std::string command = "'" VK15_BINARY_DIR "/dox-host' " + arguments + " >'" + out.string() +
                                    "' 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        Outcome outcome;
        outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        outcome.out = ReadText(out);
        outcome.err = ReadText(err);
        // The captures go before the test looks at the directory, since Files lists names that
        // begin with a dot too.
        fs::remove(out);
        fs::remove(err);
        return outcome;
    }

    fs::path Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path path = dir_ / name;
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the host runs.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir_;
};

TEST_F(DoxHost, HelpAndInfo)
{
    const Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: dox-host"), std::string::npos);

    const Outcome info = Run("info");
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("lowest version   1400"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("highest version  1500"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("fixed values     1 4 0 31 33"), std::string::npos) << info.out;
}

TEST_F(DoxHost, WrongUsageIs64)
{
    // The files a and b need not exist: a read failure would give 4, so 64 shows that the command
    // line is judged first.
    for (const char* arguments :
         {"", "frobnicate", "import onlyone", "info extra", "import a b c", "import a b --host-version",
          "import a b --host-version x", "--verbose info", "import a b --input", "import a b --input disk",
          "export a b --output pointer"}) {
        const Outcome outcome = Run(arguments);
        EXPECT_EQ(outcome.status, 64) << arguments;
        EXPECT_EQ(outcome.err.rfind("dox-host: ", 0), 0u) << arguments;
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << arguments;
    }
}

TEST_F(DoxHost, FailuresLeaveTheOutputAlone)
{
    const fs::path existing = Write("out.bin", "keep me");
    const std::string out = Quoted(existing);

    // Its own read failures: 4, one line.
    for (const fs::path& input : {dir_ / "absent.docx", dir_}) {
        // The second input is the directory itself, which exists but cannot be read as a file.
        const Outcome unreadable = Run(Words({"import", Quoted(input), out}));
        EXPECT_EQ(unreadable.status, 4) << input;
        EXPECT_EQ(std::count(unreadable.err.begin(), unreadable.err.end(), '\n'), 1) << unreadable.err;
    }

    // The filter's refusal: its result code, and neither a partial file nor a changed one.
    const fs::path junk = Write("junk.docx", "this is no package");
    for (const char* command : {"import", "export", "roundtrip"}) {
        const Outcome refused = Run(Words({command, Quoted(junk), out}));
        EXPECT_NE(refused.status, 0) << command;
        EXPECT_NE(refused.status, 64) << command;
        EXPECT_NE(refused.err.find("dox-host: "), std::string::npos) << command;
    }
    // Checked once after both loops, so the text has survived two failed reads and three refusals.
    EXPECT_EQ(ReadText(existing), "keep me");
    EXPECT_EQ(Files(), (std::vector<std::string>{"junk.docx", "out.bin"}));
}

TEST_F(DoxHost, WriteFailureIs5)
{
    const fs::path sample = fs::path(VK15_SOURCE_DIR) / "samples" / "hello.docx";
    if (!fs::exists(sample))
        GTEST_SKIP() << "no sample document";
    // This first import shows that the sample converts, so that the failure below can only come
    // from writing. It also makes hello.bin, the one name in the final list.
    const Outcome converted = Run(Words({"import", Quoted(sample), Quoted(dir_ / "hello.bin")}));
    if (converted.status != 0)
        GTEST_SKIP() << "the import does not convert the sample yet";
    const Outcome failed = Run(Words({"import", Quoted(sample), Quoted(dir_ / "no" / "such" / "dir.bin")}));
    EXPECT_EQ(failed.status, 5);
    EXPECT_EQ(Files(), (std::vector<std::string>{"hello.bin"}));
}

TEST_F(DoxHost, EveryWayOfPassingThePackageGivesTheSameBytes)
{
    const fs::path sample = fs::path(VK15_SOURCE_DIR) / "samples" / "hello.docx";
    ASSERT_TRUE(fs::exists(sample));
    for (const char* input : {"handle", "file", "pointer"}) {
        const fs::path out = dir_ / (std::string(input) + ".bin");
        const Outcome imported = Run(Words({"import", "--input", input, Quoted(sample), Quoted(out)}));
        ASSERT_EQ(imported.status, 0) << input << ": " << imported.err;
    }
    const std::string stream = ReadText(dir_ / "handle.bin");
    // Without this, three empty or absent files would count as equal.
    EXPECT_FALSE(stream.empty());
    EXPECT_EQ(ReadText(dir_ / "file.bin"), stream);
    EXPECT_EQ(ReadText(dir_ / "pointer.bin"), stream);

    for (const char* output : {"handle", "file"}) {
        const fs::path out = dir_ / (std::string(output) + ".docx");
        const Outcome exported =
            Run(Words({"export", "--output", output, Quoted(dir_ / "handle.bin"), Quoted(out)}));
        ASSERT_EQ(exported.status, 0) << output << ": " << exported.err;
    }
    const std::string package = ReadText(dir_ / "handle.docx");
    // A ZIP archive with entries starts with these four bytes, the signature of a local file
    // header.
    EXPECT_EQ(package.rfind("PK\x03\x04", 0), 0u);
    EXPECT_EQ(ReadText(dir_ / "file.docx"), package);
    // Nothing but the outputs is left behind.
    EXPECT_EQ(Files(), (std::vector<std::string>{"file.bin", "file.docx", "handle.bin", "handle.docx",
                                                 "pointer.bin"}));
}

} // namespace
