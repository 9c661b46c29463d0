// The back ends behind SoundDevice.h. Internal to platform_sound.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <string>
#include <vector>

namespace platform::sound_detail {

struct ServerDevice {
    std::string name;        // the server's own name of the device
    std::string description; // its display name
};

// PulseAudio (and PipeWire through pipewire-pulse).
HRESULT PulseList(bool capture, std::vector<ServerDevice>& out);
// name empty: the server's default device.
HRESULT PulseCreateCapture(const std::string& name, std::unique_ptr<ISoundCaptureDevice>& out);
HRESULT PulseCreatePlayback(const std::string& name, std::unique_ptr<ISoundDevice>& out);

// The virtual device, present when KORVEX_VIRTUAL_SOUND is set.
bool VirtualEnabled();
extern const char* const kVirtualName;
HRESULT VirtualCreateCapture(std::unique_ptr<ISoundCaptureDevice>& out);
HRESULT VirtualCreatePlayback(std::unique_ptr<ISoundDevice>& out);

} // namespace platform::sound_detail
