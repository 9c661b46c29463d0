/*
 * Checks a message channel over a Unix socket in XDG_RUNTIME_DIR. A sender passes a tag and data,
 * ServeOne takes one message and gives it to a handler, and the handler's bool returns to the
 * sender as Accepted or Refused. Since the sender waits for that answer, Exchange runs it on a
 * second thread while the test serves. The fixture moves the runtime folder to a temporary one, so
 * the fixed name cannot meet another receiver.
 */
#include "platform/core/LocalChannel.h"

#include "UnixSocket.h"
#include "tests/support/TempFolder.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr const char* kName = "KorvexTest";

class LocalChannel : public korvex_test::TempFolderTest {
protected:
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        // Copied before setenv, which may overwrite the text that getenv points to.
        if (const char* v = std::getenv("XDG_RUNTIME_DIR"))
            saved = v;
        ::chmod(Folder().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Folder().c_str(), 1);
    }
    void TearDown() override
    {
        if (saved.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    }

    // Sends from another thread while this one serves; the sender's result.
    platform::LocalSendResult Exchange(platform::LocalChannelServer& server, std::uint32_t tag,
                                       std::vector<std::uint8_t> data, const platform::LocalChannelServer::Handler& h)
    {
        platform::LocalSendResult result{};
        // The thread refers to locals of this call, so it has to be joined before the return; the
        // join also makes its write to result visible here.
        std::thread sender([&] { result = platform::SendLocalMessage(kName, tag, data, 10000); });
        pollfd p{server.Descriptor(), POLLIN, 0};
        // Not a fatal check: leaving here with the thread still joinable would end the whole
        // program in its destructor.
        EXPECT_EQ(::poll(&p, 1, 10000), 1);
        server.ServeOne(1024, 10000, h);
        sender.join();
        return result;
    }

    std::string saved;
};

TEST_F(LocalChannel, MessageAndAnswer)
{
    auto server = platform::LocalChannelServer::Listen(kName);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->Path(), Folder().string() + "/KorvexTest.sock");
    struct stat st {};
    // lstat looks at the path itself, so a symbolic link to a socket would not pass.
    ASSERT_EQ(::lstat(server->Path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // Connecting on Linux needs write access to the socket file, so 0600 shuts out other ordinary
    // users.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::uint32_t gotTag = 0;
    std::vector<std::uint8_t> got;
    const auto keep = [&](std::uint32_t tag, std::span<const std::uint8_t> data) {
        gotTag = tag;
        // Copied, since the span need not outlive the call.
        got.assign(data.begin(), data.end());
        return true;
    };
    EXPECT_EQ(Exchange(*server, 100, {1, 2, 3}, keep), platform::LocalSendResult::Accepted);
    EXPECT_EQ(gotTag, 100u);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3}));

    const auto refuse = [](std::uint32_t, std::span<const std::uint8_t>) { return false; };
    EXPECT_EQ(Exchange(*server, 7, {}, refuse), platform::LocalSendResult::Refused);
}

TEST_F(LocalChannel, TooLargeACountIsRefusedUnread)
{
    auto server = platform::LocalChannelServer::Listen(kName);
    ASSERT_TRUE(server);
    bool called = false;
    // The assignment yields true, so a handler that ran by mistake would also turn the answer into
    // Accepted.
    const auto h = [&](std::uint32_t, std::span<const std::uint8_t>) { return called = true; };
    // Far more than the socket buffers hold, so the sender is still writing
    // when the receiver answers and hangs up.
    EXPECT_EQ(Exchange(*server, 100, std::vector<std::uint8_t>(4 << 20, 'a'), h), platform::LocalSendResult::Refused);
    EXPECT_FALSE(called);
}

TEST_F(LocalChannel, ASenderThatStallsIsDropped)
{
    auto server = platform::LocalChannelServer::Listen(kName);
    ASSERT_TRUE(server);
    const int fd = app_test::Connect(server->Path());
    ASSERT_GE(fd, 0);
    // The value 100 in four bytes, low byte first, then two bytes that do not complete the
    // message.
    const std::uint8_t half[6] = {100, 0, 0, 0, 2, 0};
    ASSERT_EQ(::write(fd, half, sizeof half), 6);
    bool called = false;
    // fd is still open when the 50 ms run out, so the wait ends the read and not a hang-up.
    EXPECT_FALSE(
        server->ServeOne(1024, 50, [&](std::uint32_t, std::span<const std::uint8_t>) { return called = true; }));
    EXPECT_FALSE(called);
    ::close(fd);
    // Nothing else waits: serving finds no one.
    EXPECT_FALSE(server->ServeOne(1024, 50, [](std::uint32_t, std::span<const std::uint8_t>) { return true; }));
}

TEST_F(LocalChannel, StaleSocketIsReplacedAndMissingReceiverIsTold)
{
    const std::string path = platform::LocalChannelPath(kName);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(platform::SendLocalMessage(kName, 100, {}, 1000), platform::LocalSendResult::NoReceiver);
    app_test::LeaveStaleSocket(path);
    // A socket file that nobody listens on gives the same answer as no file at all.
    EXPECT_EQ(platform::SendLocalMessage(kName, 100, {}, 1000), platform::LocalSendResult::NoReceiver);

    auto server = platform::LocalChannelServer::Listen(kName);
    ASSERT_TRUE(server);
    const auto accept = [](std::uint32_t, std::span<const std::uint8_t>) { return true; };
    // An empty message still reaches the handler, whose true makes it Accepted.
    EXPECT_EQ(Exchange(*server, 100, {}, accept), platform::LocalSendResult::Accepted);
    server.reset();
    EXPECT_NE(::access(path.c_str(), F_OK), 0); // removed with its receiver
}

TEST_F(LocalChannel, OnlyPlainNames)
{
    for (const char* bad : {"", "../x", "a/b", "a b", "a.sock"})
        EXPECT_TRUE(platform::LocalChannelPath(bad).empty()) << bad;
    EXPECT_EQ(platform::SendLocalMessage("../x", 100, {}, 100), platform::LocalSendResult::NoReceiver);
}

} // namespace
