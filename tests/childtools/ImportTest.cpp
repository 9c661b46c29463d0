// MP3 import through the real Quillet and UFF import through the real
// Dastrel, their command lines, and the queue of MP3 imports.
#include "ChildTools/Mp3Import.h"
#include "ChildTools/UffImport.h"
#include "FakeProgress.h"
#include "TestResources.h"

#include "../dastrel/UffFixture.h"
#include "common/Utils/PcmBlock.h"
#include "platform/core/Process.h"
#include "tests/support/ForkedRun.h"
#include "tests/support/WavData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Utils::ToolRunResult;

// The record of one accepted load, kept so that a test can check it after the import has dropped
// its block or deleted its file.
struct Loaded {
    std::string name;
    std::string dataName;
    std::vector<unsigned char> pcm; // from a block; empty for files
    bool select = false;
};

// Stands in for the window's list and accepts an item just when its sound can be read at the
// moment of the call. A refusal is 0; an accepted item gets an index above 10.
struct FakeImportData : Utils::IImportData {
    std::uint64_t LoadWaveIntoList(const std::string& name, const std::string& dataName, bool select,
                                   Utils::CSharedMemory* block) override
    {
        Loaded item{name, dataName, {}, select};
        if (block) {
            // A block without mapped data is refused like an unreadable one, with 0 and no entry
            // in loaded.
            if (!block->GetData())
                return 0;
            // Held until the bytes are copied below, because Read hands back a pointer and a
            // length rather than a copy.
            Utils::CSharedMemory::Lock lock(*block);
            Utils::PcmBlockHeader header{};
            const unsigned char* pcm = nullptr;
            std::uint32_t bytes = 0;
            if (!Utils::PcmBlock::Read(*block, header, pcm, bytes))
                return 0;
            // Copied into the record, so the comparison in a test does not depend on how long the
            // block lives.
            item.pcm.assign(pcm, pcm + bytes);
        } else {
            struct stat st {};
            // The file must exist and hold something now. An importer may delete its work files
            // after loading, so a later check could not tell a good file from one that was never
            // written.
            if (::stat(name.c_str(), &st) != 0 || st.st_size == 0)
                return 0;
        }
        loaded.push_back(item);
        // The first item gets 11 and the second 12. The offset keeps an index apart from the
        // refusal value 0 and from a plain count, so a test that finds 11 in selected knows it
        // came from here.
        return 10 + loaded.size();
    }
    void SelectItem(std::uint64_t index) override { selected = index; }
    // The newest path goes to the front, so recent reads from last added to first added.
    void AddRecentFile(const std::string& path) override { recent.insert(recent.begin(), path); }
    void SaveRecentFiles() override { ++recentSaved; }

    std::vector<Loaded> loaded;
    std::uint64_t selected = 0;
    std::vector<std::string> recent;
    int recentSaved = 0;
};

// Gives the tests of one process a common folder, kept apart from other processes by the pid. The
// name ends in a slash because callers append file names directly. Nothing here empties it, so
// each test uses file names of its own.
std::string TempFolder()
{
    std::string folder = ::testing::TempDir();
    if (folder.back() != '/')
        folder += '/';
    folder += "childtools_import_" + std::to_string(::getpid()) + "/";
    // The result is not checked because a second call in the same process finds the folder already
    // there.
    mkdir(folder.c_str(), 0700);
    return folder;
}

// Runs a program to its end with its output discarded. Returns 0 for success, 1 when it ran but
// did not succeed, and -1 when it could not be started, so a missing encoder shows up differently
// from a failing one.
int RunTool(const std::vector<std::string>& argv)
{
    platform::ProcessOptions options;
    options.output = options.errors = platform::ChildStream::Discard;
    auto process = platform::Process::Start(argv, options);
    if (!process)
        return -1;
    process->Wait(INFINITE);
    return process->Status().Succeeded() ? 0 : 1;
}

// The PCM bytes of a WAV file's data chunk.
std::vector<unsigned char> WavePcm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Chunks begin at byte 12, after the RIFF tag, the file size and the WAVE tag. The loop goes
    // on while a whole 8-byte chunk header still fits; without a data chunk the result is empty.
    for (std::size_t i = 12; i + 8 <= bytes.size();) {
        // The size is stored with its low byte first: the bytes 10 02 00 00 (hex) give 0x210, or
        // 528.
        const std::uint32_t size = bytes[i + 4] | bytes[i + 5] << 8 | bytes[i + 6] << 16 | bytes[i + 7] << 24;
        // The length is cut to what the file holds, so a header that claims more than was written
        // does not read past the end.
        if (std::string(bytes.begin() + i, bytes.begin() + i + 4) == "data")
            return {bytes.begin() + i + 8, bytes.begin() + i + 8 + std::min<std::size_t>(size, bytes.size() - i - 8)};
        // A chunk of odd length is followed by a pad byte that its size does not count: a size of
        // 5 moves on by 8 + 5 + 1 = 14.
        i += 8 + size + (size & 1);
    }
    return {};
}

