/*
 * Gathers process-wide helpers: formatted texts, the paths of the program and its work folder,
 * file name handling, version queries, and the wait cursor and theme hooks. The path helpers build
 * on one another: GetModuleDirectory splits what GetModulePath returns, and GetWorkDirectory
 * extends GetWorkRootPrefix with the process id. These paths and the system version are found at
 * the first call and kept in function statics, so later changes go unseen. The wait cursor hooks
 * are shared pointers without locking; install them before creating guards.
 */
#include "common/GenericUtility/AppUtility.h"

#include "platform/core/FileSystem.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/core/System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace GenericUtility {

// ---- texts ----

std::string FormatV(const char* format, va_list args) { return platform::FormatCV(format, args); }

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

std::string LoadResourceString(UINT id)
{
    std::string text;
    platform::LoadString(id, text);
    return text;
}

namespace {

// The conversions of a format, each as its flags-stripped length modifier
// and conversion letter ("*" for a star width or precision). Empty
// optional-like result: false when the format holds something that is never
// safe with outside text (%n, positional arguments).
bool Conversions(const std::string& format, std::string& out)
{
    // "%5.2f of %-*ld" gives "f,*,ld,": literal widths vanish because they take no argument, a
    // star stays because it takes an int, and the length stays because it sets the argument's
    // size.
    out.clear();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]))
            ++i;
        for (int part = 0; part < 2; ++part) { // width, then precision
            if (part == 1) {
                if (i >= format.size() || format[i] != '.')
                    break;
                ++i;
            }
            if (i < format.size() && format[i] == '*') {
                out += "*,";
                ++i;
            }
            while (i < format.size() && format[i] >= '0' && format[i] <= '9')
                ++i;
            if (i < format.size() && format[i] == '$')
                return false;
        }
        std::string length;
        while (i < format.size() && std::strchr("hljztLq", format[i]))
            length += format[i++];
        if (i >= format.size())
            return false;
        const char c = format[i];
        if (c == 'n' || !std::strchr("diouxXeEfFgGaAcspC", c))
            return false;
        out += length + c + ',';
    }
    return true;
}

} // namespace

// The text from LoadOwnString sets which arguments are expected. The one from LoadString is used
// just when its conversions match in type and order, since reading an argument as another type is
// undefined. With own text "%d of %s" ("d,s,"), an in-use "%s: %d" ("s,d,") is passed over for the
// own text.
std::string FormatResourceString(UINT id, ...)
{
    std::string own;
    const bool haveOwn = platform::LoadOwnString(id, own);
    std::string inUse;
    if (!platform::LoadString(id, inUse))
        inUse.clear();
    std::string ownConv, useConv;
    const bool ownOk = haveOwn && Conversions(own, ownConv);
    std::string format;
    if (Conversions(inUse, useConv) && ownOk && useConv == ownConv)
        format = inUse;
    else if (ownOk)
        format = own;
    if (format.empty())
        return {};
    va_list args;
    va_start(args, id);
    std::string out = FormatV(format.c_str(), args);
    va_end(args);
    return out;
}

// ---- paths ----

std::string GetModulePath()
{
    // The lambda runs once even when several threads make the first call together. Without a path
    // from the platform, the result is relative to the current directory.
    static const std::string path = [] {
        std::string p = platform::GetModuleFileName();
        return p.empty() ? Format("./%s", kProductName) : p;
    }();
    return path;
}

std::string GetModuleDirectory()
{
    // Emptying name and extension leaves the directory with its closing slash: "/opt/x/app" gives
    // "/opt/x/".
    static const std::string folder = CSplitPath(GetModulePath()).SetName("").SetExtension("").GetPath();
    return folder;
}

std::string GetWorkRootPrefix(std::string* tempFolder)
{
    static const std::string temp = platform::GetTempPath();
    if (tempFolder)
        *tempFolder = temp;
    return Format("%s$%s$", temp.c_str(), kProductName);
}

namespace {

// Free, or already a real folder of this user.
bool UsableWorkName(const std::string& path)
{
    const platform::FileStatus status = platform::GetLinkStatus(path);
    return status.kind == platform::FileKind::Missing ||
           (status.kind == platform::FileKind::Folder && status.ownedByUser);
}

} // namespace

// Names the folder but does not create it. Process 6699 gives the suffix 1A2B; if that name is
// held by a file or by another user's folder, the endings -1, -2 and so on are tried. The choice
// then holds for the whole run.
std::string GetWorkDirectory()
{
    static const std::string folder = [] {
        const std::string base =
            Format("%s%X", GetWorkRootPrefix().c_str(), static_cast<unsigned>(platform::GetCurrentProcessId()));
        std::string candidate = base;
        for (int n = 1; n < 100 && !UsableWorkName(candidate); ++n)
            candidate = Format("%s-%d", base.c_str(), n);
        return candidate + "/";
    }();
    return folder;
}

std::string MakeValidFileName(std::string_view name)
{
    std::string out(name);
    // strchr also matches the terminator of its list, so a zero byte needs its own test and is
    // left alone. Bytes of multibyte UTF-8 characters are above 0x7F and never match.
    for (char& c : out)
        if (std::strchr("\\/:*?\"<>|", c) && c != '\0')
            c = '_';
    return out;
}

std::string FitFileName(std::string_view name, std::string_view extension)
{
    const std::size_t room =
        extension.size() < platform::kMaxFileNameBytes ? platform::kMaxFileNameBytes - extension.size() : 0;
    // The name gives way, the extension is kept whole. With room 4 and a name of abc plus a
    // two-byte character, cut starts at 4, name[4] is a continuation byte, and the loop backs up
    // to 3.
    std::size_t cut = std::min(name.size(), room);
    // Never inside a character: its continuation bytes are 10xxxxxx.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(name.substr(0, cut)) + std::string(extension);
}

