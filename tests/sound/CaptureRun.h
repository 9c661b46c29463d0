// A whole capture run for the tests of the common sound code: a listener fed
// by a capture thread on a device. Kept apart from SoundFixtures.h, which the
// device layer's own tests use without the common library.
#pragma once

#include "common/GenericUtility/Thread.h"
#include "common/Sound/SoundCapture.h"

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace soundtest {

struct CaptureRun {
    // Declared in this order so that the thread ends before the runner and
    // the listener it uses go.
    Sound::CCaptureListener listener;
    Sound::CCaptureRunner runner;
    GenericUtility::CThread thread;

    // Prepares the listener and starts the thread on device (GUID_NULL: the
    // default) with format and period; false when either step fails.
    bool Start(const GUID& device, const WAVEFORMATEX& format, int periodMs)
    {
        if (!listener.Prepare()) {
            return false;
        }
        runner.SetListener(&listener);
        runner.SetDevice(device);
        runner.SetFormat(format);
        runner.SetPeriod(periodMs);
        runner.UpdateListenerReserve();
        return thread.Start(&runner);
    }

    // Takes from the listener until `want` bytes came (true), the thread
    // ended or about 20 s passed (false).
    bool TakeUntil(std::size_t want, std::vector<unsigned char>& got, DWORD* exitCode = nullptr)
    {
        fast_stl::fast_vector<unsigned char> block;
        for (int i = 0; i < 4000 && got.size() < want; ++i) {
            listener.TakeData(block);
            got.insert(got.end(), block.begin(), block.end());
            if (thread.IsFinished(exitCode)) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return got.size() >= want;
    }
};

// Waits up to about 30 s for a thread to end; its exit code, 99 if it did not.
inline DWORD WaitForExit(GenericUtility::CThread& thread)
{
    DWORD code = 99;
    for (int i = 0; i < 6000 && !thread.IsFinished(&code); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return code;
}

} // namespace soundtest