// Each test gets a new fixture object, so data and progress start empty, while the folder on disk
// is the same for the whole process.
struct ImportFixture : ::testing::Test {
    static void SetUpTestSuite() { LoadAnalyserResourcesOnce(); }
    std::string folder = TempFolder();
    FakeImportData data;
    FakeProgress progress;
};

TEST(QuilletCommand, EmptyVerbosePlaceAndQuotedNamesKeepTheArgumentCount)
{
    const std::string channel = "-P" + Utils::Mp3ChannelName();
    const std::string block = Utils::Mp3OutputBlockName();
    auto command = Utils::MakeQuilletCommand("/opt/Quillet", false, "/music/a b.mp3");
    // With verbose off, its place stays in the text as a second space after the program, while
    // argv simply has no entry for it.
    EXPECT_EQ(command.commandLine, "\"/opt/Quillet\"  " + channel + " \"/music/a b.mp3\" \"" + block + "\"");
    EXPECT_EQ(command.argv, (std::vector<std::string>{"/opt/Quillet", channel, "/music/a b.mp3", block}));
    command = Utils::MakeQuilletCommand("/opt/Quillet", true, "/music/say \"hi\".mp3");
    // The argv form carries the quotes of the name as they are, with no escaping.
    EXPECT_EQ(command.argv, (std::vector<std::string>{"/opt/Quillet", "-V", channel, "/music/say \"hi\".mp3", block}));
}

TEST_F(ImportFixture, Mp3ImportsWithTheDecoderReferencePcm)
{
    // The quotes in the MP3's name make this run cover the passing of such a name to the child as
    // well as the decoding.
    const std::string wav = folder + "tone.wav", mp3 = folder + "tone \"q\".mp3", reference = folder + "ref.wav";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 2, 44100, 44100));
    ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "128", wav, mp3}), 0);
    // mpg123 decodes the same MP3 independently; its WAV is what the imported samples are compared
    // with.
    ASSERT_EQ(RunTool({"mpg123", "-q", "-w", reference, mp3}), 0);
    const Utils::Mp3ImportSettings settings{KORVEX_BIN_DIR "/Quillet", false, "mp3 のインポート"};
    const auto report = Utils::ImportMp3Files({mp3}, settings, data, progress);
    EXPECT_EQ(report.message, "");
    ASSERT_EQ(data.loaded.size(), 1u);
    // The item is named after the file without its folder and extension, in angle brackets.
    EXPECT_EQ(data.loaded[0].dataName, "<tone \"q\">");
    const auto expected = WavePcm(reference);
    ASSERT_FALSE(expected.empty());
    // The block may carry a zero tail beyond the decoded length.
    ASSERT_GE(data.loaded[0].pcm.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.loaded[0].pcm.begin()));
    EXPECT_EQ(data.recent, std::vector<std::string>{mp3});
    // The fake gives its first item index 11, so this shows that the index returned by the load is
    // the one selected.
    EXPECT_EQ(data.selected, 11u);
    EXPECT_EQ(data.recentSaved, 1);
}

TEST_F(ImportFixture, Mp3FailuresAreListed)
{
    const Utils::Mp3ImportSettings settings{KORVEX_BIN_DIR "/Quillet", false, "mp3 のインポート"};
    const std::string missing = folder + "missing.mp3";
    auto report = Utils::ImportMp3Files({missing}, settings, data, progress);
    // One failed file gives the conversion message with its path; two or more are listed under the
    // more general import message, one path to a line, as the next call shows.
    EXPECT_EQ(report.message, "mp3 から wav への変換に失敗しました。\n\n" + missing);
    report = Utils::ImportMp3Files({missing, folder + "other.mp3"}, settings, data, progress);
    EXPECT_EQ(report.message, "mp3 のインポートに失敗しました。\n\n" + missing + "\n" + folder + "other.mp3");
    const Utils::Mp3ImportSettings absent{"/nonexistent/Quillet", false, "x"};
    report = Utils::ImportMp3Files({missing}, absent, data, progress);
    // A decoder that cannot be started has a message of its own, and just its beginning is
    // compared.
    EXPECT_EQ(report.message.rfind("コマンドの起動に失敗しました。", 0), 0u);
    // The same data served three calls, so the recent list was saved once for each, although
    // nothing was imported.
    EXPECT_EQ(data.recentSaved, 3);
}

