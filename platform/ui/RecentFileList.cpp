#include "platform/ui/RecentFileList.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace {

// The path shortened in the middle to at most `max` characters: its start,
// "...", and as much of its end as fits, the file name at least.
QString Shortened(const QString& path, int max)
{
    if (max <= 0 || path.size() <= max)
        return path;
    const int nameStart = static_cast<int>(path.lastIndexOf('/')) + 1;
    const QString name = path.mid(nameStart);
    if (name.size() + 3 >= max)
        return name.size() <= max ? name : name.left(max - 3) + "...";
    const int head = std::min(static_cast<int>(path.indexOf('/', 1)) + 1, max - 3 - static_cast<int>(name.size()));
    const int tail = max - 3 - std::max(head, 0);
    return path.left(std::max(head, 0)) + "..." + path.right(tail);
}

// The name one file has whatever way it was written: absolute against the
// working folder, without ".", ".." and doubled "/". Where ".." follows a
// link, the plain reading leads elsewhere than the file system does; the
// resolved name is taken then, since it is the one that opens the file.
std::string FullName(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(path), ec);
    if (ec)
        return path;
    const fs::path plain = absolute.lexically_normal();
    if (plain != absolute && fs::exists(absolute, ec) && !fs::equivalent(plain, absolute, ec)) {
        const fs::path resolved = fs::weakly_canonical(absolute, ec);
        if (!ec)
            return resolved.string();
    }
    return plain.string();
}

} // namespace

CRecentFileList::CRecentFileList(UINT start, std::string sectionName, std::string format, int size, int displayLength)
    : startId(start), section(std::move(sectionName)), entryFormat(std::move(format)), maxDisplayLength(displayLength),
      entries(static_cast<size_t>(std::max(size, 0)))
{
}

const std::string& CRecentFileList::operator[](int index) const
{
    static const std::string none;
    return index >= 0 && index < GetSize() ? entries[static_cast<size_t>(index)] : none;
}

bool CRecentFileList::Add(const std::string& path)
{
    if (entries.empty() || path.empty() || path.find_first_of("\r\n") != std::string::npos)
        return false;
    const std::string name = FullName(path);
    auto at = std::find(entries.begin(), entries.end(), name);
    if (at == entries.end())
        at = entries.end() - 1;
    std::rotate(entries.begin(), at, at + 1);
    entries.front() = name;
    return true;
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    entries.erase(entries.begin() + index);
    entries.emplace_back();
}

std::string CRecentFileList::Key(int index) const
{
    const size_t at = entryFormat.find("%d");
    if (at == std::string::npos)
        return entryFormat + std::to_string(index + 1);
    return entryFormat.substr(0, at) + std::to_string(index + 1) + entryFormat.substr(at + 2);
}

void CRecentFileList::ReadList(const platform::CIniFile& profile)
{
    for (int i = 0; i < GetSize(); ++i)
        entries[static_cast<size_t>(i)] = profile.GetString(section, Key(i), "");
}

void CRecentFileList::WriteList(platform::CIniFile& profile) const
{
    for (int i = 0; i < GetSize(); ++i) {
        const std::string& e = entries[static_cast<size_t>(i)];
        if (e.empty())
            profile.DeleteKey(section, Key(i));
        else
            profile.WriteString(section, Key(i), e);
    }
}

std::wstring CRecentFileList::GetDisplayName(int index) const
{
    const std::string& e = (*this)[index];
    if (e.empty())
        return {};
    QString text = Shortened(QString::fromStdString(e), maxDisplayLength);
    text.replace('&', "&&");
    // Items 1-9 get their digit as mnemonic, item 10 its "0", as menus number them.
    const int n = index + 1;
    const QString number = n < 10 ? QString("&%1").arg(n) : n == 10 ? QStringLiteral("1&0") : QString::number(n);
    return (number + ' ' + text).toStdWString();
}

void CRecentFileList::UpdateMenu(CMenu& popup) const
{
    popup.CreatePopupMenu();
    for (int i = 0; i < GetSize(); ++i) {
        if (!entries[static_cast<size_t>(i)].empty())
            popup.AppendMenu(MF_STRING, startId + static_cast<UINT>(i), GetDisplayName(i));
    }
}
