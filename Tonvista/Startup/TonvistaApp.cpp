#include "Startup/TonvistaApp.h"

#include "ChildTools/ForwardedList.h"
#include "ChildTools/SharedNames.h"
#include "Settings/SystemProfile.h"
#include "Startup/CloseOnSignal.h"
#include "Startup/CommandLine.h"
#include "Startup/IniLocation.h"
#include "Startup/LanguageLibrary.h"
#include "Startup/MainWindowRun.h"
#include "Startup/WindowEnvironment.h"
#include "common/DSP/FFT.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "common/ui/GenericUtility/WaitCursor.h"
#include "platform/core/LocalChannel.h"
#include "platform/core/NamedMutex.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr const char* kInstanceName = "Korvex";
// How long a second instance waits for the first to take its files before
// it opens them itself.
constexpr int kForwardTimeoutMs = 5000;
constexpr int kRetryMs = 50;

void InstallWindowEnvironment()
{
    CSystemProfile::Environment env;
    env.isCtrlDown = Startup::IsCtrlDown;
    env.screenSize = Startup::ScreenSize;
    CSystemProfile::SetEnvironment(env);
}

// Reads the INI file and the -i files. A file that exists but cannot be
// read (no permission, a folder, a FIFO or a device in its place, one far too
// large) is reported and skipped; false when that is the INI file, so that the
// defaults standing in for it are never saved over it.
bool LoadSettings(CSystemProfile& profile, const Startup::CommandLine& commandLine)
{
    const auto readable = [](const std::string& path) {
        const Startup::IniState state = Startup::GetIniState(path);
        if (Startup::MayLoad(state))
            return true;
        std::fprintf(stderr, "Korvex: cannot read the settings file %s: %s\n", path.c_str(),
                     Startup::DescribeIniState(state));
        return false;
    };
    const bool iniReadable = readable(CSystemProfile::GetProfileFileName());
    if (iniReadable)
        profile.Load(CSystemProfile::kAll);
    else
        std::fprintf(stderr, "Korvex: the defaults are used, and the settings are not saved in this run\n");
    for (const std::string& extra : commandLine.ExtraIniFiles)
        if (readable(extra))
            profile.Load(CSystemProfile::kViewGraphFlags | CSystemProfile::kSections, extra.c_str());
    return iniReadable;
}

void UseLanguageLibrary(const CSystemProfile& profile)
{
    const std::string name = profile.System.GetResource();
    if (name.empty())
        return;
    std::string error;
    if (!Startup::LoadLanguageLibrary(name, GenericUtility::GetModuleDirectory(), error))
        std::fprintf(stderr, "Korvex: language library: %s; the built-in texts are used\n", error.c_str());
}

// True when the running instance took the list (or refused it: either way
// it answered, and this process ends). The names go absolute: the running
// instance works in a folder of its own. An instance that holds the lock but
// does not listen yet is still starting: it is asked again until the time
// is up.
bool ForwardToRunningInstance(const std::vector<std::string>& files)
{
    std::vector<std::string> absolute;
    for (const std::string& f : files)
        absolute.push_back(Startup::AbsoluteName(f));
    const std::vector<std::uint8_t> payload = Startup::EncodeFileList(Startup::JoinFileList(absolute));
    if (payload.size() > Startup::kMaxFileListBytes)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kForwardTimeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            break;
        switch (platform::SendLocalMessage(kInstanceName, Startup::kFileListTag, payload, static_cast<int>(left))) {
        case platform::LocalSendResult::Accepted:
        case platform::LocalSendResult::Refused:
            return true;
        case platform::LocalSendResult::NoAnswer:
            std::fprintf(stderr, "Korvex: the running instance did not answer; opening the files here\n");
            return false;
        case platform::LocalSendResult::NoReceiver:
            std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMs));
            break;
        }
    }
    std::fprintf(stderr, "Korvex: the running instance takes no files; opening them here\n");
    return false;
}

} // namespace

int CTonvistaApp::InitInstance(const std::vector<std::string>& args)
{
    Startup::CommandLine commandLine;
    commandLine.Parse(args);

    CSystemProfile::SetProfileFileName(Startup::ResolveIniPath(commandLine.IniPath ? &*commandLine.IniPath : nullptr,
                                                               GenericUtility::GetModulePath()));
    InstallWindowEnvironment();
    // Without it every wait-cursor guard of the program shows nothing.
    GenericUtility::InstallWaitCursor();
    CSystemProfile& profile = CSystemProfile::GetCurrent();
    const bool maySave = LoadSettings(profile, commandLine);
    CSystemProfile::SetProfileWritable(maySave);
    // The recent files live in the same INI file, and only where the
    // settings may be written: an unreadable file is never replaced.
    if (maySave)
        GenericUtility::SetRecentFileProfile([] { return CSystemProfile::GetProfileFileName(); });
    UseLanguageLibrary(profile);
    Startup::ApplyVisualStyleSetting(profile);
    DSP::FFTWEnabled = profile.System.EnableFFTW;

    std::vector<std::string> refused;
    const std::string joined = Startup::JoinFileList(commandLine.Files, &refused);
    for (const std::string& name : refused)
        std::fprintf(stderr, "Korvex: a file name with a line break cannot be opened: %s\n", name.c_str());
    // The owner of the lock is the running instance, the one that receives
    // files; a dead process releases it, so it cannot go stale. When the
    // owner has gone while other instances run on, the first to look takes
    // its place.
    bool existed = false;
    const std::unique_ptr<platform::NamedMutex> instance = platform::NamedMutex::Create(kInstanceName, true, existed);
    const bool receives = instance && (instance->IsOwned() || instance->Wait(0) == WAIT_OBJECT_0);
    if (commandLine.Forward && !joined.empty() && existed && !receives && ForwardToRunningInstance(commandLine.Files))
        return 0; // the forwarding process never saves the settings

    // Whatever socket file the receiver finds was left by one that is gone.
    std::unique_ptr<platform::LocalChannelServer> server;
    if (receives) {
        server = platform::LocalChannelServer::Listen(kInstanceName);
        if (!server)
            std::fprintf(stderr, "Korvex: cannot receive files from other instances\n");
    }
    // Names an earlier process with this id left would block the children's.
    Utils::RemoveStaleProcessNames();
    Startup::RunMainWindow(joined, server.get(), closeOnSignal);
    server.reset();

    if (!maySave)
        return 0;
    if (!profile.Save(CSystemProfile::kAll)) {
        std::fprintf(stderr, "Korvex: cannot write the settings file %s\n",
                     CSystemProfile::GetProfileFileName().c_str());
        return 1;
    }
    return 0;
}