TEST(Mp3Queue, AnImportAskedForWhileOneRunsRunsAfterIt)
{
    std::vector<std::string> order;
    // The callback has to reach the queue it is being passed to, so it goes through this pointer,
    // which is set before the first Import calls it.
    Utils::CMp3ImportQueue* self = nullptr;
    Utils::CMp3ImportQueue queue([&](const std::vector<std::string>& paths) {
        order.push_back(paths.front());
        // Files forwarded from another instance while the first import pumps.
        if (paths.front() == "first.mp3")
            self->Import({"second.mp3"});
        // Checked in both runs, and in the first one after the nested Import has returned: the
        // queue must still count as running then.
        EXPECT_TRUE(self->IsRunning());
    });
    self = &queue;
    queue.Import({"first.mp3"});
    // Read after the outer Import has returned, so that call must also have worked through the
    // request made during it.
    EXPECT_EQ(order, (std::vector<std::string>{"first.mp3", "second.mp3"}));
    EXPECT_FALSE(queue.IsRunning());
}

// Writes one dataset for each flag, in order, so an index in the vector is the dataset's position
// in the file. Returns the path so that a call can stand where the path is needed.
std::string UffWithDatasets(const std::string& path, const std::vector<bool>& supported)
{
    std::string text;
    for (bool ok : supported) {
        uff_fixture::Dataset d;
        d.functionType = ok ? 1 : 7; // 7: not a time series
        for (int i = 0; i < 800; ++i)
            d.values.push_back(std::sin(i * 0.1));
        text += uff_fixture::Render(d);
    }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // child reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST_F(ImportFixture, UffDatasetsBecomeItemsNumberedByPositionAndLeaveNoFiles)
{
    struct Case {
        const char* name;
        std::vector<bool> supported;
        std::vector<std::string> items;
    };
    // In the second row dataset 1 is not supported. The items are then 0 and 2, not 0 and 1: a
    // number tells the place in the file, not the count of items so far.
    const Case cases[] = {
        {"three", {true, true, true}, {"<three 0>", "<three 1>", "<three 2>"}},
        {"gap", {true, false, true}, {"<gap 0>", "<gap 2>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImportData local;
        const std::string uff = UffWithDatasets(folder + c.name + ".uff", c.supported);
        const auto report = Utils::ImportUffFile(uff, KORVEX_BIN_DIR "/Dastrel", folder, false, local, progress);
        EXPECT_EQ(report.message, "");
        std::vector<std::string> names;
        for (const auto& item : local.loaded)
            names.push_back(item.dataName);
        EXPECT_EQ(names, c.items);
        EXPECT_TRUE(local.loaded.back().select);
        // With this exit code the positions come from the files found on disk, so an empty list
        // means that no output is left in the folder.
        EXPECT_TRUE(Utils::DastrelOutputPositions(Utils::kDastrelManyFiles, Utils::UffOutputBase(folder)).empty());
    }
}

// This process's standard output and error go into a pipe whose reader has
// gone, with SIGPIPE ignored, as in an analyser run `Korvex 2>&1 | head -c 0`.
// Nothing the test says reaches the terminal meanwhile.
class ReaderGone {
public:
    ReaderGone()
    {
        // What is already buffered goes out to the real output first; left in the buffer, it would
        // end up in the dead pipe.
        std::fflush(stdout);
        std::fflush(stderr);
        int fds[2];
        // Close-on-exec keeps the pipe's own descriptors out of the children. The copies made by
        // dup2 do not carry that flag, so children still inherit the dead pipe as their output and
        // error.
        ok_ = ::pipe2(fds, O_CLOEXEC) == 0;
        if (!ok_)
            return;
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[1]);
        // An ignored signal stays ignored across exec, so a child that writes here gets a write
        // error instead of being ended by SIGPIPE, unless it changes that itself.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~ReaderGone()
    {
        // Flushed while the descriptors still lead to the pipe, so that text from the redirected
        // time does not appear on the terminal later.
        std::fflush(stdout);
        std::fflush(stderr);
        // The flush into a pipe without a reader can fail and leave the error flag set on the
        // stream.
        std::clearerr(stdout);
        std::clearerr(stderr);
        ::dup2(out_, STDOUT_FILENO);
        ::dup2(err_, STDERR_FILENO);
        ::close(out_);
        ::close(err_);
        // The constructor fills previous_ only once it has the pipe; without one there is no old
        // action to put back.
        if (ok_)
            ::sigaction(SIGPIPE, &previous_, nullptr);
    }
    // A copy would restore and close the same saved descriptors a second time.
    ReaderGone(const ReaderGone&) = delete;
    ReaderGone& operator=(const ReaderGone&) = delete;
    bool Ok() const { return ok_; }

private:
    // These initialisers run before the constructor's body, so they save the real output and error
    // before dup2 replaces them.
    int out_ = ::dup(STDOUT_FILENO);
    int err_ = ::dup(STDERR_FILENO);
    struct sigaction previous_ {};
    bool ok_ = false;
};

// With the debug console on, the children write into the analyser's own
// output; its reader gone, they run on as the analyser does and the imports
// succeed. They died at their first line before.
TEST_F(ImportFixture, ImportsWithTheConsoleOnOutliveAReaderOfItsOutputGone)
{
    const std::string wav = folder + "gone.wav", mp3 = folder + "gone.mp3";
    ASSERT_TRUE(korvex_test::WriteSineWav(wav, 1, 8000, 8000));
    ASSERT_EQ(RunTool({"lame", "--quiet", "-b", "32", wav, mp3}), 0);
    const std::string uff = UffWithDatasets(folder + "gone.uff", {true});
    const struct {
        const char* kind;
        std::function<std::string(FakeImportData&)> import;
    } cases[] = {
        {"mp3",
         [&](FakeImportData& into) {
             const Utils::Mp3ImportSettings settings{KORVEX_BIN_DIR "/Quillet", true, "mp3 のインポート"};
             return Utils::ImportMp3Files({mp3}, settings, into, progress).message;
         }},
        {"uff",
         [&](FakeImportData& into) {
             return Utils::ImportUffFile(uff, KORVEX_BIN_DIR "/Dastrel", folder, true, into, progress).message;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        FakeImportData into;
        std::string message;
        // Carried out of the inner block, because the checks must wait until the destructor has
        // restored the output; a failure printed earlier would be lost in the pipe.
        bool redirected = false;
        {
            ReaderGone gone;
            redirected = gone.Ok();
            if (redirected)
                message = c.import(into);
        }
        ASSERT_TRUE(redirected);
        EXPECT_EQ(message, "");
        EXPECT_EQ(into.loaded.size(), 1u);
    }
}

TEST_F(ImportFixture, UffWithoutSupportedDatasetGivesMessage17)
{
    const std::string uff = UffWithDatasets(folder + "none.uff", {false});
    const auto report = Utils::ImportUffFile(uff, KORVEX_BIN_DIR "/Dastrel", folder, false, data, progress);
    EXPECT_EQ(report.message.rfind("UFF から wav への変換に失敗しました。", 0), 0u);
    EXPECT_TRUE(data.loaded.empty());
}

// Dastrel ends alike for a file without a dataset it converts and for one
// whose datasets it could not write: a work folder that takes no file is said
// as such, naming it, and the file is not blamed. Each place is tried in a
// child: a full tmpfs in a mount namespace of the child's own (a row skipped
// where mounts are refused), and a folder of the user's own that refuses
// writes (as "nobody" when the test runs as the super-user, who writes
// anywhere).
TEST_F(ImportFixture, AWorkFolderThatTakesNoFileIsSaidAsSuchNotBlamedOnTheFile)
{
    enum class Place { FullTmpfs, RefusingWrites };
    // Differs from the codes the child uses otherwise: 0 for reported, 10 for rights not dropped
    // and 11 for a failed report.
    constexpr int kSkipped = 77;
    const bool root = ::geteuid() == 0;
    // "nobody" reaches the file, the program and the folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    const std::string uff = UffWithDatasets(folder + "one.uff", {true});
    ASSERT_EQ(::chmod(uff.c_str(), 0644), 0);
    const struct {
        const char* what;
        Place place;
    } cases[] = {{"a full tmpfs", Place::FullTmpfs}, {"a folder refusing writes", Place::RefusingWrites}};
    int tried = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string work = folder + (c.place == Place::FullTmpfs ? "full/" : "refusing/");
        ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
        if (c.place == Place::RefusingWrites) {
            if (root) {
                // 65534 is the user the child turns into below, so the folder is that user's own
                // and its mode alone refuses the write.
                ASSERT_EQ(::chown(work.c_str(), 65534, 65534), 0);
            }
            // The owner may list and enter the folder but not create files in it.
            ASSERT_EQ(::chmod(work.c_str(), 0500), 0);
        }
        // The mount namespace and the change of user affect just the forked child; the test
        // process keeps its rights for the next row.
        const korvex_test::ForkedRun run = korvex_test::RunForked([&](int out) {
            if (c.place == Place::FullTmpfs) {
                // Private first, so that nothing mounted here reaches the system's namespace.
                if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    ::mount("korvex-full", work.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0)
                    return kSkipped;
                // Filled to the last page.
                std::FILE* fill = std::fopen((work + "fill").c_str(), "wb");
                const std::string page(4096, 'f');
                // Each 4096-byte page is flushed at once, because a full disk may show only when
                // the buffer is written out. The first short write or failed flush ends the loop.
                while (fill && std::fwrite(page.data(), 1, page.size(), fill) == page.size() &&
                       std::fflush(fill) == 0) {
                }
                if (fill)
                    std::fclose(fill);
            } else if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
                // A child still running as the super-user could write to the folder after all, so
                // the row ends here instead of giving a false result.
                return 10;
            }
            FakeImportData local;
            FakeProgress childProgress;
            const auto report = Utils::ImportUffFile(uff, KORVEX_BIN_DIR "/Dastrel", work, false, local, childProgress);
            // A loaded item adds a line to the text, so the parent's single comparison also fails
            // if something was imported despite the error.
            return korvex_test::SayAll(out, report.message + (local.loaded.empty() ? "" : "\nloaded")) ? 0 : 11;
        });
        ::chmod(work.c_str(), 0700);
        if (run.ExitedWith(kSkipped))
            continue;
        // Counts the rows that really ran, so that a run in which all were skipped is reported as
        // skipped, not passed.
        ++tried;
        ASSERT_EQ(run.ExitCode(), 0) << "the child could not drop its rights (10) or report (11)";
        EXPECT_EQ(run.said,
                  "\"" + work + "\" の書き込みに失敗しました。\n\nディスク容量、アクセス権を確認してください。");
    }
    if (tried == 0)
        GTEST_SKIP() << "no place could be made";
}

// A Dastrel ended by a signal failed to run; the file's datasets are not to blame.
TEST_F(ImportFixture, UffImportByACrashedDastrelReportsAFailedRun)
{
    // The stub takes the UFF path's place as its script.
    const auto report = Utils::ImportUffFile("crash", KORVEX_STUB_CHILD, folder, false, data, progress);
    EXPECT_EQ(report.message, "コマンドの実行に失敗しました。");
    EXPECT_TRUE(data.loaded.empty());
}

TEST_F(ImportFixture, CancelledUffImportRemovesWhatTheChildWrote)
{
    progress.onProgress = [](FakeProgress& p) {
        // The fifth Progress call sets stop before it returns, so that same call already tells the
        // import to end.
        if (p.positions.size() == 5)
            p.Cancel();
    };
    // The stub takes the UFF path's place as its script.
    const auto report = Utils::ImportUffFile("uff-files", KORVEX_STUB_CHILD, folder, false, data, progress);
    // A cancel is the user's choice and not a failure, so there is no message.
    EXPECT_EQ(report.message, "");
    EXPECT_TRUE(data.loaded.empty());
    std::vector<std::string> left;
    if (DIR* dir = opendir(folder.c_str())) {
        // Looks for work names anywhere in the folder instead of asking for known positions, so
        // output under an unexpected number is found too.
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name).find("$Korvex$") != std::string::npos)
                left.push_back(entry->d_name);
        closedir(dir);
    }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(left.empty()) << left.front();
}

TEST(DastrelExitCode, PositionsToTry)
{
    const std::string folder = TempFolder();
    const std::string base = folder + "$Korvex$T";
    // Positions 0, 3 and 300 are well formed. The others must be passed over: a leading zero, a
    // letter, and a further extension after .wav.
    for (const char* name : {"_0.wav", "_3.wav", "_300.wav", "_03.wav", "_x.wav", "_1.wav.tmp"})
        std::ofstream(base + name) << "x";
    EXPECT_EQ(Utils::DastrelOutputPositions(0, base), std::vector<unsigned>{});
    // A small code is a count: 3 gives 0, 1 and 2 without regard to the disk, where of these only
    // 0 exists.
    EXPECT_EQ(Utils::DastrelOutputPositions(3, base), (std::vector<unsigned>{0, 1, 2}));
    // Here the code does not serve as a count, and the folder is searched instead, which is how
    // position 300 can turn up. The result is in rising order.
    EXPECT_EQ(Utils::DastrelOutputPositions(255, base), (std::vector<unsigned>{0, 3, 300}));
    // A killed child gives no positions, although matching files are there.
    EXPECT_EQ(Utils::DastrelOutputPositions(Utils::kChildKilledExitCode, base), std::vector<unsigned>{});
}

} // namespace
