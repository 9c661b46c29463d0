/*
 * Holds an INI text as a list of lines, each with its raw text and ending beside the section, name
 * and value parsed from it: look-ups use the parsed parts, ToString the raw ones. In CIniFile each
 * accepted write goes both to the snapshot, for later reads, and to a queue. Save replays that
 * queue in order on a fresh read of the file. Only when this succeeds does the new text become the
 * snapshot and the queue empty.
 */
#include "platform/core/Profile.h"

#include "platform/core/AtomicFile.h"

#include <climits>

namespace platform {
namespace {

std::string_view Trim(std::string_view s)
{
    size_t b = 0;
    while (b < s.size() && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    size_t e = s.size();
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

// Only A to Z are folded, byte by byte, so the result is the same in any locale and UTF-8 letters
// beyond ASCII must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

CIniText::CIniText(std::string_view text)
{
    // The mark is taken off so that a section header on the first line still starts with "[";
    // ToString puts it back.
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        bom_ = true;
        text.remove_prefix(3);
    }
    size_t firstNl = text.find('\n');
    // The first line break alone decides the style for lines written later, even in a file that
    // mixes both.
    crlf_ = firstNl != std::string_view::npos && firstNl > 0 && text[firstNl - 1] == '\r';
    // Empty text counts as ending in a line break, so the lines first written to it get one.
    finalNewline_ = text.empty() || text.back() == '\n';
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view raw = text.substr(pos, end - pos);
        Line line;
        // A last line without '\n' takes the file's style once one follows.
        line.ending = nl == std::string_view::npos ? Ending::FileStyle : Ending::Lf;
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            line.ending = Ending::CrLf; // or a lone '\r' ending the text
        }
        line.raw = std::string(raw);
        std::string_view t = Trim(raw);
        if (!t.empty() && t.front() == '[') {
            line.kind = Kind::Section;
            // In "[ui]" the bracket is at 3, so 2 characters from position 1 make the name.
            // Without a closing bracket the rest of the line is the name.
            size_t close = t.find(']');
            line.name =
                std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
        } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != std::string_view::npos) {
            // The first "=" splits the line, so "a=b=c" is key "a" with value "b=c".
            size_t eq = t.find('=');
            line.kind = Kind::Key;
            line.name = std::string(Trim(t.substr(0, eq)));
            line.value = std::string(Trim(t.substr(eq + 1)));
        }
        lines_.push_back(std::move(line));
        // Text ending in a line break leaves pos at its size here, so no extra empty line is
        // added.
        pos = end + 1;
    }
}

size_t CIniText::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && EqualsNoCase(lines_[i].name, section))
            return i;
    return std::string::npos;
}

size_t CIniText::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section)
        ++i;
    return i;
}

// Only the first section of that name is searched and its first matching key wins. Keys above the
// first header belong to no section and are not found.
std::optional<std::string> CIniText::Find(std::string_view section, std::string_view key) const
{
    size_t h = FindSection(section);
    if (h == std::string::npos)
        return std::nullopt;
    size_t end = SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key && EqualsNoCase(lines_[i].name, key))
            return lines_[i].value;
    return std::nullopt;
}

void CIniText::Apply(const IniWrite& write)
{
    // Reads the value without a check, so it may be called only when the write has one. The value
    // is trimmed as the parser does it, so it reads the same before and after a save.
    auto makeLine = [&] {
        Line line;
        line.kind = Kind::Key;
        line.name = write.key;
        line.value = std::string(Trim(*write.value));
        line.raw = write.key + "=" + line.value;
        return line;
    };
    size_t h = FindSection(write.section);
    if (h == std::string::npos) {
        if (!write.value)
            return;
        // A blank line sets the new section apart, unless the text is empty or already ends in
        // one.
        if (!lines_.empty() && !Trim(lines_.back().raw).empty()) {
            lines_.push_back(Line{});
        }
        Line header;
        header.kind = Kind::Section;
        header.name = write.section;
        header.raw = "[" + write.section + "]";
        lines_.push_back(std::move(header));
        lines_.push_back(makeLine());
        finalNewline_ = true;
        return;
    }
    size_t end = SectionEnd(h);
    bool done = false;
    // After an erase i stays, because the next line has moved into its place, and end drops by
    // one. Writing a=3 over the lines a=1 and a=2 changes the first and erases the second.
    for (size_t i = h + 1; i < end;) {
        if (lines_[i].kind == Kind::Key && EqualsNoCase(lines_[i].name, write.key)) {
            if (write.value && !done) {
                lines_[i] = makeLine();
                done = true;
                ++i;
            } else {
                // A deleted key goes with all its duplicates, so it really
                // reads as missing afterwards.
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
                --end;
            }
            continue;
        }
        ++i;
    }
    if (done || !write.value)
        return;
    // New keys go after the last non-blank line of the section, so the blank
    // line that separates it from the next section stays where it was.
    size_t at = end;
    // Stops just below the header, so the key stays inside its section. With the header at 0, a
    // key at 1, a blank at 2 and the next header at 3, the new line goes in at 2.
    while (at > h + 1 && Trim(lines_[at - 1].raw).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), makeLine());
    if (at == lines_.size() - 1)
        finalNewline_ = true;
}

