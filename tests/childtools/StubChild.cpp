// A scripted stand-in for a child tool: stub -Progress<channel> <script>...
// Scripts:
//   records       the command processor's records for three commands, then
//                 the final record; waits for the reader; exits 0
//   result NAME   creates a result block NAME holding "ok", writes the final
//                 record of one command and waits for the reader
//   hold NAME     creates a result block NAME and hangs holding it
//   hang          hangs
//   lock-hang     takes the channel's lock and hangs holding it
//   crash         ends by SIGSEGV
//   exit N        exits with N
//   uff-files BASE  (as Dastrel: stub <script> <base>) writes two outputs of
//                 BASE and a half-written one, then hangs
#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

[[noreturn]] void Hang()
{
    for (;;)
        pause();
}

bool MakeBlock(Utils::CSharedMemory& block, const char* name)
{
    if (!block.Create(GenericUtility::Utf8ToWide(name).c_str(), 2, 0, true))
        return false;
    std::memcpy(block.GetData(), "ok", 2);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Utils::CSharedMemory channel;
    int arg = 1;
    if (arg < argc && std::strncmp(argv[arg], "-Progress", 9) == 0) {
        if (!channel.Open(GenericUtility::Utf8ToWide(argv[arg] + 9).c_str(), true))
            return 250;
        ++arg;
    }
    const std::string script = arg < argc ? argv[arg] : "";
    const char* operand = arg + 1 < argc ? argv[arg + 1] : "";
    const platform::ParentProcess parent;
    if (script == "records") {
        Utils::EditProgressRecord::Write(channel, 3, 0, -1, "Deserialize");
        usleep(300000);
        Utils::EditProgressRecord::Write(channel, 3, 1, 40, "Add");
        usleep(300000);
        Utils::EditProgressRecord::Write(channel, 3, 2, -1, "NoSuchCommand");
        usleep(300000);
        Utils::EditProgressRecord::WriteFinal(channel, 3);
        return Utils::ProgressChannel::WaitForReader(channel, parent, 50) ? 0 : 251;
    }
    if (script == "result") {
        Utils::CSharedMemory block;
        if (!MakeBlock(block, operand))
            return 252;
        Utils::EditProgressRecord::WriteFinal(channel, 1);
        return Utils::ProgressChannel::WaitForReader(channel, parent, 50) ? 0 : 251;
    }
    if (script == "hold") {
        Utils::CSharedMemory block;
        if (!MakeBlock(block, operand))
            return 252;
        Hang();
    }
    if (script == "hang")
        Hang();
    if (script == "lock-hang") {
        channel.GetMutex().Wait(INFINITE);
        Utils::EditProgressRecord::Write(channel, 1, 0, -1, "Add"); // sets the write event
        Hang();
    }
    if (script == "crash")
        std::raise(SIGSEGV);
    if (script == "uff-files") {
        const std::string base = operand;
        const std::string::size_type slash = base.rfind('/');
        const std::string temporary = base.substr(0, slash + 1) + "." + base.substr(slash + 1) + "_3.wav.abcd1234";
        for (const std::string& path : {base + "_0.wav", base + "_2.wav", temporary})
            if (std::FILE* f = std::fopen(path.c_str(), "w"))
                std::fclose(f);
        Hang();
    }
    if (script == "exit")
        return std::atoi(operand);
    return 253;
}
