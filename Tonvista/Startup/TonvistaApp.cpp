#include "Startup/TonvistaApp.h"

#include "Settings/SystemProfile.h"
#include "Startup/CloseOnSignal.h"
#include "Startup/CommandLine.h"
#include "Startup/ForwardedList.h"
#include "Startup/IniLocation.h"
#include "Startup/LanguageLibrary.h"
#include "Startup/MainWindowRun.h"
#include "Startup/WindowEnvironment.h"
#include "common/DSP/FFT.h"
#include "common/GenericUtility/AppUtility.h"
#include "platform/core/LocalChannel.h"
#include "platform/core/NamedMutex.h"

#include <cstdio>

namespace {

constexpr const char* kInstanceName = "Korvex";
// How long a second instance waits for the first to take its files before
// it opens them itself.
constexpr int kForwardTimeoutMs = 5000;

void InstallWindowEnvironment()
{
    CSystemProfile::Environment env;
    env.isCtrlDown = Startup::IsCtrlDown;
    env.screenSize = Startup::ScreenSize;
    CSystemProfile::SetEnvironment(env);
}

// Reads the INI file and the -i files; false when the INI file exists but
// cannot be read, so that the defaults standing in for it are never saved
// over it.
bool LoadSettings(CSystemProfile& profile, const Startup::CommandLine& commandLine)
{
    const std::string& ini = CSystemProfile::GetProfileFileName();
    const bool readable = Startup::GetIniState(ini) != Startup::IniState::Unreadable;
    if (!readable)
        std::fprintf(stderr,
                     "Korvex: cannot read the settings file %s; the defaults are used and the file is left as it is\n",
                     ini.c_str());
    profile.Load(CSystemProfile::kAll);
    for (const std::string& extra : commandLine.ExtraIniFiles) {
        if (Startup::GetIniState(extra) == Startup::IniState::Unreadable)
            std::fprintf(stderr, "Korvex: cannot read the settings file %s\n", extra.c_str());
        profile.Load(CSystemProfile::kViewGraphFlags | CSystemProfile::kSections, extra.c_str());
    }
    return readable;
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

// True when a running instance took the list (or refused it: either way it
// answered, and this process ends).
bool ForwardToRunningInstance(const std::string& joined)
{
    const std::vector<std::uint8_t> payload = Startup::EncodeFileList(joined);
    if (payload.size() > Startup::kMaxFileListBytes)
        return false;
    switch (platform::SendLocalMessage(kInstanceName, Startup::kFileListTag, payload, kForwardTimeoutMs)) {
    case platform::LocalSendResult::Accepted:
    case platform::LocalSendResult::Refused:
        return true;
    case platform::LocalSendResult::NoAnswer:
        std::fprintf(stderr, "Korvex: the running instance did not answer; opening the files here\n");
        return false;
    case platform::LocalSendResult::NoReceiver:
        return false;
    }
    return false;
}

} // namespace

int CTonvistaApp::InitInstance(const std::vector<std::string>& args)
{
    Startup::CloseOnSignal closeOnSignal;
    Startup::CommandLine commandLine;
    commandLine.Parse(args);

    CSystemProfile::SetProfileFileName(Startup::ResolveIniPath(commandLine.IniPath ? &*commandLine.IniPath : nullptr,
                                                               GenericUtility::GetModulePath()));
    InstallWindowEnvironment();
    CSystemProfile& profile = CSystemProfile::GetCurrent();
    const bool maySave = LoadSettings(profile, commandLine);
    UseLanguageLibrary(profile);
    DSP::FFTWEnabled = profile.System.EnableFFTW;

    const std::string joined = Startup::JoinFileList(commandLine.Files);
    // The lock marks the running instance for the whole run; a dead
    // process releases it, so it cannot go stale.
    bool existed = false;
    const std::unique_ptr<platform::NamedMutex> instance = platform::NamedMutex::Create(kInstanceName, true, existed);
    if (commandLine.Forward && !joined.empty() && existed && ForwardToRunningInstance(joined))
        return 0; // the forwarding process never saves the settings

    // Only the instance holding the lock receives, so whatever socket file
    // it finds was left by one that is gone.
    std::unique_ptr<platform::LocalChannelServer> server;
    if (instance && instance->IsOwned()) {
        server = platform::LocalChannelServer::Listen(kInstanceName);
        if (!server)
            std::fprintf(stderr, "Korvex: cannot receive files from other instances\n");
    }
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
