// A settings record over a private INI file, with the screen, the Ctrl key
// and the device lists pinned.
#pragma once

#include "Settings/SystemProfile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace settings_test {

// Desktop, all monitors, largest monitor.
inline constexpr SIZE kScreens[3] = {{1000, 700}, {3000, 1000}, {1600, 900}};
inline constexpr GUID kKnownCapture{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr GUID kKnownPlay{0xAAAAAAAA, 0xBBBB, 0xCCCC, {8, 7, 6, 5, 4, 3, 2, 1}};

struct Pins {
    bool ctrl = false;
    int captureLookups = 0;
};

// The environment lambdas capture nothing and read this one object at call time, so a test can
// still flip ctrl after PinEnvironment() has run.
inline Pins& GetPins()
{
    static Pins pins;
    return pins;
}

inline void PinEnvironment()
{
    CSystemProfile::Environment env;
    env.isCtrlDown = [] { return GetPins().ctrl; };
    // The criterion indexes kScreens directly, so it must be 0, 1 or 2.
    env.screenSize = [](int criterion) { return kScreens[criterion]; };
    env.isCaptureDevice = [](const GUID& g) {
        ++GetPins().captureLookups;
        return g == kKnownCapture;
    };
    env.isPlayDevice = [](const GUID& g) { return g == kKnownPlay; };
    CSystemProfile::SetEnvironment(env);
}

class SettingsTest : public ::testing::Test {
protected:
    // Pins, environment and file name are in place before the current record is replaced, so a
    // value left by an earlier test can't reach the new one.
    void SetUp() override
    {
        GetPins() = Pins{};
        PinEnvironment();
        ASSERT_FALSE(folder.Path().empty());
        dir = folder.Path();
        ini = dir / "Korvex.ini";
        CSystemProfile::SetProfileFileName(ini.string());
        Current() = CSystemProfile();
    }
    // The current record, the profile name and the writable flag are static and outlive the
    // fixture. Restoring them here keeps a test that cleared the flag from stopping the saves of
    // the next one.
    void TearDown() override
    {
        Current() = CSystemProfile();
        CSystemProfile::SetProfileFileName("");
        CSystemProfile::SetProfileWritable(true);
    }

    static CSystemProfile& Current() { return CSystemProfile::GetCurrent(); }

    void Write(const std::string& text) const
    {
        // Binary mode here and in Read() keeps line ends as they are, so a test can compare the
        // file byte for byte.
        std::ofstream out(ini, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string Read() const
    {
        std::ifstream in(ini, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Start-up: the current settings, fresh, loaded from `text`.
    CSystemProfile& LoadCurrent(const std::string& text, int flags = CSystemProfile::kAll)
    {
        Write(text);
        Current() = CSystemProfile();
        Current().Load(flags);
        return Current();
    }

    korvex_test::TempFolder folder{"korvex_settings"};
    std::filesystem::path dir;
    std::filesystem::path ini;
};

} // namespace settings_test