std::string CIniText::ToString() const
{
    std::string out;
    if (bom_)
        out = "\xEF\xBB\xBF";
    const char* nl = crlf_ ? "\r\n" : "\n";
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        out += line.raw;
        if (i + 1 < lines_.size() || finalNewline_)
            out += line.ending == Ending::Lf ? "\n" : line.ending == Ending::CrLf ? "\r\n" : nl;
        else if (line.ending == Ending::CrLf)
            out += '\r';
    }
    return out;
}

CIniFile::CIniFile(std::string path) : path_(std::move(path))
{
    std::string text;
    readResult_ = ReadWholeFile(path_, kMaxSettingsFileBytes, text);
    snapshot_ = CIniText(text);
}

std::optional<std::string> CIniFile::Find(std::string_view section, std::string_view key) const
{
    return snapshot_.Find(section, key);
}

std::string CIniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const
{
    auto v = Find(section, key);
    return v ? *v : std::string(def);
}

int CIniFile::GetInt(std::string_view section, std::string_view key, int def) const
{
    auto v = Find(section, key);
    return v ? ParseProfileInt(*v) : def;
}

bool CIniFile::WriteString(std::string_view section, std::string_view key, std::optional<std::string_view> value)
{
    // Refused before the snapshot or the queue is touched, so the two stay in step.
    if (value && value->find_first_of("\r\n") != std::string_view::npos)
        return false;
    IniWrite w{std::string(section), std::string(key),
               value ? std::optional<std::string>(std::string(*value)) : std::nullopt};
    // The snapshot comes first, since the move below leaves nothing dependable in w.
    snapshot_.Apply(w);
    pending_.push_back(std::move(w));
    return true;
}

void CIniFile::WriteInt(std::string_view section, std::string_view key, int value)
{
    // Decimal digits and a sign hold no line break, so this write cannot be refused and the result
    // needs no check.
    WriteString(section, key, std::to_string(value));
}

bool CIniFile::Save(IniSaveFailure* failure)
{
    const auto fail = [failure](IniSaveFailure why) {
        if (failure)
            *failure = why;
        return false;
    };
    // With nothing recorded the file is neither read nor replaced, and even an empty path
    // succeeds.
    if (pending_.empty())
        return true;
    if (path_.empty())
        return fail(IniSaveFailure::NotWritten);
    // Rebuilt from what the file holds now; a file that exists but cannot be
    // read is left alone, since replacing it would keep only these writes.
    std::string current;
    const ReadFileResult read = ReadWholeFile(path_, kMaxSettingsFileBytes, current);
    const bool missing = read == ReadFileResult::Missing;
    if (read != ReadFileResult::Read && !missing)
        return fail(IniSaveFailure::Unreadable);
    CIniText text(current);
    for (const IniWrite& w : pending_)
        text.Apply(w);
    // Deleting keys of a file that is not there writes nothing, so nothing
    // is made: an empty file would stand for settings never saved.
    const std::string written = text.ToString();
    // A file the reader would refuse holds no settings for the next run.
    if (written.size() > kMaxSettingsFileBytes)
        return fail(IniSaveFailure::TooLarge);
    if (!(missing && written.empty()) && !ReplaceFileContents(path_, written))
        return fail(IniSaveFailure::NotWritten);
    // Reached only on success; the returns above leave the queue whole for a retry. From here on
    // reads also see what others had changed in the file.
    snapshot_ = std::move(text);
    pending_.clear();
    return true;
}

int ParseProfileInt(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Once v passes 2147483648 further digits are skipped, so it stays below 22 billion and
        // cannot overflow however long the text is. The one above INT_MAX is let through so that
        // "-2147483648" is read exactly.
        if (v <= static_cast<long long>(INT_MAX) + 1)
            v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace platform
