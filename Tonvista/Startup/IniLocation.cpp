/*
 * Chooses the path of the settings file, checks whether it can be read and written, and turns the
 * answers into text for the user. Reading and writing are judged apart, and a SettingsNotice joins
 * the two: the run may save only if both allow it. The Describe functions return fixed English
 * phrases, while SettingsNoticeText and SaveFailureText build theirs from string resources.
 */
#include "Startup/IniLocation.h"

#include "Startup/CommandLine.h"

#include "common/GenericUtility/AppUtility.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Profile.h"

namespace Startup {

namespace {

// These must match the identifiers in the string resources, the language libraries' tables
// included.
enum : UINT {
    kNotReadText = 910,
    kNotWrittenText = 911,
    kUnreadableReason = 912,
    kNotRegularReason = 913,
    kTooLargeReason = 914,
    kReadOnlyReason = 915,
    kNoNewFileReason = 916,
    kNotSavedText = 917,
    kRefusedReason = 918,
};

// A read problem comes before a write problem. The only caller has returned already if the run may
// save, so a Missing or Readable file here means that the write state is the obstacle.
UINT ReasonText(const SettingsNotice& notice)
{
    switch (notice.read) {
    case IniState::Unreadable:
        return kUnreadableReason;
    case IniState::NotRegular:
        return kNotRegularReason;
    case IniState::TooLarge:
        return kTooLargeReason;
    case IniState::Missing:
    case IniState::Readable:
        break;
    }
    return notice.write == IniWriteState::ReadOnly ? kReadOnlyReason : kNoNewFileReason;
}

} // namespace

// A null iniArgument means that no -I was given. The choice then depends on the folder's rights at
// the time of the call.
std::string ResolveIniPath(const std::string* iniArgument, const std::string& modulePath)
{
    if (iniArgument)
        return AbsoluteName(*iniArgument);
    GenericUtility::CSplitPath split(modulePath);
    split.SetExtension(".ini");
    const std::string beside = split.GetPath();
    // A module path without a folder part gives an empty directory, which stands for the working
    // folder.
    if (platform::MayWrite(split.directory.empty() ? std::string(".") : split.directory))
        return beside;
    // With no configuration folder known, the path beside the program is returned although it
    // cannot be written; GetIniWriteState reports that later.
    const std::string config = platform::GetConfigFolder();
    if (config.empty())
        return beside;
    const std::string folder = config + "/korvex";
    // MakeFolders makes missing parents private too; the folder itself is
    // made 0700 when missing and left as the user set it otherwise.
    platform::MakeFolders(folder);
    // Returned even if the folder could not be made.
    return folder + "/Korvex.ini";
}

IniState GetIniState(const std::string& path)
{
    // Read as the settings read it: never blocking on a FIFO, never beyond
    // the settings' bound.
    switch (platform::CIniFile(path).GetReadResult()) {
    case platform::ReadFileResult::Read:
        return IniState::Readable;
    case platform::ReadFileResult::Missing:
        return IniState::Missing;
    case platform::ReadFileResult::NotRegular:
        return IniState::NotRegular;
    case platform::ReadFileResult::TooLarge:
        return IniState::TooLarge;
    case platform::ReadFileResult::Failed:
        break;
    }
    // Failed ends up here, and so would a result that the switch does not name: the file counts as
    // unreadable and is not replaced.
    return IniState::Unreadable;
}

bool MayLoad(IniState state) { return state == IniState::Missing || state == IniState::Readable; }

const char* DescribeIniState(IniState state)
{
    switch (state) {
    case IniState::Unreadable:
        return "it cannot be read";
    case IniState::NotRegular:
        return "it is not a regular file";
    case IniState::TooLarge:
        return "it is larger than a settings file can be";
    case IniState::Missing:
    case IniState::Readable:
        break;
    }
    return "";
}

IniWriteState GetIniWriteState(const std::string& path)
{
    // Something other than a regular file counts as ReadOnly, like a write-protected file.
    // NoNewFile is left for a missing file.
    switch (platform::CheckReplaceFileContents(path)) {
    case platform::ReplaceCheck::Allowed:
        return IniWriteState::Writable;
    case platform::ReplaceCheck::NotRegular:
    case platform::ReplaceCheck::ReadOnlyFile:
        return IniWriteState::ReadOnly;
    case platform::ReplaceCheck::NoNewFile:
        break;
    }
    return IniWriteState::NoNewFile;
}

const char* DescribeIniWriteState(IniWriteState state)
{
    switch (state) {
    case IniWriteState::ReadOnly:
        return "it may not be written";
    case IniWriteState::NoNewFile:
        return "it is missing, and its folder takes no new file";
    case IniWriteState::Writable:
        break;
    }
    return "";
}

std::string SettingsNoticeText(const SettingsNotice& notice)
{
    if (notice.MaySave())
        return {};
    const std::string reason = GenericUtility::LoadResourceString(ReasonText(notice));
    // A readable file that is write-protected gets kNotWrittenText with kReadOnlyReason; one that
    // is too large gets kNotReadText with kTooLargeReason. The path is the first argument and the
    // reason the second.
    return GenericUtility::FormatResourceString(MayLoad(notice.read) ? kNotWrittenText : kNotReadText,
                                                notice.path.c_str(), reason.c_str());
}

std::string SaveFailureText(const std::string& path, platform::IniSaveFailure failure)
{
    // Stands for NotWritten, the one failure without a reason text of its own.
    UINT reason = kRefusedReason;
    switch (failure) {
    case platform::IniSaveFailure::Unreadable:
        reason = kUnreadableReason;
        break;
    case platform::IniSaveFailure::TooLarge:
        reason = kTooLargeReason;
        break;
    case platform::IniSaveFailure::NotWritten:
        break;
    }
    // The reason string is a temporary that lives until the call has returned, so its c_str()
    // stays valid throughout.
    return GenericUtility::FormatResourceString(kNotSavedText, path.c_str(),
                                                GenericUtility::LoadResourceString(reason).c_str());
}

} // namespace Startup
