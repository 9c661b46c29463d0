// Small services of the whole program: texts, paths, versions, the wait
// cursor and the visual-style binding. Text is UTF-8 in std::string (the
// design's wide strings); paths use "/" and folders end in "/".
#pragma once

#include "platform/core/FileSystem.h"
#include "platform/core/System.h"
#include "platform/core/WinTypes.h"

#include <cstdarg>
#include <string>
#include <string_view>

namespace GenericUtility {

inline constexpr const char* kProductName = "Korvex";

// printf-style formatting, always in the "C" locale whatever the user's
// locale is (a decimal point, never a comma).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

// The string-table entry of the resource module in use; empty when missing.
std::string LoadResourceString(UINT id);
// The entry used as the format. A language table's entry is used only when
// its conversions match the program's own entry for that id; otherwise the
// program's own entry serves, so a faulty translation cannot misread the
// arguments.
std::string FormatResourceString(UINT id, ...);

// Full path of the program file; "./Korvex" when it cannot be read.
std::string GetModulePath();
// The program's folder, ending in "/".
std::string GetModuleDirectory();
// The beginning of every work folder's path: the temporary folder followed
// by "$Korvex$". tempFolder receives the temporary folder used.
std::string GetWorkRootPrefix(std::string* tempFolder = nullptr);
// This process's work folder: the prefix, the process id in upper-case
// hexadecimal, "/". When that name is taken by something that is not a
// folder of this user (say, a link planted in a shared /tmp), "-1", "-2", ...
// follow the id.
std::string GetWorkDirectory();

// Each of \ / : * ? " < > | becomes "_".
std::string MakeValidFileName(std::string_view name);
// name + extension as one file name the file system takes: the name cut
// between two UTF-8 characters so that the whole is at most
// platform::kMaxFileNameBytes long; the extension is kept.
std::string FitFileName(std::string_view name, std::string_view extension);
// Deletes a folder tree without following links (see there).
using platform::DeleteDirectoryTree;

// A path as drive (always empty here), directory (up to and including the
// last "/"), name and extension (from the last dot of the file name, dot
// included).
class CSplitPath {
public:
    explicit CSplitPath(std::string_view path);

    CSplitPath& SetName(const char* name) { return SetName(std::string_view(name ? name : "")); }
    CSplitPath& SetName(std::string_view name);
    CSplitPath& SetExtension(const char* extension)
    {
        return SetExtension(std::string_view(extension ? extension : ""));
    }
    // A dot is put in front when missing.
    CSplitPath& SetExtension(std::string_view extension);
    std::string GetPath() const;

    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
};

struct CFileVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    DWORD revision = 0;
};

// Linux files carry no version block. The program's own file has the
// version its program registers as resource "VERSION" "1" (four
// little-endian 32-bit words); any other file gives false.
bool GetFileVersion(CFileVersion& out, const std::string& path);

class COSVersion {
public:
    // What the system reports: a current Windows NT version, so that no
    // branch for an old system runs.
    COSVersion();
    COSVersion(const platform::OsVersionInfo& info, const CFileVersion& kernel, const CFileVersion& user,
               const CFileVersion& gdi);

    // Class 0..12 (12: 10.0 and later; 8: 6.0, the first that users test for).
    int GetWindowsVersion(bool byFileVersions) const;

    platform::OsVersionInfo info;
    CFileVersion files[3]; // Kernel32, User32, Gdi32
};

const COSVersion& GetOSVersion();

// Shows the wait cursor while it lives. The window layer installs the hooks
// that show and hide it (counted there); without hooks it does nothing.
class CWaitCursorGuard {
public:
    explicit CWaitCursorGuard(bool active);
    ~CWaitCursorGuard();
    CWaitCursorGuard(const CWaitCursorGuard&) = delete;
    CWaitCursorGuard& operator=(const CWaitCursorGuard&) = delete;

    static void SetHooks(void (*begin)(), void (*end)());

private:
    bool m_begun = false;
};

// The visual-style functions. Linux has no such library (the tool kit's
// styles draw themed controls), so nothing is ever bound and callers take
// their plain drawing paths.
class CThemeLibrary {
public:
    struct Margins {
        int cxLeftWidth;
        int cxRightWidth;
        int cyTopHeight;
        int cyBottomHeight;
    };

    bool IsThemeActive() const;
    HRESULT GetThemeMargins(void* theme, int propertyId, Margins* out) const;

    platform::Module module = nullptr;
    void* isThemeActive = nullptr;
    void* isAppThemed = nullptr;
    void* setThemeAppProperties = nullptr;
    void* openThemeData = nullptr;
    void* closeThemeData = nullptr;
    void* drawThemeBackground = nullptr;
    void* getThemeMargins = nullptr;
};

// The process-wide binding; the first call's flag decides, later ones do not.
CThemeLibrary& GetThemeLibrary(bool load);

} // namespace GenericUtility