CSplitPath::CSplitPath(std::string_view path)
{
    const auto slash = path.rfind('/');
    std::string_view file = path;
    if (slash != std::string_view::npos) {
        directory = std::string(path.substr(0, slash + 1));
        file = path.substr(slash + 1);
    }
    // Searched in the last component, so a dot in a folder name does not count. "a.tar.gz" splits
    // into "a.tar" and ".gz"; ".cfg" is all extension.
    const auto dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        name = std::string(file);
    } else {
        name = std::string(file.substr(0, dot));
        extension = std::string(file.substr(dot));
    }
}

CSplitPath& CSplitPath::SetName(std::string_view n)
{
    name = std::string(n);
    return *this;
}

CSplitPath& CSplitPath::SetExtension(std::string_view e)
{
    extension.clear();
    // "wav" and ".wav" both store ".wav"; an empty argument removes the extension.
    if (!e.empty() && e.front() != '.')
        extension = ".";
    extension += e;
    return *this;
}

std::string CSplitPath::GetPath() const
{
    std::string out = drive + directory;
    if (!out.empty() && out.back() != '/' && (!name.empty() || !extension.empty()))
        out += '/';
    return out + name + extension;
}

// ---- versions ----

bool GetFileVersion(CFileVersion& out, const std::string& path)
{
    // Compared as text: another spelling of the same file is refused, and out stays as it was.
    if (path.empty() || path != GetModulePath())
        return false;
    const auto block = platform::FindResource("VERSION", "1");
    if (block.size() < 16)
        return false;
    // Assembles a little-endian 32-bit value: bytes 02 01 00 00 give 258. The size test above
    // covers the four words read below.
    auto word = [&](std::size_t i) {
        return static_cast<DWORD>(block[4 * i]) | static_cast<DWORD>(block[4 * i + 1]) << 8 |
               static_cast<DWORD>(block[4 * i + 2]) << 16 | static_cast<DWORD>(block[4 * i + 3]) << 24;
    };
    out = CFileVersion{word(0), word(1), word(2), word(3)};
    return true;
}

COSVersion::COSVersion() : info(platform::GetVersion())
{
    for (auto& f : files)
        f = CFileVersion{info.majorVersion, info.minorVersion, info.buildNumber, 0};
}

COSVersion::COSVersion(const platform::OsVersionInfo& i, const CFileVersion& kernel, const CFileVersion& user,
                       const CFileVersion& gdi)
    : info(i), files{kernel, user, gdi}
{
}

int COSVersion::GetWindowsVersion(bool byFileVersions) const
{
    struct Rule {
        bool nt;
        DWORD major;
        DWORD minor;
        int cls;
    };
    // Searched from newest to oldest because a version can also pass older rows. NT 6.1 fails 10.0
    // on the major number and 6.3 and 6.2 on the minor one, then matches 6.1 for class 9.
    static constexpr Rule rules[] = {
        {true, 10, 0, 12}, {true, 6, 3, 11}, {true, 6, 2, 10}, {true, 6, 1, 9},   {true, 6, 0, 8},   {true, 5, 2, 7},
        {true, 5, 1, 6},   {true, 5, 0, 5},  {true, 4, 0, 4},  {false, 4, 90, 3}, {false, 4, 10, 2}, {false, 4, 0, 1},
    };
    const bool nt = info.platformId == 2;
    auto passes = [](DWORD major, DWORD minor, const Rule& r) { return major >= r.major && minor >= r.minor; };
    for (const Rule& r : rules) {
        if (r.nt != nt)
            continue;
        bool ok;
        // All three files must reach a row, so an older one pulls the class down: two at 6.1 and
        // one at 5.1 give 6.
        if (byFileVersions) {
            ok = true;
            for (const auto& f : files)
                ok = ok && passes(f.major, f.minor, r);
        } else {
            ok = passes(info.majorVersion, info.minorVersion, r);
        }
        if (ok)
            return r.cls;
    }
    return 0;
}

const COSVersion& GetOSVersion()
{
    static const COSVersion version;
    return version;
}

// ---- wait cursor and visual styles ----

namespace {
void (*g_beginWait)() = nullptr;
void (*g_endWait)() = nullptr;
} // namespace

void CWaitCursorGuard::SetHooks(void (*begin)(), void (*end)())
{
    g_beginWait = begin;
    g_endWait = end;
}

CWaitCursorGuard::CWaitCursorGuard(bool active)
{
    if (active && g_beginWait) {
        g_beginWait();
        m_begun = true;
    }
}

CWaitCursorGuard::~CWaitCursorGuard()
{
    // m_begun pairs the calls: there is no end for an inactive guard or for one made before the
    // begin hook was set.
    if (m_begun && g_endWait)
        g_endWait();
}

bool CThemeLibrary::IsThemeActive() const
{
    // The entry points are stored untyped and may be null; a missing one counts as no active
    // theme, and otherwise both must answer non-zero.
    if (!isThemeActive || !isAppThemed)
        return false;
    return reinterpret_cast<int (*)()>(isThemeActive)() != 0 && reinterpret_cast<int (*)()>(isAppThemed)() != 0;
}

HRESULT CThemeLibrary::GetThemeMargins(void*, int, Margins*) const
{
    return E_FAIL; // never bound on Linux
}

CThemeLibrary& GetThemeLibrary(bool)
{
    static CThemeLibrary library;
    return library;
}

} // namespace GenericUtility
