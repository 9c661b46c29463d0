// Shared helpers of the test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvex_test {

// A fresh folder of its own under the system's temporary folder, removed with
// the object; empty when it could not be made.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag = "korvex-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder() { Remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Removes the folder now, also after a test took its rights away; true
    // when it is gone.
    bool Remove()
    {
        if (path_.empty())
            return true;
        GiveBackRights(path_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(path_, ec));
        if (gone)
            path_.clear();
        return gone;
    }

private:
    static void GiveBackRights(const std::filesystem::path& folder)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                GiveBackRights(it->path());
    }

    std::filesystem::path path_;
};

// A fixture with one fresh folder per test.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(folder_.Path().empty()); }
    const std::filesystem::path& Folder() const { return folder_.Path(); }

private:
    TempFolder folder_;
};

// One argument for /bin/sh, whatever characters it holds.
inline std::string ShellQuote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace korvex_test
