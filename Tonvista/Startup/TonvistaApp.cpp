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
#include "common/GenericUtility/WorkDirectory.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "common/ui/GenericUtility/WaitCursor.h"
#include "platform/core/LocalChannel.h"
#include "platform/core/NamedMutex.h"
#include "platform/core/Profile.h"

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
// large) is reported and skipped. The INI file must also take the save at
// the end: one that cannot is reported too. The notice tells whether this
// run may save: the defaults used when a file could not be read are never
// saved over it.
Startup::SettingsNotice LoadSettings(CSystemProfile& profile, const Startup::CommandLine& commandLine)
{
    const auto readable = [](const std::string& path, Startup::IniState state) {
        if (Startup::MayLoad(state))
            return true;
        std::fprintf(stderr, "Korvex: cannot read the settings file %s: %s\n", path.c_str(),
                     Startup::DescribeIniState(state));
        return false;
    };
    Startup::SettingsNotice notice;
    notice.path = CSystemProfile::GetProfileFileName();
    notice.read = Startup::GetIniState(notice.path);
    if (readable(notice.path, notice.read)) {
        profile.Load(CSystemProfile::kAll);
        notice.write = Startup::GetIniWriteState(notice.path);
        if (notice.write != Startup::IniWriteState::Writable) {
            std::fprintf(stderr, "Korvex: cannot write the settings file %s: %s\n", notice.path.c_str(),
                         Startup::DescribeIniWriteState(notice.write));
            std::fprintf(stderr, "Korvex: the settings are not saved in this run\n");
        }
    } else {
        std::fprintf(stderr, "Korvex: the defaults are used, and the settings are not saved in this run\n");
    }
    for (const std::string& extra : commandLine.ExtraIniFiles)
        if (readable(extra, Startup::GetIniState(extra)))
            profile.Load(CSystemProfile::kViewGraphFlags | CSystemProfile::kSections, extra.c_str());
    return notice;
}

// Why the save at the end wrote nothing. The file is not as it was at the
// start where a save on the way (the option sheet's OK, the recent files)
// wrote it: it holds what the last save that succeeded wrote.
const char* DescribeSaveFailure(platform::IniSaveFailure failure)
{
    switch (failure) {
    case platform::IniSaveFailure::Unreadable:
        return "it can no longer be read as settings, and this save did not touch it";
    case platform::IniSaveFailure::TooLarge:
        return "the settings would make it larger than a settings file can be; it holds what the last successful "
               "save wrote";
    case platform::IniSaveFailure::NotWritten:
        break;
    }
    return "the file or its folder refused the write; it holds what the last successful save wrote";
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
    const Startup::SettingsNotice notice = LoadSettings(profile, commandLine);
    const bool maySave = notice.MaySave();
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

    // Names an earlier process with this id left would block the children's.
    // The first instance also removes what crashed runs left in shared
    // memory, as it removed their work folders: before it listens, so that
    // a running instance others can reach has cleaned up.
    if (GenericUtility::CWorkDirectory::Instance().IsFirstInstance())
        Utils::RemoveDeadProcessNames();
    else
        Utils::RemoveStaleProcessNames();
    // Whatever socket file the receiver finds was left by one that is gone.
    std::unique_ptr<platform::LocalChannelServer> server;
    if (receives) {
        server = platform::LocalChannelServer::Listen(kInstanceName);
        if (!server)
            std::fprintf(stderr, "Korvex: cannot receive files from other instances\n");
    }
    Startup::RunMainWindow(joined, server.get(), closeOnSignal, notice);
    closeOnSignal.WatchWithoutWindow();
    server.reset();

    if (!maySave)
        return 0;
    platform::IniSaveFailure failure = platform::IniSaveFailure::NotWritten;
    if (!profile.Save(CSystemProfile::kAll, nullptr, &failure)) {
        const std::string path = CSystemProfile::GetProfileFileName();
        std::fprintf(stderr, "Korvex: the settings are not saved: cannot write the settings file %s: %s\n",
                     path.c_str(), DescribeSaveFailure(failure));
        // Whoever closed the window reads no standard error; a session that
        // ends the run by a signal waits for no answer.
        if (!closeOnSignal.Caught())
            Startup::ShowClosingNotice(Startup::SaveFailureText(path, failure));
        return 1;
    }
    return 0;
}
