// A designer's level file and its goal list, fed to the real program: every bad file gets a
// message naming the file and the place, and none crashes, hangs or fills the memory.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A sound level for the rows whose fault lies in the goal list.
constexpr const char* kLevel = "MODE 0\nSIZE 3/3\nLIMIT 0/20\nSTARS 100/200/300\n11 11 11\n11 11 11\n11 11 11\n";
// A sound goal list for the rows whose fault lies in the level text.
constexpr const char* kGoals = R"({ "targets": [ { "type": 0, "icon": "score", "targetCount": 100 } ] })";

struct Result {
    // The exit code, 128 plus the signal number after a kill, or -1 if the command could not be
    // started.
    int status;
    std::string output;
};

// A hang shows as status 124 from `timeout` rather than as a test that never ends.
Result RunGame(const std::string& args) {
    // Input from /dev/null keeps the program from waiting on a terminal, and 2>&1 puts error
    // messages into the one stream popen reads.
    const std::string cmd = "timeout 60 " + std::string(PW_PROGRAM) + " " + args + " </dev/null 2>&1";
    Result r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    // Closing comes after the read loop has met the end of the output, and it waits for the
    // command to finish.
    const int raw = ::pclose(p);
    // A death by signal 11 gives 139, which cannot pass for the 1 or 2 a refused file should
    // return.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return r;
}

struct LevelFileTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pw-levelfile-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Binary mode writes the bytes as given, so the lines and columns in the messages match the
    // text in the table.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
};

TEST_F(LevelFileTest, EachBadFileIsNamedWithItsPlace) {
    enum class Make { Text, Fifo, DevZero, Folder, Huge };
    struct Case {
        const char* name;
        Make levelKind;
        // Used for Make::Text alone; the other kinds ignore it.
        const char* level;
        Make goalKind;
        const char* goals;
        // 1 where the contents were read and found wrong, 2 where the file itself could not be
        // taken.
        int status;
        const char* message; // after the folder's path
    };
    // Columns count from 1. In the one-line goal lists the key "targetCount" starts at column 46
    // and its value at 61, so the wrong type is reported at the key and the number out of range at
    // the value.
    const Case cases[] = {
        {"badcell", Make::Text, "MODE 0\nSIZE 3/1\n11 1x 11\nSTARS 1/2/3\n", Make::Text, kGoals, 1,
         "/badcell.txt line 3, column 4: cell \"1x\" must start with two digits"},
        {"wrongtype", Make::Text, kLevel, Make::Text, R"({ "targets": [ { "type": 0, "icon": "score", "targetCount": "100" } ] })", 1,
         "/wrongtype.json line 1, column 46: targets[0]: \"targetCount\" must be a whole number, not string"},
        {"notjson", Make::Text, kLevel, Make::Text, "targets: 100\n", 1, "/notjson.json line 1, column 1: not valid JSON"},
        {"overflow", Make::Text, kLevel, Make::Text, R"({ "targets": [ { "type": 0, "icon": "score", "targetCount": 1e400 } ] })", 1,
         "/overflow.json line 1, column 61: targets[0].targetCount: the number 1e400 is out of range"},
        {"fifo", Make::Fifo, "", Make::Text, kGoals, 2, "/fifo.txt: it is a FIFO, not a regular file"},
        {"zero", Make::Text, kLevel, Make::DevZero, "", 2,
         "the goal list beside the level text: cannot read "},
        {"folder", Make::Folder, "", Make::Text, kGoals, 2, "/folder.txt: it is a folder, not a regular file"},
        {"huge", Make::Text, kLevel, Make::Huge, "", 2, "/huge.json: it has 2097152 bytes, more than the 1 MiB a game file may have"},
    };
    for (const Case& c : cases) {
        const std::string base = c.name;
        // An ASSERT in here leaves just the lambda, not the test.
        auto make = [&](Make kind, const std::string& file, const char* text) {
            const auto path = dir / file;
            switch (kind) {
                case Make::Text: Write(file, text); break;
                case Make::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
                // /dev/zero never ends, so a reader that waited for the end of the file would fill
                // the memory.
                case Make::DevZero: std::filesystem::create_symlink("/dev/zero", path); break;
                case Make::Folder: std::filesystem::create_directory(path); break;
                case Make::Huge:
                    // resize_file needs an existing file. It then grows to 2u << 20 = 2097152
                    // bytes, the figure in the expected message.
                    Write(file, "");
                    std::filesystem::resize_file(path, 2u << 20);
                    break;
            }
        };
        make(c.levelKind, base + ".txt", c.level);
        make(c.goalKind, base + ".json", c.goals);

        // Only the level text is named; the goal list is found beside it by its base name.
        const Result r = RunGame("--headless --frames 30 --data-dir " + (dir / "data").string() + " --level " + (dir / (base + ".txt")).string());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        // The /dev/zero message does not begin with the file's path, so its text is searched for
        // without the folder in front.
        const std::string expected = c.goalKind == Make::DevZero ? std::string(c.message) : dir.string() + c.message;
        EXPECT_NE(r.output.find(expected), std::string::npos) << c.name << ": " << r.output;
    }
}

}  // namespace
