/*
 * Locates a child tool beside the program and turns run results into message texts. GetToolFile
 * builds the path and leaves the check to CheckToolFile; ShowToolRunError displays what
 * ToolRunErrorText returns, and an empty text shows no box.
 */
#include "ChildTools/ToolFile.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/FileSystem.h"
#include "platform/ui/MessageBox.h"

namespace Utils {

namespace {
enum : UINT { kLoadResultFailed = 3, kToolFileMissing = 32, kToolNotStarted = 33 };

void Show(const std::string& text)
{
    if (!text.empty())
        AfxMessageBox(GenericUtility::Utf8ToWide(text), MB_OK | MB_ICONEXCLAMATION);
}
} // namespace

bool GetToolFile(std::string& path, const char* toolName, const char* caption)
{
    // The path is filled in even when the file turns out to be missing.
    path = GenericUtility::GetModuleDirectory() + toolName;
    return CheckToolFile(path, caption);
}

bool CheckToolFile(const std::string& path, const char* caption)
{
    if (platform::FileExists(path))
        return true;
    // A null caption makes this a silent check.
    if (caption)
        Show(GenericUtility::FormatResourceString(kToolFileMissing, caption, path.c_str()));
    return false;
}

std::string ToolRunErrorText(ToolRunResult result, const std::string& toolPath)
{
    if (result == ToolRunResult::NotStarted)
        return GenericUtility::FormatResourceString(kToolNotStarted, toolPath.c_str());
    if (result == ToolRunResult::LoadFailed)
        return GenericUtility::LoadResourceString(kLoadResultFailed);
    // Covers a failed tool, a cancel and success alike.
    return {};
}

void ShowToolRunError(ToolRunResult result, const std::string& toolPath) { Show(ToolRunErrorText(result, toolPath)); }

} // namespace Utils
