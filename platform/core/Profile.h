// INI profile files: what the settings read and write through the profile calls.
//
// A file is read once when a CIniFile is opened; reads answer from that
// snapshot. Writes are recorded and applied by Save(), which re-reads the file
// as it is on disk at that moment (another program or an earlier save may
// have changed it), applies the recorded writes in order and replaces the file
// atomically (temporary file in the same folder, then rename), or writes it in
// place where the folder takes no new file (see AtomicFile.h). Everything the
// writes do not touch (comments, unknown keys, unknown sections, blank lines,
// line-ending style, byte-order mark) stays as it was.
//
// Only regular files are read, and no more than kMaxSettingsFileBytes of them: a
// FIFO, a device or a huge file in the profile's place reads as nothing and is
// never replaced. No more is ever written either: a save that would make the
// file larger is refused, so that what one run saves the next one reads.
//
// Section and key names match without regard to ASCII case. Values are UTF-8
// text, trimmed of surrounding blanks. Numbers never depend on the user's
// locale.
#pragma once

#include "platform/core/FileReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One recorded write; no value deletes the key.
struct IniWrite {
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

// The parsed lines of one INI text, kept verbatim so that writing it back
// changes only what was written.
class CIniText {
public:
    CIniText() = default;
    explicit CIniText(std::string_view text);

    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    void Apply(const IniWrite& write);
    std::string ToString() const;

private:
    enum class Kind { Other, Section, Key };
    // A line read keeps its own ending, so a file that mixes them comes back
    // as it was; a line written takes the file's style.
    enum class Ending { FileStyle, Lf, CrLf };
    struct Line {
        std::string raw; // without its line ending
        Ending ending = Ending::FileStyle;
        Kind kind = Kind::Other;
        std::string name;  // section or key name as written
        std::string value; // key value, trimmed
    };
    // Index of the first header of `section`, or npos.
    size_t FindSection(std::string_view section) const;
    size_t SectionEnd(size_t header) const;

    std::vector<Line> lines_;
    bool bom_ = false;
    bool crlf_ = false;
    bool finalNewline_ = true;
};

// Why a save wrote nothing.
enum class IniSaveFailure {
    Unreadable, // the file is there but cannot be read as settings: it stays
    TooLarge,   // the text would be larger than the reader takes
    NotWritten, // the file or its folder refused the write (or no path)
};

class CIniFile {
public:
    CIniFile() = default;
    // Reads `path`; a missing or unreadable file reads as empty.
    explicit CIniFile(std::string path);

    const std::string& GetPath() const { return path_; }
    // How the file read when it was opened.
    ReadFileResult GetReadResult() const { return readResult_; }

    // The value of the key, or nullopt when the section or key is missing.
    // A key written with an empty value gives "".
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
    // Signed 32-bit decimal; missing key gives `def`; text that does not
    // start with a number gives 0; values beyond 32 bits saturate.
    int GetInt(std::string_view section, std::string_view key, int def) const;

    // Records a write; `value` nullopt deletes the key. The snapshot that the
    // reads answer from is updated at once. A value holding a line break
    // (file names may) cannot be stored in one line and would inject keys:
    // it is refused (false) and the key keeps what it had.
    bool WriteString(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    void WriteInt(std::string_view section, std::string_view key, int value);
    void DeleteKey(std::string_view section, std::string_view key) { WriteString(section, key, std::nullopt); }

    bool HasPendingWrites() const { return !pending_.empty(); }
    // Applies the recorded writes to the file as it is now and replaces it
    // (ReplaceFileContents); a missing file that would stay empty is not made.
    // False (and the file untouched) when it cannot be written, read-only
    // files included (see AtomicFile.h), or would grow past the reader's
    // bound; `failure`, when given, tells which. The writes stay recorded
    // after a failure, so a later Save can retry.
    bool Save(IniSaveFailure* failure = nullptr);

private:
    std::string path_;
    ReadFileResult readResult_ = ReadFileResult::Missing;
    CIniText snapshot_; // the file as read, with the recorded writes applied
    std::vector<IniWrite> pending_;
};

// Integer text as the profile calls read it: optional blanks and sign, then
// decimal digits; anything after the digits is ignored; no digits give 0;
// saturates to the 32-bit range.
int ParseProfileInt(std::string_view text);

} // namespace platform
