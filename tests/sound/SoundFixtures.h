// Scoped settings and the private-daemon fixture the sound tests share.
#pragma once

#include "platform/sound/SoundDevice.h"

#include "PulseDaemon.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace soundtest {

// Sets one environment variable (null: removes it) for a scope.
struct EnvVar {
    std::string name;
    EnvVar(const char* n, const char* v) : name(n)
    {
        if (v) {
            setenv(n, v, 1);
        } else {
            unsetenv(n);
        }
    }
    ~EnvVar() { unsetenv(name.c_str()); }
};

// Collects the device layer's log lines for a scope.
struct LogCapture {
    std::vector<std::string> lines;
    std::mutex m;
    LogCapture()
    {
        platform::SetSoundLog([this](const std::string& t) {
            std::lock_guard<std::mutex> g(m);
            lines.push_back(t);
        });
    }
    ~LogCapture() { platform::SetSoundLog({}); }
    std::string All()
    {
        std::lock_guard<std::mutex> g(m);
        std::string s;
        for (auto& l : lines) {
            s += l + "\n";
        }
        return s;
    }
};

// For a fixture's SetUp: skips the test where pulseaudio is not installed,
// fails it where the daemon did not come up (why: PulseDaemon::Start's answer).
inline void RequireDaemon(const std::string& why)
{
    if (why == "pulseaudio is not installed") {
        GTEST_SKIP() << "pulseaudio is not installed: device tests skipped";
    }
    ASSERT_EQ(why, "") << why;
}

// A private daemon for each test.
class PulseTest : public testing::Test {
protected:
    void SetUp() override { RequireDaemon(daemon_.Start()); }
    PulseDaemon daemon_;
};

} // namespace soundtest
